#pragma once
// The page's commands: kelpo-text's verbs over a byte string in memory, with the messages the
// window shows. No I/O; the page's worker calls it through bindings.cpp.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo::web {

// Options by name without the leading "--" ("by", "password", "no-marker", "pattern", ...);
// a flag's value is empty. Values are bytes: pattern and with are GBK.
using Options = std::map<std::string, Bytes, std::less<>>;

struct RunResult {
    Bytes bytes;                        // the result in the output encoding; find: offsets, one a line
    int status = 0;                     // as kelpo-text's exit status: 0, 1 (warnings, no match), 2
    std::vector<std::string> messages;  // UTF-8, in the order the window shows them
    std::string encoding;               // the encoding the input was read in ("GBK", "UTF-8", ...)
    std::string glyph;                  // the status panel text a special command sets, if any
    std::vector<long long> rows;        // unscramble: the rows without a recognised marker
};

// Runs verb on a file's bytes as kelpo-text runs it: read in options["encoding"] (auto, gbk,
// utf-8, utf-16, big5), line breaks normalised, the verb, written in
// options["output-encoding"] (same or one of those). Never throws: a refusal is status 2 with its message and
// no bytes.
RunResult run(std::string_view verb, const Options& options, Bytes input);

// Runs verb on the page's document: text is GBK with CR LF breaks already (what run gives for
// normalize to gbk), so nothing is read or converted, and only the row verbs copy it. The
// result is GBK; the encoding options are ignored.
RunResult run_on_document(std::string_view verb, const Options& options, BytesView text);

// Whether run_on_document runs verb with these options on a text of row_count rows, short of
// a result past the capacity: false when it would refuse, or may.
bool will_run(std::string_view verb, const Options& options, std::size_t row_count);

// A file's bytes as the page's document: read in options["encoding"] and normalised as
// kelpo-text's normalize writes them in GBK, in place where nothing had to change.
RunResult read_document(Bytes raw, const Options& options);

// The page's document (as run_on_document takes it) in encoding, as kelpo-text writes it with
// --output-encoding: "gbk" (its bytes), "utf-8", "utf-16"; refused as kelpo-text refuses.
RunResult export_text(BytesView text, std::string_view encoding);

// The unscramble dialog's check box for the page's document (as run_on_document takes it): on
// when more than half the rows carry a marker.
bool marker_preset_of(BytesView text);

// The verbs run knows, in the window's menu order.
const std::vector<std::string_view>& verbs();

}  // namespace kelpo::web
