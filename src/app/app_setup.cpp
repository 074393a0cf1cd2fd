#include "app/app_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/prompts.h"

namespace kelpo {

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
    load_qt_translations(app);
}

}  // namespace kelpo
