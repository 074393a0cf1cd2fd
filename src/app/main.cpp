#include <QApplication>
#include <QList>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "app/app_setup.h"
#include "app/early_read.h"
#include "app/exit_signals.h"
#include "app/prompts.h"
#include "app/settings.h"
#include "app/vela_pad.h"

namespace {

// The first argument that names a regular file is read while Qt starts; the window takes the
// bytes when it opens that same path (a pipe or a device is left to it, it might never end).
void read_named_file_early(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        struct stat st {};
        if (::stat(argv[i], &st) == 0 && S_ISREG(st.st_mode))
            kelpo::start_early_read(argv[i], kelpo::AppSettings{}.max_document_bytes);
        return;
    }
}

constexpr std::string_view kNoDisplay = "kelpo: 无法连接到图形显示 (DISPLAY/WAYLAND_DISPLAY)\n";

[[noreturn]] void exit_without_display() {
    (void)!::write(STDERR_FILENO, kNoDisplay.data(), kNoDisplay.size());
    ::_exit(1);
}

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A platform that needs no display: the offscreen one, or any named with -platform.
bool platform_without_display(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::string_view(platform).starts_with("offscreen");
}

// Qt ends with a fatal message when its platform cannot reach the display; while the
// application is made that is the one thing such a message means, and the one line said.
// Its other messages wait, and are passed on once the application stands.
QtMessageHandler g_usual_handler = nullptr;
QList<std::pair<QtMsgType, QString>> g_waiting;

void fatal_means_no_display(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) exit_without_display();
    g_waiting.append({type, text});
}

void pass_on_waiting_messages() {
    qInstallMessageHandler(g_usual_handler);
    for (const auto& [type, text] : g_waiting) {
        if (g_usual_handler) g_usual_handler(type, QMessageLogContext(), text);
    }
    g_waiting.clear();
}

}  // namespace

int main(int argc, char** argv) {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !platform_without_display(argc, argv))
        exit_without_display();
    read_named_file_early(argc, argv);
    g_usual_handler = qInstallMessageHandler(fatal_means_no_display);
    QApplication app(argc, argv);
    pass_on_waiting_messages();
    kelpo::set_up_application(app);
    kelpo::QtPrompts prompts;
    QStringList args = QApplication::arguments();
    args.removeFirst();
    kelpo::MainWindow Vela_pad(prompts, args);
    prompts.set_parent(&Vela_pad);
    kelpo::end_on_signals(app, Vela_pad);
    Vela_pad.show();
    return app.exec();
}
