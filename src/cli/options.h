#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/verbs.h"
#include "text/encodings/encoding.h"

namespace kelpo::cli {

struct Invocation {
    const Verb* verb = nullptr;
    Options options;
    std::string input = "-";                                  // "-" is standard input
    std::optional<std::string> output;                        // none: standard output
    bool help = false;                                        // --help after COMMAND: its usage, nothing else
    EncodingChoice input_encoding = EncodingChoice::detect;   // --encoding
    EncodingChoice output_encoding = EncodingChoice::detect;  // --output-encoding; detect: same
};

// Parses the words after the program name: COMMAND [OPTIONS] [INPUT], with -o/--output FILE,
// --encoding auto|gbk|utf-8 and --output-encoding same|gbk|utf-8 anywhere after COMMAND and "--" ending the
// options; --help there asks for the command's usage, whatever else is given. Throws CliError(2) on a usage
// error.
Invocation parse_invocation(const std::vector<std::string>& words);

}  // namespace kelpo::cli
