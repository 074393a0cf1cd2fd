#include "app/app_setup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include "app/prompts.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kelpo {

QString run_folder_base() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir() &&
        QFileInfo(runtime).isWritable())
        return runtime;
    return QDir::tempPath();
}

int remove_stale_run_folders(const QString& base) {
    static const QRegularExpression name(QStringLiteral("^Kelpo-([0-9]+)-[A-Za-z0-9]{6}$"));
    int removed = 0;
    const auto entries = QDir(base).entryInfoList({QStringLiteral("Kelpo-*")},
                                                  QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& e : entries) {
        const auto m = name.match(e.fileName());
        if (!m.hasMatch() || e.ownerId() != ::geteuid()) continue;
        const pid_t pid = static_cast<pid_t>(m.captured(1).toLongLong());
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        if (QDir(e.absoluteFilePath()).removeRecursively()) ++removed;
    }
    return removed;
}

namespace {

// Qt's file dialog writes its last folder, history and view into the user's QtProject.conf;
// pointed at a folder that goes with the process, nothing of a run reaches the next. A run
// that was killed cannot remove its folder: the next start removes those of dead processes.
void keep_no_settings() {
    const QString base = run_folder_base();
    remove_stale_run_folders(base);
    static QTemporaryDir run_only(base + QStringLiteral("/Kelpo-%1-XXXXXX").arg(::getpid()));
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
