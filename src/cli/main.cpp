// kelpo-text: the editor's text commands on files, for scripts and batch work.

#include <unistd.h>

#include <iostream>
#include <sstream>

#include "cli/options.h"
#include "text/encoding.h"
#include "text/line_breaks.h"
#include "text/text_file.h"

namespace {

void print_help(std::ostream& out) {
    out << "Usage: kelpo-text COMMAND [OPTIONS] [INPUT]\n"
           "Runs one of Kelpo's text commands on a GBK or UTF-8 text file.\n\n"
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
           "  --encoding auto|gbk|utf-8|utf-16|big5\n"
           "                      how INPUT is read (auto: UTF-16 when it starts with a\n"
           "                      UTF-16 byte-order mark and holds a zero byte; UTF-8 when it\n"
           "                      is UTF-8 and not only ASCII or starts with a UTF-8\n"
           "                      byte-order mark; else GBK; Big5 only when asked for)\n"
           "  --output-encoding same|gbk|utf-8|utf-16|big5\n"
           "                      how the result is written (same: as INPUT was read)\n"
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
    // The input's bytes as read (bounded, refused at a zero byte), in the document's bytes
    // (a UTF-8 file converted), not yet normalised.
    Bytes input;
    TextEncoding read_as = TextEncoding::gbk;
    try {
        const std::string name = inv.input == "-" ? "standard input" : inv.input;
        Bytes raw = inv.input == "-" ? read_text_descriptor(STDIN_FILENO, name, kMemoCapacity)
                                     : read_text_bytes(inv.input, kMemoCapacity);
        DecodedText read = decode_text(std::move(raw), inv.input_encoding, name);
        read_as = read.encoding;
        input = std::move(read.text);
    } catch (const std::exception& e) {
        throw cli::CliError(2, e.what());
    }
    std::ostringstream diag;
    // The text leaves in the encoding chosen; a report (find's offsets) as it is made.
    cli::Output out(inv.output, inv.verb->report ? TextEncoding::gbk
                                                 : chosen_encoding(read_as, inv.output_encoding));
    int status = 0;
    if (inv.verb->run_text) {
        // The normalised text itself: the bytes as read when they need no change.
        const Bytes text = normalize_line_breaks(std::move(input));
        if (text.size() > kMemoCapacity) throw cli::CliError(2, CapacityError().what());
        status = inv.verb->run_text(text, inv.options, out, diag);
    } else {
        // Rows of the normalised text as spans of those bytes: nothing is copied.
        ByteLines lines = ByteLines::from_raw_text(std::move(input));
        if (lines.text_size() > kMemoCapacity) throw cli::CliError(2, CapacityError().what());
        status = inv.verb->run(lines, inv.options, out, diag);
    }
    try {
        out.finish();
    } catch (const EncodingError& e) {
        throw cli::CliError(2, e.what());
    }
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
