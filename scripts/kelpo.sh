#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, then
#   run [FILE]   starts Kelpo (FILE is passed through)
#   test         runs every test, then every test again under the address and
#                undefined-behaviour sanitizers, the row layout's and the document's tests
#                under the thread sanitizer, then every fuzz harness for 30 s; warnings fail
#                both builds
#   lint         checks the layout (.clang-format) and the clang-tidy checks (.clang-tidy)
#   bench        builds and runs the benchmarks (bench/run_all.sh; docs/architecture.md lists them)
#   package      builds the .deb (build/kelpo_VERSION_ARCH.deb)
#   web          builds the web page (build-web/index.html) and says how to open it
#   screenshots  takes the README's pictures from the real window (docs/*.png)
#   ime-check    types Chinese through fcitx5 into the real window and checks the saved bytes
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build"

packages=(build-essential cmake ninja-build qt6-base-dev qt6-qpa-plugins libgtest-dev
          fonts-noto-cjk fonts-arphic-uming qt6-translations-l10n)
# The validators of the installed files, the .deb's tools (dpkg-shlibdeps, gzip, groff) and
# its checker (lintian), an X server and a second program (xclip) for the test of the X
# selection, and a window manager, a session bus and AT-SPI for reading the window as a screen
# reader does.
test_packages=(desktop-file-utils appstream dpkg-dev file gzip groff-base lintian xvfb xclip
               openbox xdotool dbus at-spi2-core python3-pyatspi)
# Kate and a virtual X display for kate_compare.sh, which opens the same files in both editors;
# a window manager and a second program reading the X selection for x_selection_compare.sh.
bench_packages=(libbenchmark-dev time bc kate xvfb xauth xdotool x11-utils openbox xclip)
# clang's sanitizers and libFuzzer, and the symbolizer for their reports.
sanitizer_packages=(clang libclang-rt-14-dev llvm-14)
# The real window under a virtual X display, for the README's pictures and the input method.
screen_packages=(xvfb xauth openbox xdotool x11-utils imagemagick)
ime_packages=(fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 dbus-x11)
# The page: the libraries compiled to WebAssembly (emscripten's optimizer needs acorn), and
# Chromium with puppeteer-core (npm, package-lock.json) for its tests.
web_packages=(emscripten node-acorn nodejs cmake ninja-build)
web_test_packages=(chromium)
# Debian's nodejs comes without npm; a nodejs that brings its own (and conflicts with Debian's
# npm package) needs nothing more.
command -v npm >/dev/null || web_test_packages+=(npm)
lint_packages=(clang-format clang-tidy)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

configure_and_build() {
    local dir=$1 type=$2
    shift 2
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

# Debian's emscripten comes with its system libraries built (a frozen cache), so nothing is
# compiled into a cache on first use; its optimizer finds acorn through NODE_PATH.
build_web() {
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    emcmake cmake -S "$here" -B "$here/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$here/build-web" -j "$(nproc)"
}

# Builds the page and runs its tests in headless Chromium beside kelpo-text from $build.
test_web() {
    build_web
    if [ ! -f "$here/node_modules/.package-lock.json" ] ||
       [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
        (cd "$here" && npm ci --no-fund --no-audit --loglevel=error)
    fi
    node --test-reporter=dot "$here/tests/web/page_test.js" "$here/build-web/index.html" \
        "$build/src/cli/kelpo-text"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        install_missing "${packages[@]}"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=OFF
        exec "$build/src/app/kelpo" "$@"
        ;;
    test)
        install_missing "${packages[@]}" "${test_packages[@]}" "${sanitizer_packages[@]}" \
            "${web_packages[@]}" "${web_test_packages[@]}" clang-format
        # The layout first: a file off .clang-format fails the run before anything is built.
        bash "$here/scripts/format-check.sh"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=ON -DKELPO_WERROR=ON
        export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
        (cd "$build" && ctest -j "$(nproc)" --output-on-failure --timeout 600)
        # The web page, in headless Chromium, against the kelpo-text just built.
        test_web
        # Everything and every test again with clang's sanitizers (a finding stops the
        # program), and the fuzz harnesses built beside them.
        sanitized="$here/build-sanitize"
        configure_and_build "$sanitized" RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
            -DKELPO_TESTS=ON -DKELPO_FUZZ=ON -DKELPO_WERROR=ON
        (cd "$sanitized" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
            LSAN_OPTIONS=suppressions="$here/tests/lsan.supp" \
            ctest -j "$(nproc)" --output-on-failure --timeout 900)
        # The row layout measures lines on threads: its tests and the document's, which it
        # reads, once more under ThreadSanitizer. Only those two targets are built, and the
        # document's random model runs (one thread, checked by both builds above) are left out.
        tsan="$here/build-tsan"
        cmake -S "$here" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DKELPO_TESTS=ON -DKELPO_TSAN=ON -DKELPO_WERROR=ON >/dev/null
        cmake --build "$tsan" -j "$(nproc)" --target editor_rows_tests document_tests
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan/tests/editor/editor_rows_tests"
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$tsan/tests/document/document_tests" \
            --gtest_filter='-*DocumentModel*'
        exec bash "$here/fuzz/run_all.sh" "$sanitized" "${KELPO_FUZZ_SECONDS:-30}"
        ;;
    bench)
        install_missing "${packages[@]}" "${bench_packages[@]}"
        configure_and_build "$here/build-bench" Release -DKELPO_TESTS=OFF -DKELPO_BENCH=ON
        exec bash "$here/bench/run_all.sh" "$here/build-bench" "$@"
        ;;
    package)
        install_missing "${packages[@]}" dpkg-dev file
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=OFF
        cd "$build"
        exec cpack -G DEB
        ;;
    screenshots)
        install_missing "${packages[@]}" "${screen_packages[@]}"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=OFF
        exec bash "$here/scripts/screenshots.sh" "$build/src/app/kelpo" "$here/docs" "$@"
        ;;
    ime-check)
        install_missing "${packages[@]}" "${screen_packages[@]}" "${ime_packages[@]}"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=OFF
        exec bash "$here/scripts/ime-check.sh" "$build/src/app/kelpo" "$@"
        ;;
    web)
        install_missing "${web_packages[@]}"
        build_web
        echo "The page is build-web/index.html, one file: open file://$here/build-web/index.html"
        echo "in a browser, or put that file on any static web server."
        ;;
    lint)
        install_missing "${packages[@]}" "${lint_packages[@]}"
        configure_and_build "$build" RelWithDebInfo -DKELPO_TESTS=ON
        bash "$here/scripts/format-check.sh"
        exec bash "$here/scripts/tidy-check.sh" "$build"
        ;;
    *)
        echo "usage: bash scripts/kelpo.sh run [FILE] | test | bench | package | web | screenshots | ime-check | lint" >&2
        exit 2
        ;;
esac
