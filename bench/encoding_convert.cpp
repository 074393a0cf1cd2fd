// Conversion alone, in memory: a UTF-8 file's bytes to the document's (detection included)
// and back, as the editor and kelpo-text do at load and save. Usage: encoding_convert FILE
#include <chrono>
#include <cstdio>

#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: encoding_convert FILE\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const kelpo::Bytes file = kelpo::read_file_bytes(argv[1]);
    const double mb = static_cast<double>(file.size()) / (1 << 20);
    auto t = Clock::now();
    const auto ms = [&] {
        const auto now = Clock::now();
        const double d = std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
        return d;
    };
    const kelpo::DecodedText read = kelpo::decode_text(file, kelpo::EncodingChoice::detect, argv[1]);
    const double load = ms();
    const kelpo::Bytes back = kelpo::encode_text(read.text, read.encoding);
    const double save = ms();
    std::printf("%-34s %7.2f s %8.1f MB/s  (%s, %zu document bytes)\n", "kelpo load conversion", load / 1000,
                mb / (load / 1000), std::string(kelpo::encoding_name(read.encoding)).c_str(),
                read.text.size());
    std::printf("%-34s %7.2f s %8.1f MB/s  (%s)\n", "kelpo save conversion", save / 1000, mb / (save / 1000),
                back == file ? "the same bytes" : "DIFFERENT BYTES");
    return back == file ? 0 : 1;
}
