# `cpack -G DEB` in the build folder makes kelpo_VERSION_ARCH.deb from the install rules.
set(CPACK_PACKAGE_NAME kelpo)
set(CPACK_PACKAGE_VENDOR "Kelpo developers")
set(CPACK_PACKAGE_CONTACT "Kelpo developers <developers@kelpo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for Chinese plain text stored as GBK (墨舟)")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelpo edits one Chinese plain-text file at a time and keeps its GBK
bytes exactly as they are. Besides the usual editing it turns text
between horizontal and vertical reading, mirrors lines, adds or removes
empty lines, columns and spaces, and scrambles text with a numeric
password so that the same password brings it back. The companion tool
kelpo-text runs the same text commands on files.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kelpo.example.org/")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The libraries the programs link come from dpkg-shlibdeps; the rest are loaded at run time:
# the window system's platform plugin, the Song face and Qt's own Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-noto-cjk | fonts-arphic-uming, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5, fcitx5-chinese-addons, fcitx5-frontend-qt6")
include(CPack)
