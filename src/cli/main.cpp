// kelpo-text: the editor's text commands on files, for scripts and batch work.

#include <unistd.h>

#include <iostream>
#include <sstream>

#include "cli/options.h"
#include "text/text_file.h"

namespace {

void print_help(std::ostream& out) {
    out << "Usage: kelpo-text COMMAND [OPTIONS] [INPUT]\n"
           "Runs one of Kelpo's text commands on a GBK text file.\n\n"
           "INPUT is a file, or standard input when it is absent or \"-\". The text is read\n"
           "as the editor reads it (lone CR or LF become CR LF) and the result is written\n"
           "to standard output, or to FILE, replaced whole, with -o/--output FILE.\n\n"
           "Commands:\n";
    for (const auto& v : kelpo::cli::all_verbs()) {
        std::string head = std::string("  ") + v.name;
        if (*v.synopsis) head += std::string(" ") + v.synopsis;
        out << head << "\n      " << v.summary << "\n";
    }
    out << "\nOptions:\n"
           "  -o, --output FILE   write the result to FILE instead of standard output\n"
           "  --help              show this help; after COMMAND, that command's usage\n"
           "  --version           show the version\n\n"
           "Exit status: 0 done; 1 done with warnings on standard error, or find found\n"
           "nothing; 2 usage error or unreadable input (nothing written).\n";
}

// One command's usage, for kelpo-text COMMAND --help.
void print_verb_help(std::ostream& out, const kelpo::cli::Verb& v) {
    out << "Usage: kelpo-text " << v.name;
    if (*v.synopsis) out << " " << v.synopsis;
    out << " [-o FILE] [INPUT]\n  " << v.summary
        << "\n\nINPUT is a file, or standard input when it is absent or \"-\"; the result goes\n"
           "to standard output, or replaces FILE whole with -o/--output FILE.\n";
}

int run(const std::vector<std::string>& words) {
    using namespace kelpo;
    if (!words.empty() && words[0] == "--help") {
        print_help(std::cout);
        return 0;
    }
    if (!words.empty() && words[0] == "--version") {
        std::cout << "kelpo-text " KELPO_VERSION "\n";
        return 0;
    }
    const cli::Invocation inv = cli::parse_invocation(words);
    if (inv.help) {
        print_verb_help(std::cout, *inv.verb);
        return 0;
    }
    ByteLines lines;
    try {
        lines.take_text(inv.input == "-"
                            ? load_text_descriptor(STDIN_FILENO, "standard input", kMemoCapacity)
                            : load_text_file(inv.input, kMemoCapacity));
    } catch (const std::exception& e) {
        throw cli::CliError(2, e.what());
    }
    std::ostringstream diag;
    Bytes out;
    int status = 0;
    if (inv.verb->report) {
        status = inv.verb->report(lines, inv.options, out);
    } else {
        status = inv.verb->run(lines, inv.options, diag);
        out = lines.text();
    }
    if (inv.output)
        save_file_atomic(*inv.output, out);
    else
        write_descriptor(STDOUT_FILENO, out, "standard output");
    std::cerr << diag.str();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    try {
        return run(words);
    } catch (const kelpo::cli::CliError& e) {
        std::cerr << "kelpo-text: " << e.what() << "\n";
        return e.status();
    } catch (const std::exception& e) {
        std::cerr << "kelpo-text: " << e.what() << "\n";
        return 2;
    }
}
