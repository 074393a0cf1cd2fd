#include "app/exit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/recovery_keeper.h"
#include "app/vela_pad.h"

namespace kelpo {

namespace {

int g_signal_pipe[2] = {-1, -1};

// All a handler may do: hand the signal's number to the event loop.
void on_signal(int signo) {
    const int saved = errno;
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void end_on_signals(QCoreApplication& app, MainWindow& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, &window] {
        char byte = 0;
        if (::read(g_signal_pipe[0], &byte, 1) != 1) return;
        window.recovery().flush();
        // Every event loop returns, a modal box's too; the window is destroyed after exec
        // returns and keeps its journal while edits are unsaved.
        app.exit(128 + byte);
    });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int signo : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signo, &sa, nullptr);
}

}  // namespace kelpo
