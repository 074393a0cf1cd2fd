#pragma once
// The commands of kelpo-text. Each runs on the input's hard lines and writes its result, the
// text or a report on it, to the output as it is made.

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/output.h"
#include "cli/terminal_text.h"
#include "text/bytes/byte_lines.h"

namespace kelpo::cli {

// Ends the run with status and message on standard error; nothing is written.
class CliError : public std::runtime_error {
public:
    CliError(int status, const std::string& message) : std::runtime_error(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

inline CliError usage_error(const std::string& message) { return CliError(2, message); }
// The English message, or the Chinese one under a Chinese locale.
inline CliError usage_error(const std::string& english, const std::string& chinese) {
    return CliError(2, in_terminal_language(english, chinese));
}

struct OptionSpec {
    const char* name;  // with its leading "--"
    bool takes_value;
};

// A verb's own options as given: name -> value ("" for a flag). A flag given twice, or an
// option the verb does not take, is a usage error before the verb runs.
using Options = std::map<std::string, std::string>;

struct Verb {
    const char* name;
    const char* synopsis;  // the verb's options, for --help
    const char* summary;
    std::vector<OptionSpec> options;
    // Runs on text (which it may change on the way) and writes the result to out; returns
    // the exit status (0, or 1 for a result with warnings or a find without a match) after
    // writing any warnings to diag. Throws CliError, or CapacityError before writing.
    int (*run)(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
    // Set instead of run by a verb that reads the whole normalised text, not its rows.
    int (*run_text)(BytesView text, const Options& options, Output& out, std::ostream& diag) = nullptr;
    // What it writes is a report on the text, not the text: never converted to the output
    // encoding.
    bool report = false;
};

const std::vector<Verb>& all_verbs();

// Defined beside the library each verb runs.
int run_normalize(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_scramble(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_unscramble(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_h2v(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_v2h(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_mirror(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_add_lines(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_add_columns(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_remove_lines(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_remove_spaces(ByteLines& text, const Options& options, Output& out, std::ostream& diag);
int run_find(BytesView text, const Options& options, Output& out, std::ostream& diag);
int run_replace(BytesView text, const Options& options, Output& out, std::ostream& diag);

// The bytes of --pattern or --pattern-file, checked as the find dialog would hold them; of
// --NAME or --NAME-file. Throw CliError(2).
Bytes search_pattern(const Options& options);
Bytes search_text(const Options& options, const std::string& name);

// Writes the rows f writes to an OutputRows over text's bytes, or text as it is when f
// returns false (it then wrote nothing), and flushes them.
template <class F>
int write_rows(const ByteLines& text, Output& out, F f) {
    OutputRows rows(out, text.buffer());
    if (!f(rows)) text.write_to(rows);
    rows.flush();
    return 0;
}

}  // namespace kelpo::cli
