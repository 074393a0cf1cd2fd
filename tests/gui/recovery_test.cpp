// The journal of unsaved edits as the window keeps it: made while there are unsaved edits,
// gone after a save or a discard, and offered at the next start (or Open) of the same
// document once its process is gone. A journal of this process counts as gone once it is
// handed to a pid that no longer runs.

#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "app/recovery_keeper.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "recovery/journal_files.h"
#include "recovery/journal_format.h"
#include "recovery/journal_replay.h"
#include "temp_folder.h"
#include "text/files/fast_hash.h"

using kelpo::Answer;
using kelpo::Bytes;
using kelpo::BytesView;
using kelpo::MainWindow;

namespace {

std::uint32_t dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return static_cast<std::uint32_t>(child);
}

QStringList journals(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files);
}

}  // namespace

class RecoveryTest : public QObject, protected TempFolder {
    Q_OBJECT

    FakePrompts m_prompts;
    QString m_state;

    QString folder() const { return QString::fromStdString(kelpo::recovery_folder()); }

    std::unique_ptr<MainWindow> window(const QStringList& args = {}) {
        return std::make_unique<MainWindow>(m_prompts, args);
    }
    // The window dies with its edits unsaved, as in a kill: its journal stays, handed to a
    // process that is gone.
    static void die(std::unique_ptr<MainWindow> w) {
        const QString file = QString::fromStdString(w->recovery().journal_path());
        QVERIFY(!file.isEmpty());
        w->recovery().flush();
        w.reset();
        hand_to_dead_process(file);
    }
    static void hand_to_dead_process(const QString& file) {
        const Bytes data = read(file).toStdString();
        const kelpo::JournalContents c = kelpo::read_journal(data);
        QVERIFY(c.header);
        kelpo::JournalHeader h = *c.header;
        h.pid = dead_pid();
        Bytes start;
        kelpo::append_journal_start(start, *c.header);
        Bytes again;
        kelpo::append_journal_start(again, h);
        again += BytesView(data).substr(start.size());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(again.data(), static_cast<qint64>(again.size()));
    }
    // A journal written by hand for path with the given records after the header.
    void left_journal(const QString& p, BytesView base, const Bytes& records) {
        kelpo::JournalHeader h;
        h.pid = dead_pid();
        h.path = QFile::encodeName(QFileInfo(p).absoluteFilePath()).toStdString();
        h.new_document = false;
        h.base_size = base.size();
        h.base_hash = kelpo::fast_hash(base);
        Bytes j;
        kelpo::append_journal_start(j, h);
        j += records;
        QDir().mkpath(folder());
        QFile f(folder() + QStringLiteral("/1-1.journal"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(j.data(), static_cast<qint64>(j.size()));
    }
    QList<FakePrompts::Shown> questions() const {
        QList<FakePrompts::Shown> q;
        for (const auto& s : m_prompts.shown)
            if (s.kind == QLatin1String("question")) q.append(s);
        return q;
    }

private slots:
    void initTestCase() {
        m_state = m_dir.filePath(QStringLiteral("state"));
        qputenv("XDG_STATE_HOME", m_state.toLocal8Bit());
    }
    void init() {
        clear();
        m_prompts = FakePrompts{};
    }

    void a_journal_only_while_edits_are_unsaved() {
        const QString doc = write("doc.txt", "hello");
        auto w = window({doc});
        QVERIFY(journals(folder()).isEmpty());
        w->editor().replace_selection("x");
        const QString file = QString::fromStdString(w->recovery().journal_path());
        w->recovery().flush();
        QCOMPARE(journals(folder()).size(), 1);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
        w->save();
        QVERIFY(!w->is_modified());
        // saved: nothing to recover
        QVERIFY(journals(folder()).isEmpty());
        w->editor().replace_selection("y");
        w->recovery().flush();
        QCOMPARE(journals(folder()).size(), 1);
        w->set_modified(false);  // nothing unsaved at a normal exit
        w.reset();
        QVERIFY(journals(folder()).isEmpty());
    }

    // Without a journal the user hears of it once, after the first edit.
    void a_journal_that_cannot_be_kept_is_told_once() {
        qputenv("XDG_STATE_HOME", "/proc/no-journal-here");
        auto w = window();
        w->editor().replace_selection("a");
        w->editor().replace_selection("b");
        QTest::qWait(0);
        QCOMPARE(m_prompts.shown.size(), 1);
        QCOMPARE(m_prompts.shown[0].kind, QStringLiteral("warning"));
        QCOMPARE(m_prompts.shown[0].text,
                 QStringLiteral("无法在“/proc/no-journal-here/kelpo/recovery”中保存恢复记录："
                                "程序意外退出时，未保存的修改将会丢失。请及时保存。"));
        w->set_modified(false);
        w.reset();
        qputenv("XDG_STATE_HOME", m_state.toLocal8Bit());
    }

    // A logout that allows no question keeps the edits in the journal, on the disk; one that
    // does asks the save question, and No lets it go on without them.
    void a_logout_keeps_the_journal_or_asks() {
        auto w = window();
        w->editor().replace_selection("typed before logout");
        QVERIFY(w->commit_data(false));
        QVERIFY(m_prompts.shown.isEmpty());
        const QString file = QString::fromStdString(w->recovery().journal_path());
        const Bytes data = read(file).toStdString();  // the records view these bytes
        const kelpo::JournalContents c = kelpo::read_journal(data);
        QCOMPARE(kelpo::replay_text("", c.records), Bytes("typed before logout"));
        m_prompts.answers = {Answer::Cancel};
        QVERIFY(!w->commit_data(true));
        m_prompts.answers = {Answer::No};
        QVERIFY(w->commit_data(true));
        QCOMPARE(questions().size(), 2);
        QVERIFY(journals(folder()).isEmpty());
    }

    // No to closing leaves the document changed; should the window stay (another program
    // cancels the logout), a journal from the old base would miss the edits before: none is
    // written until the next base, and from there the journal rebuilds the text again.
    void a_window_kept_after_no_to_closing_journals_from_its_next_base() {
        auto w = window();
        w->editor().replace_selection("typed");
        w->recovery().flush();
        m_prompts.answers = {Answer::No};
        QVERIFY(w->commit_data(true));
        QVERIFY(w->is_modified());
        w->editor().replace_selection(" more");
        w->recovery().flush();
        QVERIFY(journals(folder()).isEmpty());
        m_prompts.answers = {Answer::No};
        w->new_file();
        w->editor().replace_selection("fresh");
        w->recovery().flush();
        QCOMPARE(journals(folder()).size(), 1);
        const Bytes data = read(QString::fromStdString(w->recovery().journal_path())).toStdString();
        QCOMPARE(kelpo::replay_text("", kelpo::read_journal(data).records), Bytes("fresh"));
        w->set_modified(false);
    }

    void no_to_the_save_question_removes_the_journal() {
        for (const char* caller : {"new", "open", "close"}) {
            QTest::qWait(0);
            m_prompts = FakePrompts{};
            const QString other = write("other.txt", "other");
            auto w = window();
            w->editor().replace_selection("typed");
            w->recovery().flush();
            QCOMPARE(journals(folder()).size(), 1);
            m_prompts.answers = {Answer::No};
            m_prompts.paths = {other};
            if (QByteArray(caller) == "new") w->new_file();
            if (QByteArray(caller) == "open") w->open();
            if (QByteArray(caller) == "close") QVERIFY(w->may_close());
            QVERIFY2(journals(folder()).isEmpty(), caller);
            w.reset();
        }
    }

    void a_new_document_is_offered_back_and_yes_recovers_it() {
        auto w = window();
        w->editor().replace_selection("\xD6\xD0\xCE\xC4 typed");
        die(std::move(w));
        m_prompts.answers = {Answer::Yes};
        auto next = window();
        const auto q = questions();
        QCOMPARE(q.size(), 1);
        QVERIFY(q[0].text.startsWith(QStringLiteral("发现“新文件.txt”上次未保存的修改（")));
        QVERIFY(q[0].text.endsWith(QStringLiteral("），是否恢复？")));
        QCOMPARE(next->editor().text(), Bytes("\xD6\xD0\xCE\xC4 typed"));
        QVERIFY(next->is_modified());
        // the recovered text has a journal of its own
        QCOMPARE(journals(folder()).size(), 1);
        QCOMPARE(QString::fromStdString(next->recovery().journal_path()),
                 folder() + QLatin1Char('/') + journals(folder()).first());
        next->set_modified(false);
    }

    void no_deletes_the_journal() {
        auto w = window();
        w->editor().replace_selection("typed");
        die(std::move(w));
        m_prompts.answers = {Answer::No};
        auto next = window();
        QCOMPARE(questions().size(), 1);
        QCOMPARE(next->editor().text(), Bytes());
        QVERIFY(!next->is_modified());
        QVERIFY(journals(folder()).isEmpty());
        auto third = window();
        // never asked again
        QCOMPARE(questions().size(), 1);
    }

    // Edits of a file come back on the file as it was; another file's journal is not offered.
    void a_file_is_recovered_on_start_and_on_open() {
        const QString doc = write("doc.txt", "line one\r\nline two");
        const QString other = write("other.txt", "other");
        for (const bool on_open : {false, true}) {
            m_prompts = FakePrompts{};
            auto w = window({doc});
            w->editor().set_caret(4);
            w->editor().replace_selection("!");
            w->editor().set_caret(0);
            w->editor().replace_selection(">");
            die(std::move(w));
            auto elsewhere = window({other});
            QVERIFY(questions().isEmpty());
            elsewhere.reset();
            m_prompts.answers = {Answer::Yes};
            std::unique_ptr<MainWindow> next;
            if (on_open) {
                next = window();
                m_prompts.paths = {doc};
                next->open();
            } else {
                next = window({doc});
            }
            QCOMPARE(questions().size(), 1);
            QCOMPARE(questions()[0].text.left(4 + doc.size()),
                     QStringLiteral("发现“") + doc + QStringLiteral("”"));
            QCOMPARE(next->editor().text(), Bytes(">line! one\r\nline two"));
            QVERIFY(next->is_modified());
            QCOMPARE(next->current_path(), doc);
            // the file waits for a save
            QCOMPARE(read(doc), QByteArray("line one\r\nline two"));
            next->set_modified(false);
        }
    }

    // A file read as Big5 or as UTF-16 without a zero byte (never found so) is read in it
    // again: its edits come back onto it, and a save writes that encoding.
    void a_file_recovers_in_the_encoding_it_was_edited_in() {
        const struct {
            const char* name;
            QByteArray file;
            int entry;  // of the Open dialog's encodings
            kelpo::TextEncoding encoding;
            Bytes text;
        } cases[] = {
            {"big5.txt", QByteArray("\xA4\xA4\xA4\xE5"), 4, kelpo::TextEncoding::big5, "\xD6\xD0\xCE\xC4"},
            {"utf16.txt", QByteArray("\xFF\xFE\x2D\x4E\x87\x65"), 3, kelpo::TextEncoding::utf16le,
             "\xD6\xD0\xCE\xC4"},
        };
        for (const auto& c : cases) {
            m_prompts = FakePrompts{};
            const QString doc = write(c.name, c.file);
            auto w = window();
            m_prompts.paths = {doc};
            m_prompts.choices = {c.entry};
            w->open();
            QCOMPARE(w->encoding(), c.encoding);
            QCOMPARE(w->editor().text(), c.text);
            w->editor().set_caret(0);
            w->editor().replace_selection(">");
            die(std::move(w));
            m_prompts.answers = {Answer::Yes};
            auto next = window({doc});
            QCOMPARE(questions().size(), 1);
            QCOMPARE(next->editor().text(), ">" + c.text);
            QVERIFY(!next->is_untitled());
            QCOMPARE(next->encoding(), c.encoding);
            QCOMPARE(read(doc), c.file);
            next->set_modified(false);
        }
    }

    // The file changed after the edits were journaled: they are not applied to it.
    void a_changed_file_gives_the_text_as_a_new_document() {
        const QString doc = write("doc.txt", "original");
        auto w = window({doc});
        w->editor().set_caret(8);
        w->editor().replace_selection(" edited");
        die(std::move(w));
        write("doc.txt", "someone else wrote this");
        m_prompts.answers = {Answer::Yes};
        auto next = window({doc});
        QCOMPARE(next->editor().text(), Bytes("original edited"));
        QVERIFY(next->is_modified());
        QVERIFY(next->is_untitled());
        QCOMPARE(next->current_path(), kelpo::kNewFileName);
        QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("warning"));
        QVERIFY(m_prompts.shown.last().text.contains(
            QStringLiteral("已被其他程序修改，恢复的文本作为新文件打开")));
        QCOMPARE(read(doc), QByteArray("someone else wrote this"));
        next->set_modified(false);
    }

    // The file is gone: its edits come back as a new document.
    void a_deleted_file_gives_its_edits_as_a_new_document() {
        const QString doc = write("gone.txt", "short text");
        auto w = window({doc});
        w->editor().set_caret(10);
        w->editor().replace_selection(", edited");
        die(std::move(w));
        QFile::remove(doc);
        m_prompts.answers = {Answer::Yes};
        auto next = window({doc});
        QCOMPARE(questions().size(), 1);
        QVERIFY(questions()[0].text.startsWith(QStringLiteral("发现“") + doc +
                                               QStringLiteral("”上次未保存的修改")));
        QCOMPARE(next->editor().text(), Bytes("short text, edited"));
        QVERIFY(next->is_modified());
        QVERIFY(next->is_untitled());
        QVERIFY(!QFile::exists(doc));
        next->set_modified(false);
    }

    void edits_without_a_snapshot_are_never_applied_to_another_base() {
        const QString doc = write("doc.txt", "now different");
        Bytes records;
        kelpo::append_edit(records, 0, 0, "X");
        left_journal(doc, "the old text", records);
        m_prompts.answers = {Answer::Yes};
        auto next = window({doc});
        QCOMPARE(next->editor().text(), Bytes("now different"));
        QVERIFY(!next->is_modified());
        QVERIFY(m_prompts.shown.last().text.contains(QStringLiteral("无法恢复")));
        QVERIFY(journals(folder()).isEmpty());
    }

    // A damaged journal gives back its whole records and says how much.
    void a_damaged_journal_recovers_its_whole_records() {
        const QString doc = write("doc.txt", "abc");
        Bytes records;
        kelpo::append_edit(records, 3, 0, "d");
        kelpo::append_edit(records, 0, 1, "A");
        Bytes cut = records;
        kelpo::append_edit(cut, 0, 0, "lost");
        cut.resize(cut.size() - 2);
        left_journal(doc, "abc", cut);
        m_prompts.answers = {Answer::Yes};
        auto next = window({doc});
        QCOMPARE(next->editor().text(), Bytes("Abcd"));
        QVERIFY(next->is_modified());
        QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("warning"));
        QVERIFY2(m_prompts.shown.last().text.contains(QStringLiteral("只恢复了前 2 项修改")),
                 qPrintable(m_prompts.shown.last().text));
        next->set_modified(false);
    }
};

QTEST_MAIN(RecoveryTest)
#include "recovery_test.moc"
