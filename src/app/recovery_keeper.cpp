#include "app/recovery_keeper.h"

#include <unistd.h>

#include <chrono>
#include <exception>

#include "document/document.h"
#include "recovery/journal_files.h"
#include "text/files/fast_hash.h"

namespace kelpo {

namespace {

// A text this small is journaled from a snapshot, so its recovery never needs the file.
constexpr std::size_t kSnapshotBase = std::size_t{4} << 20;

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

JournalHeader journal_base(const std::string& absolute_path, int encoding, std::uint64_t device,
                           std::uint64_t inode, std::uint64_t file_size, std::int64_t mtime_ns,
                           BytesView text) {
    JournalHeader h;
    h.path = absolute_path;
    h.encoding = static_cast<std::uint8_t>(encoding);
    h.new_document = absolute_path.empty();
    h.device = device;
    h.inode = inode;
    h.file_size = file_size;
    h.mtime_ns = mtime_ns;
    h.base_size = text.size();
    h.base_hash = fast_hash(text);
    return h;
}

RecoveryKeeper::RecoveryKeeper(Document& document, std::string folder)
    : m_document(document), m_folder(std::move(folder)) {
    m_listener = m_document.subscribe([this](const Change& c) { on_change(c); });
}

RecoveryKeeper::~RecoveryKeeper() {
    m_document.unsubscribe(m_listener);
    // Without finish the edits count as unsaved: the journal stays.
}

void RecoveryKeeper::set_base(JournalHeader base) {
    discard();
    m_base = std::move(base);
    m_stopped = false;
}

void RecoveryKeeper::discard() {
    if (!m_writer) return;
    m_writer->remove();
    m_writer.reset();
}

void RecoveryKeeper::drop_until_next_base() {
    discard();
    m_stopped = true;
}

void RecoveryKeeper::flush() {
    if (m_writer) m_writer->flush();
}

void RecoveryKeeper::finish(bool unsaved) {
    if (!unsaved) discard();
    flush();
}

void RecoveryKeeper::tell_failure() {
    if (m_failure_told) return;
    m_failure_told = true;
    if (m_on_failure) m_on_failure();
}

std::string RecoveryKeeper::journal_path() const { return m_writer ? m_writer->path() : std::string(); }

bool RecoveryKeeper::failed() const { return m_writer && m_writer->failed(); }

void RecoveryKeeper::on_change(const Change& c) {
    if (c.load || (!c.removed && !c.inserted) || m_stopped) return;
    // A listener must not throw into the edit that called it: a journal that missed a change
    // stops where it is (it still rebuilds the text as it was then).
    try {
        record(c);
    } catch (const std::exception&) {
        m_stopped = true;
        if (m_writer) m_writer->flush();
        tell_failure();
    }
}

void RecoveryKeeper::record(const Change& c) {
    bool first = false;
    if (!m_writer) {
        // Without a folder there is no journal; trying again at every key would not help.
        if (m_no_folder || !make_private_folder(m_folder)) {
            m_no_folder = true;
            tell_failure();
            return;
        }
        JournalHeader h = m_base;
        h.pid = static_cast<std::uint32_t>(::getpid());
        h.started_ms = now_ms();
        m_writer = std::make_unique<JournalWriter>(new_journal_path(m_folder), std::move(h));
        first = true;
    }
    if (m_writer->failed()) tell_failure();
    const std::size_t size = m_document.size();
    if ((first && size <= kSnapshotBase) ||
        choose_record(c.inserted, size, m_writer->size(), m_rule) == RecordChoice::snapshot) {
        m_writer->add_snapshot(m_document.text());
    } else {
        m_writer->add_edit(c.start, c.removed, m_document.read({c.start, c.start + c.inserted}));
    }
}

}  // namespace kelpo
