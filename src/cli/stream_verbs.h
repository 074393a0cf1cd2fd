#pragma once
// The verbs that run as their input is read, a chunk at a time (verbs_stream.cpp).

#include <ostream>
#include <string>

#include "cli/stream_input.h"
#include "cli/verbs.h"

namespace kelpo::cli {

// Writes the result of a verb for the rows in reads, as they come; returns the exit status.
using StreamRun = int (*)(StreamInput& in, const Options& options, Output& out, std::ostream& diag);

// The streamed form of verb with these options, or none when it needs the whole text (rows
// scramble, h2v, v2h, a search upward).
StreamRun stream_run(const std::string& verb, const Options& options);

// Whether that form reads its input twice (the widest row, the marker preset first), which
// only a file allows.
bool stream_reads_twice(const std::string& verb, const Options& options);

}  // namespace kelpo::cli
