#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/verbs.h"

namespace kelpo::cli {

struct Invocation {
    const Verb* verb = nullptr;
    Options options;
    std::string input = "-";            // "-" is standard input
    std::optional<std::string> output;  // none: standard output
    bool help = false;                  // --help after COMMAND: its usage, nothing else
};

// Parses the words after the program name: COMMAND [OPTIONS] [INPUT], with -o/--output FILE
// anywhere after COMMAND and "--" ending the options; --help there asks for the command's
// usage, whatever else is given. Throws CliError(2) on a usage error.
Invocation parse_invocation(const std::vector<std::string>& words);

}  // namespace kelpo::cli
