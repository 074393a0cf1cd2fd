// kelpo started where no display can be reached says so in one line and ends with status 1.

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class NoDisplayTest : public QObject {
    Q_OBJECT

    struct Run {
        int status;
        QByteArray err;
        bool still_running;
    };
    // wait_ms: how long it may take to end; past that it counts as running and is ended.
    static Run run(const QProcessEnvironment& env, int wait_ms = 10000) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELPO_BINARY), {});
        if (!p.waitForStarted()) return {-1, {}, false};
        const bool finished = p.waitForFinished(wait_ms);
        if (!finished) {
            p.kill();
            p.waitForFinished();
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError(),
                !finished};
    }
    static QProcessEnvironment env(std::initializer_list<std::pair<QString, QString>> vars) {
        QProcessEnvironment e;
        e.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        for (const auto& [name, value] : vars) e.insert(name, value);
        return e;
    }

private slots:
    void no_display_is_one_line_and_status_one() {
        const QByteArray line = "kelpo: 无法连接到图形显示 (DISPLAY/WAYLAND_DISPLAY)\n";
        const QProcessEnvironment cases[] = {
            env({}),
            env({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}),
            env({{"QT_QPA_PLATFORM", "xcb"}}),
            // A display named but not there: the platform plugin cannot connect.
            env({{"DISPLAY", ":59413"}}),
            env({{"WAYLAND_DISPLAY", "kelpo-no-such-socket"}, {"QT_QPA_PLATFORM", "wayland"}}),
        };
        for (const auto& e : cases) {
            const Run r = run(e);
            QCOMPARE(r.status, 1);
            QCOMPARE(r.err, line);
        }
    }

    void the_offscreen_platform_needs_no_display() {
        const Run r = run(env({{"QT_QPA_PLATFORM", "offscreen"}}), 1500);
        QVERIFY2(r.still_running, r.err.constData());
    }
};

QTEST_MAIN(NoDisplayTest)
#include "no_display_test.moc"
