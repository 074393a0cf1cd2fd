// kelpo-text: the editor's text commands on files, for scripts and batch work.

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <streambuf>

#include "cli/options.h"
#include "cli/stream_verbs.h"
#include "cli/terminal_text.h"
#include "text/bytes/line_breaks.h"
#include "text/encodings/encoding.h"
#include "text/files/file_descriptor.h"
#include "text/files/text_file.h"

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
           "nothing; 2 usage error or unreadable input (nothing written to -o FILE).\n";
}

// One command's usage, for kelpo-text COMMAND --help.
void print_verb_help(std::ostream& out, const kelpo::cli::Verb& v) {
    out << "Usage: kelpo-text " << v.name;
    if (*v.synopsis) out << " " << v.synopsis;
    out << " [-o FILE] [INPUT]\n  " << v.summary
        << "\n\nINPUT is a file, or standard input when it is absent or \"-\"; the result goes\n"
           "to standard output, or replaces FILE whole with -o/--output FILE.\n";
}

// The verb over the whole input, read into memory first: raw, when given, holds its bytes
// as read.
int run_whole(const kelpo::cli::Invocation& inv, std::optional<kelpo::Bytes> raw) {
    using namespace kelpo;
    // The input's bytes as read (bounded, refused at a zero byte), in the document's bytes
    // (a UTF-8 file converted), not yet normalised.
    Bytes input;
    TextEncoding read_as = TextEncoding::gbk;
    try {
        const std::string name = inv.input == "-" ? "standard input" : inv.input;
        if (!raw)
            raw = inv.input == "-" ? read_text_descriptor(STDIN_FILENO, name, kMemoCapacity)
                                   : read_text_bytes(inv.input, kMemoCapacity);
        DecodedText read = decode_text(std::move(*raw), inv.input_encoding, name);
        read_as = read.encoding;
        input = std::move(read.text);
    } catch (const std::exception& e) {
        throw cli::CliError(2, cli::error_text(e));
    }
    std::ostringstream diag;
    // The text leaves in the encoding chosen; a report (find's offsets) as it is made.
    cli::Output out(inv.output,
                    inv.verb->report ? TextEncoding::gbk : chosen_encoding(read_as, inv.output_encoding));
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
        throw cli::CliError(2, cli::error_text(e));
    }
    std::cerr << diag.str();
    return status;
}

// Standard error written a block at a time: a streamed run may list a row number for every row.
class ErrorBuffer final : public std::streambuf {
public:
    ErrorBuffer() { setp(m_buf, m_buf + sizeof m_buf); }
    ~ErrorBuffer() override { sync(); }
    // What is not written yet is dropped.
    void discard() { setp(m_buf, m_buf + sizeof m_buf); }
    int sync() override {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        if (n) kelpo::file_detail::write_all(STDERR_FILENO, kelpo::BytesView(pbase(), n));
        setp(m_buf, m_buf + sizeof m_buf);
        return 0;
    }

protected:
    int overflow(int c) override {
        sync();
        if (c != traits_type::eof()) sputc(static_cast<char>(c));
        return 0;
    }

private:
    char m_buf[1 << 16];
};

// Whether the output (standard output when none) is the file input reads (standard input
// for "-"), links followed: written while it is read, it would be read back.
bool same_file(const std::string& input, const std::optional<std::string>& output) {
    struct stat in {
    }, out{};
    const bool read = input != "-" ? ::stat(input.c_str(), &in) == 0 : ::fstat(STDIN_FILENO, &in) == 0;
    const bool written = output ? ::stat(output->c_str(), &out) == 0 : ::fstat(STDOUT_FILENO, &out) == 0;
    return read && written && S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

bool is_regular_file(const std::string& input) {
    struct stat st {};
    return input != "-" ? ::stat(input.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                        : ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
}

// The verb run as the input is read, in constant memory. Errors met on the way (a zero byte,
// the capacity, a text the output encoding cannot hold) end it with status 2, leaving an
// output file as it was.
int run_streamed(const kelpo::cli::Invocation& inv, kelpo::cli::StreamRun stream) {
    using namespace kelpo;
    std::optional<cli::StreamInput> in;
    try {
        in.emplace(inv.input, inv.input_encoding);
    } catch (const std::exception& e) {
        throw cli::CliError(2, cli::error_text(e));
    }
    if (in->whole()) return run_whole(inv, std::move(*in->whole()));
    {
        cli::Output out(
            inv.output,
            inv.verb->report ? TextEncoding::gbk : chosen_encoding(in->encoding(), inv.output_encoding),
            true);
        ErrorBuffer errors;
        std::ostream diag(&errors);
        try {
            const int status = stream(*in, inv.options, out, diag);
            out.finish();
            return status;
        } catch (const EncodingError&) {
            // The converter a megabyte at a time refuses a character U+F780-U+F7FF that UTF-8
            // may still hold when no byte beside it is written as such an escape: the whole
            // text decides, as long as nothing has been shown and the input can be read again.
            if (out.shown() || !in->again()) throw;
            errors.discard();
        }
    }
    return run_whole(inv, std::nullopt);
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
    // A verb that works row by row streams, unless it must read twice what cannot be, or
    // writes the very file it reads: one with several names is written in place.
    const cli::StreamRun stream = cli::stream_run(inv.verb->name, inv.options);
    if (stream && (!cli::stream_reads_twice(inv.verb->name, inv.options) || is_regular_file(inv.input)) &&
        !same_file(inv.input, inv.output))
        return run_streamed(inv, stream);
    return run_whole(inv, std::nullopt);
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
        std::cerr << "kelpo-text: " << kelpo::cli::error_text(e) << "\n";
        return 2;
    }
}
