#pragma once
// Keeps the journal of one window's unsaved edits: started at the first edit after a load or
// a save, fed every change of the document, removed when the edits are saved or given up.

#include <functional>
#include <memory>
#include <string>

#include "recovery/journal_format.h"
#include "recovery/journal_recorder.h"
#include "recovery/journal_writer.h"

namespace kelpo {

class Document;
struct Change;

class RecoveryKeeper {
public:
    // folder: where journals go (recovery_folder() unless a test says otherwise).
    RecoveryKeeper(Document& document, std::string folder);
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // The document now holds what base describes (loaded, saved or new): the journal of the
    // edits before goes, the next edit starts a new one. pid and time are filled in here.
    void set_base(JournalHeader base);
    // The edits are given up or saved: the journal goes.
    void discard();
    // discard, and nothing more is journaled until the next set_base: the edits since the
    // base are no longer in any journal, so a later one could not rebuild the text.
    void drop_until_next_base();
    // Everything journaled so far is on the disk when this returns.
    void flush();
    // The window goes: with unsaved edits the journal stays for the next start, flushed.
    void finish(bool unsaved);

    // Called once, from an edit, when edits can no longer be journaled (the folder cannot be
    // made, a write failed): the user should know that a crash would lose them.
    void set_failure_handler(std::function<void()> handler) { m_on_failure = std::move(handler); }

    const std::string& folder() const { return m_folder; }
    // The journal being written, empty when there is none.
    std::string journal_path() const;
    // A journal was started but writing it failed (disk full, folder not writable).
    bool failed() const;

private:
    void on_change(const Change& c);
    void record(const Change& c);
    void tell_failure();

    Document& m_document;
    std::string m_folder;
    JournalHeader m_base;
    RecordRule m_rule;
    std::unique_ptr<JournalWriter> m_writer;
    int m_listener = -1;
    bool m_no_folder = false;  // the folder could not be made: no journal in this window
    std::function<void()> m_on_failure;
    bool m_failure_told = false;
    bool m_stopped = false;  // a change could not be journaled: none after it is, until a new base
};

// Header fields of a document: absolute path as bytes (empty for a new document), its
// encoding as a number, the file's stamp and the document's bytes it was loaded from.
JournalHeader journal_base(const std::string& absolute_path, int encoding, std::uint64_t device,
                           std::uint64_t inode, std::uint64_t file_size, std::int64_t mtime_ns,
                           BytesView text);

}  // namespace kelpo
