#pragma once
// The commands of kelpo-text. Each runs on the input's hard lines, in place, or reports on
// them instead.

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/byte_lines.h"

namespace kelpo::cli {

// Ends the run with status and message on standard error; nothing is written.
class CliError : public std::runtime_error {
public:
    CliError(int status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}
    int status() const { return m_status; }

private:
    int m_status;
};

inline CliError usage_error(const std::string& message) { return CliError(2, message); }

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
    // Runs on text; returns the exit status (0, or 1 for a result with warnings) after
    // writing any warnings to diag. Throws CliError.
    int (*run)(ByteLines& text, const Options& options, std::ostream& diag);
    // Set instead of run by a verb whose output is a report on the text, not the text:
    // appends the report to out and returns the exit status. Throws CliError.
    int (*report)(const ByteLines& text, const Options& options, Bytes& out) = nullptr;
};

const std::vector<Verb>& all_verbs();

// Defined beside the library each verb runs.
int run_normalize(ByteLines& text, const Options& options, std::ostream& diag);
int run_scramble(ByteLines& text, const Options& options, std::ostream& diag);
int run_unscramble(ByteLines& text, const Options& options, std::ostream& diag);
int run_h2v(ByteLines& text, const Options& options, std::ostream& diag);
int run_v2h(ByteLines& text, const Options& options, std::ostream& diag);
int run_mirror(ByteLines& text, const Options& options, std::ostream& diag);
int run_add_lines(ByteLines& text, const Options& options, std::ostream& diag);
int run_add_columns(ByteLines& text, const Options& options, std::ostream& diag);
int run_remove_lines(ByteLines& text, const Options& options, std::ostream& diag);
int run_remove_spaces(ByteLines& text, const Options& options, std::ostream& diag);
int report_find(const ByteLines& text, const Options& options, Bytes& out);
int run_replace(ByteLines& text, const Options& options, std::ostream& diag);

}  // namespace kelpo::cli
