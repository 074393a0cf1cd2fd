// Child Kelpos editing a file are killed at random moments; the next start must offer the
// journal and give back every edit older than two seconds (kill -9), or every edit made
// (SIGTERM, SIGHUP, SIGINT, which also leave no temporary folder). The children run side by side,
// so many kills cost a few seconds.

#include <QDir>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "app/app_setup.h"
#include "app/vela_pad.h"
#include "edit_script.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// One edit every 20 ms: two dozen children stay within two cores, so the writers are never starved.
constexpr int kIntervalMs = 20;
// Edits this old must have reached the disk.
constexpr auto kPromise = std::chrono::milliseconds(2000);

struct Child {
    unsigned seed = 0;
    int signal = SIGKILL;
    QString file, state, runtime;
    pid_t pid = -1;
    int out = -1;
    std::string pending;  // a line not yet whole
    std::vector<std::pair<std::size_t, Clock::time_point>> reported;
    std::optional<Clock::time_point> kill_at;
    Clock::time_point killed;
    bool done = false;
    int status = 0;
    // Set once a whole-text command is reported: kill at a moment right after one.
    bool after_whole = false;
    std::optional<Clock::time_point> not_before;
    std::size_t whole_every = 0;
};

}  // namespace

class KillTest : public QObject, protected TempFolder {
    Q_OBJECT

    std::mt19937 m_rng{std::random_device{}()};
    int m_kills = 0;
    int m_late_kills = 0;  // with edits older than the promise to check

    static kelpo::Bytes base_text() {
        kelpo::Bytes t;
        for (int i = 0; i < 200; ++i) t += "line " + std::to_string(i) + " of the text\r\n";
        return t;
    }

    void spawn(Child& c) {
        int fds[2];
        QVERIFY(::pipe2(fds, O_CLOEXEC) == 0);
        const QByteArray program =
            QFile::encodeName(QCoreApplication::applicationDirPath() + "/journal_child");
        const QByteArray file = QFile::encodeName(c.file), seed = QByteArray::number(c.seed),
                         whole = QByteArray::number(qulonglong(c.whole_every)),
                         interval = QByteArray::number(kIntervalMs);
        QList<QByteArray> env = {"QT_QPA_PLATFORM=offscreen", "XDG_STATE_HOME=" + QFile::encodeName(c.state),
                                 "XDG_RUNTIME_DIR=" + QFile::encodeName(c.runtime),
                                 "HOME=" + QFile::encodeName(c.state), "PATH=/usr/bin:/bin"};
        std::vector<char*> envp,
            argv = {const_cast<char*>(program.constData()),  const_cast<char*>(file.constData()),
                    const_cast<char*>(seed.constData()),     const_cast<char*>(whole.constData()),
                    const_cast<char*>(interval.constData()), nullptr};
        for (QByteArray& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(fds[1], 1);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        c.out = fds[0];
    }

    // Reads what the children report and kills each at its moment, until all have ended.
    void run(std::vector<Child>& children, std::chrono::milliseconds latest) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            std::vector<pollfd> fds;
            for (Child& c : children)
                if (c.out >= 0) fds.push_back({c.out, POLLIN, 0});
            if (fds.empty()) break;
            ::poll(fds.data(), fds.size(), 10);
            const auto now = Clock::now();
            for (Child& c : children) {
                if (c.out < 0) continue;
                char buf[4096];
                const ssize_t n = ::read(c.out, buf, sizeof buf);  // poll said so, or it is at its end soon
                if (n == 0) {
                    ::close(c.out);
                    c.out = -1;
                    ::waitpid(c.pid, &c.status, 0);
                    c.done = true;
                    continue;
                }
                if (n > 0) c.pending.append(buf, static_cast<std::size_t>(n));
                for (auto nl = c.pending.find('\n'); nl != std::string::npos; nl = c.pending.find('\n')) {
                    const std::size_t k = std::stoul(c.pending.substr(0, nl));
                    c.pending.erase(0, nl + 1);
                    c.reported.push_back({k, now});
                    if (c.kill_at) continue;
                    if (c.after_whole) {
                        // Right after a whole-text command, once a random time has passed.
                        if (!c.not_before)
                            c.not_before =
                                now + std::chrono::milliseconds(
                                          std::uniform_int_distribution<long>(0, latest.count())(m_rng));
                        if (k % c.whole_every == 0 && now >= *c.not_before)
                            c.kill_at = now + std::chrono::milliseconds(
                                                  std::uniform_int_distribution<int>(0, 30)(m_rng));
                    } else {
                        c.kill_at = now + std::chrono::milliseconds(
                                              std::uniform_int_distribution<long>(0, latest.count())(m_rng));
                    }
                }
                if (c.kill_at && *c.kill_at <= now && !c.killed.time_since_epoch().count()) {
                    c.killed = now;
                    ::kill(c.pid, c.signal);
                }
            }
        }
        for (Child& c : children) {
            if (c.done) continue;
            ::kill(c.pid, SIGKILL);
            ::waitpid(c.pid, &c.status, 0);
            QFAIL("a child never ended");
        }
    }

    // What the next start gives back for c.
    kelpo::Bytes recovered(const Child& c, bool& asked) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(c.state));
        FakePrompts prompts;
        prompts.answers = {kelpo::Answer::Yes};
        auto w = std::make_unique<kelpo::MainWindow>(prompts, QStringList{c.file});
        asked = !prompts.shown.isEmpty() && prompts.shown.first().kind == QLatin1String("question");
        const kelpo::Bytes text = w->editor().text();
        w->set_modified(false);
        return text;
    }

    // Each child's recovered text is the script's text after edit k, for k at least
    // at_least(child) and at most one past the last edit it reported.
    void check(std::vector<Child>& children) {
        for (Child& c : children) {
            QVERIFY2(!c.reported.empty(), "a child never edited");
            const std::size_t last = c.reported.back().first;
            std::size_t required = 0;
            if (c.signal == SIGKILL) {
                QVERIFY(WIFSIGNALED(c.status) && WTERMSIG(c.status) == SIGKILL);
                for (const auto& [k, t] : c.reported)
                    if (t + kPromise <= c.killed) required = k;
            } else {
                QVERIFY2(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 128 + c.signal,
                         qPrintable(QString::number(c.status)));
                required = last;
                QVERIFY2(QDir(c.runtime).entryList({"Kelpo-*"}, QDir::Dirs).isEmpty(),
                         "temporary folder left");
            }
            EditScript script(c.seed, static_cast<unsigned>(c.whole_every));
            std::vector<kelpo::Bytes> texts = {base_text()};
            for (std::size_t k = 1; k <= last + 1; ++k)
                texts.push_back(applied(texts.back(), script.next(k, texts.back().size()), k));
            bool asked = false;
            const kelpo::Bytes text = recovered(c, asked);
            std::size_t k = texts.size();
            while (k > 0 && texts[k - 1] != text) --k;
            QVERIFY2(
                k > 0,
                qPrintable(
                    QStringLiteral("seed %1: the recovered text is no state of the script").arg(c.seed)));
            QVERIFY2(k - 1 >= required,
                     qPrintable(QStringLiteral("seed %1: edit %2 lost (recovered up to %3, last %4)")
                                    .arg(c.seed)
                                    .arg(required)
                                    .arg(k - 1)
                                    .arg(last)));
            QVERIFY(asked || k == 1);
            if (c.signal == SIGKILL) {
                // The killed run's folder waits for the next start, which removes it.
                QCOMPARE(kelpo::remove_stale_run_folders(c.runtime), 1);
                ++m_kills;
                if (required > 0) ++m_late_kills;
            }
        }
    }

    std::vector<Child> children(int count, std::size_t whole_every, const std::vector<int>& sent) {
        std::vector<Child> out(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Child& c = out[static_cast<std::size_t>(i)];
            c.seed = m_rng();
            c.whole_every = whole_every;
            c.signal = sent[static_cast<std::size_t>(i) % sent.size()];
            const QString dir = QStringLiteral("child%1").arg(i);
            c.file = write(dir + "/doc.txt", QByteArray::fromStdString(base_text()));
            c.state = path(dir + "/state");
            c.runtime = path(dir + "/run");
            QDir().mkpath(c.state);
            QDir().mkpath(c.runtime);
            QFile::setPermissions(c.runtime,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        for (Child& c : out) spawn(c);
        return out;
    }

private slots:
    void init() { clear(); }
    void cleanupTestCase() {
        qInfo("kills with -9: %d, %d of them with edits over 2 s old", m_kills, m_late_kills);
    }

    void killed_while_typing() {
        auto kids = children(12, 97, {SIGKILL});
        run(kids, std::chrono::milliseconds(4000));
        check(kids);
    }

    void killed_right_after_whole_text_commands() {
        auto kids = children(12, 15, {SIGKILL});
        for (Child& c : kids) c.after_whole = true;
        run(kids, std::chrono::milliseconds(4000));
        check(kids);
    }

    void sigterm_sighup_and_sigint_lose_nothing() {
        auto kids = children(6, 40, {SIGTERM, SIGHUP, SIGINT});
        run(kids, std::chrono::milliseconds(1500));
        check(kids);
    }
};

QTEST_MAIN(KillTest)
#include "kill_test.moc"
