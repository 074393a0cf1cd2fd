// The recovery journal of MainWindow: its base after every load, new document and save, and
// the offer to recover the unsaved edits a process that is gone left for this document.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>

#include "app/prompts.h"
#include "app/recovery_keeper.h"
#include "app/vela_pad.h"
#include "document/document.h"
#include "document/document_save.h"
#include "editor/source_memo_view.h"
#include "recovery/journal_files.h"
#include "recovery/document_target.h"
#include "recovery/journal_replay.h"
#include "text/files/fast_hash.h"
#include "text/files/text_file.h"

namespace kelpo {

namespace {

std::string absolute_bytes(const QString& path) {
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

QString shown_time(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// What a damaged journal gave back, for the user.
QString damage_note(const JournalContents& c, std::size_t applied) {
    return QStringLiteral("恢复记录已损坏，只恢复了前 %1 项修改（记录共 %2 字节，完好的 %3 字节）。")
        .arg(applied)
        .arg(c.total_bytes)
        .arg(c.whole_bytes);
}

}  // namespace

bool MainWindow::offer_save_copies(const QString& path, bool saving) {
    bool restored = false;
    const std::string target = QFile::encodeName(path).toStdString();
    for (const std::string& copy : find_save_copies(target)) {
        const QString shown = QFile::decodeName(QByteArray::fromStdString(copy));
        const QString ask =
            saving ? QStringLiteral("发现上次保存中断时留下的原文副本“") + shown +
                         QStringLiteral("”，其中是那次保存之前的内容。现在的保存不需要它，是否删除？")
                   : QStringLiteral("发现上次保存中断时留下的原文副本“") + shown + QStringLiteral("”，“") +
                         path + QStringLiteral("”可能没有保存完整。是否用副本恢复原文？选择“否”将删除副本。");
        const Answer a = m_prompts.question(ask, Buttons::YesNo);
        if (saving ? a == Answer::Yes : a == Answer::No) {
            ::unlink(copy.c_str());
        } else if (!saving && !restored) {
            restore_save_copy(copy, target);
            restored = true;
        }
    }
    return restored;
}

void MainWindow::recovery_failed() {
    m_prompts.warning(
        QStringLiteral("提示讯息"),
        QStringLiteral("无法在“") + QFile::decodeName(QByteArray::fromStdString(m_recovery->folder())) +
            QStringLiteral("”中保存恢复记录：程序意外退出时，未保存的修改将会丢失。请及时保存。"));
}

void MainWindow::set_recovery_base(std::optional<std::uint64_t> text_hash) {
    const std::string path = m_untitled ? std::string() : absolute_bytes(current_path());
    const Document& doc = m_view->document();
    JournalHeader base =
        journal_base(path, static_cast<int>(m_encoding), m_disk_stamp.device, m_disk_stamp.inode,
                     m_disk_stamp.size, m_disk_stamp.mtime_ns, BytesView());
    base.base_hash = text_hash ? *text_hash : document_hash(doc);
    base.base_size = doc.size();
    m_recovery->set_base(std::move(base));
}

// UTF-16 without a zero byte and Big5 are never found from the bytes: a file edited in one
// of them is read in it again, so that its edits meet the text they were made on.
void MainWindow::reread_as_journaled(const JournalHeader& header, bool file_there) {
    const auto kept = static_cast<TextEncoding>(header.encoding);
    const bool wide =
        kept == TextEncoding::utf16le || kept == TextEncoding::utf16be || kept == TextEncoding::big5;
    if (!file_there || !wide || kept == m_encoding) return;
    try {
        load_file(current_path(), kept == TextEncoding::big5 ? EncodingChoice::big5 : EncodingChoice::utf16);
    } catch (const std::exception&) {
        return;  // not in it after all: the text stays as read
    }
    set_recovery_base();
}

bool MainWindow::offer_recovery(const QString& missing) {
    // A file named at start-up that is gone: its edits can only come back as a new document.
    const QString shown = missing.isEmpty() ? current_path() : missing;
    const bool new_document = missing.isEmpty() && m_untitled;
    const std::string path = new_document ? std::string() : absolute_bytes(shown);
    std::optional<LeftJournal> left;
    for (LeftJournal& j : find_left_journals(m_recovery->folder())) {
        if (j.header.new_document == new_document && j.header.path == path) {
            left = std::move(j);
            break;
        }
    }
    if (!left) return false;
    const QString ask = QStringLiteral("发现“") + shown + QStringLiteral("”上次未保存的修改（") +
                        shown_time(left->modified_ms) + QStringLiteral("），是否恢复？");
    if (m_prompts.question(ask, Buttons::YesNo) != Answer::Yes) {
        ::unlink(left->file.c_str());
        return false;
    }
    const Bytes journal = read_journal_file(left->file);
    const JournalContents contents = read_journal(journal);
    if (contents.records.empty()) {
        ::unlink(left->file.c_str());
        m_prompts.warning(QStringLiteral("提示讯息"), damage_note(contents, 0));
        return false;
    }
    std::vector<JournalRecord> records = contents.records;
    reread_as_journaled(left->header, missing.isEmpty() && !new_document);
    const Document& doc = m_view->document();
    const bool base_matches =
        doc.size() == left->header.base_size && document_hash(doc) == left->header.base_hash;
    // The file is no longer what the edits were made on: the text is rebuilt from a snapshot
    // on, never from the file, and becomes a new document, so a save overwrites nothing.
    const bool as_new = !base_matches || !missing.isEmpty();
    Document rebuilt;
    if (as_new && needs_base(records)) {
        const auto snapshot = std::find_if(records.rbegin(), records.rend(), [](const JournalRecord& r) {
            return r.kind == RecordKind::snapshot;
        });
        if (snapshot == records.rend()) {
            m_prompts.warning(
                QStringLiteral("提示讯息"),
                QStringLiteral("“") + shown +
                    QStringLiteral("”在上次编辑之后已被其他程序修改，上次未保存的修改无法恢复。"));
            ::unlink(left->file.c_str());
            return false;
        }
        records.erase(records.begin(), snapshot.base() - 1);
    } else if (needs_base(records)) {
        rebuilt.load(doc.text());
    }
    DocumentTarget target(rebuilt);
    const std::size_t applied = replay(records, target);
    const std::size_t skipped = contents.records.size() - records.size();
    if (as_new) create_new_file();
    // The text saves again in the encoding it was edited in (UTF-16 and Big5 are never found
    // from the bytes alone); a number no build knows leaves GBK.
    if (left->header.encoding <= static_cast<std::uint8_t>(TextEncoding::big5))
        set_encoding(static_cast<TextEncoding>(left->header.encoding));
    m_editor.replace_text(rebuilt.text());
    m_editor.set_caret(0);
    m_modified = true;
    // The recovered text is journaled again before the old journal goes.
    m_recovery->flush();
    ::unlink(left->file.c_str());
    if (as_new)
        m_prompts.warning(QStringLiteral("提示讯息"),
                          QStringLiteral("“") +
                              QFile::decodeName(QByteArray::fromStdString(left->header.path)) +
                              QStringLiteral("”在上次编辑之后已被其他程序修改，恢复的文本作为新文件打开。"));
    if (contents.damage != JournalDamage::none || applied < records.size())
        m_prompts.warning(QStringLiteral("提示讯息"), damage_note(contents, skipped + applied));
    return true;
}

}  // namespace kelpo
