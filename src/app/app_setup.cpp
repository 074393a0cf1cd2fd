#include "app/app_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/prompts.h"

namespace kelpo {

namespace {

// Qt's file dialog writes its last folder, history and view into the user's QtProject.conf;
// pointed at a folder that goes with the process, nothing of a run reaches the next.
void keep_no_settings() {
    static QTemporaryDir run_only;
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, run_only.path());
}

}  // namespace

bool load_qt_translations(QApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

void set_up_application(QApplication& app) {
    QApplication::setApplicationName(kApplicationTitle);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopName));
    // The installed theme icon; run from the build, the copy compiled into the program.
    QIcon builtin;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtin.addFile(QStringLiteral(":/icons/%1x%1/org.example.kelpo.png").arg(size));
    QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kDesktopName), builtin));
    // Sizes, dates and file types in Qt's dialogs follow the program's language, not the
    // system's.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    load_qt_translations(app);
    keep_no_settings();
}

}  // namespace kelpo
