#pragma once
// Where journals live and how the ones left behind are found.
//
// One file per window, "PID-RAND.journal", in the recovery folder (0700). A journal whose
// writer is gone (killed, crashed, logged out) can be locked; one of a live process cannot.

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/journal_format.h"

namespace kelpo {

// $XDG_STATE_HOME/kelpo/recovery, or ~/.local/state/kelpo/recovery when that is not set or
// not absolute.
std::string recovery_folder();

// Makes folder (and its parents) with mode 0700 where missing; false when it cannot.
bool make_private_folder(const std::string& folder);

// A new journal's path in folder, named after this process.
std::string new_journal_path(const std::string& folder);

struct LeftJournal {
    std::string file;
    JournalHeader header;
    std::int64_t modified_ms = 0;  // the file's last write, ms since 1970
};

// The journals in folder whose writer is gone (not this process's, not locked), with a
// readable header, newest first.
std::vector<LeftJournal> find_left_journals(const std::string& folder);

// A journal's bytes, empty when it cannot be read.
Bytes read_journal_file(const std::string& file);

}  // namespace kelpo
