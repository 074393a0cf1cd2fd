// Conversion between a file's bytes and the document's: any input read as a file comes back
// unchanged when written in the encoding it was read in, and any document bytes written as
// UTF-8 read back as those bytes (or are refused); the chunked encoder agrees with the whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "text/encoding.h"

using namespace kelpo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(reinterpret_cast<const char*>(data), size);
    try {
        const DecodedText read = decode_text(input, EncodingChoice::detect, "fuzz");
        if (encode_text(read.text, read.encoding) != input) std::abort();
    } catch (const EncodingError&) {
        // UTF-16 and UTF-32 are refused; nothing else may be.
        if (!(input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF") ||
              input.starts_with(BytesView("\0\0\xFE\xFF", 4))))
            std::abort();
    }
    Bytes whole;
    try {
        whole = encode_text(input, TextEncoding::utf8);
    } catch (const EncodingError&) {
        return 0;
    }
    if (decode_text(whole, EncodingChoice::utf8, "fuzz").text != input) std::abort();
    try {
        TextEncoder encoder(TextEncoding::utf8);
        Bytes chunked;
        const std::size_t cut = size ? data[0] % (size + 1) : 0;
        encoder.put(BytesView(input).substr(0, cut), chunked);
        encoder.put(BytesView(input).substr(cut), chunked);
        encoder.finish(chunked);
        if (chunked != whole) std::abort();
    } catch (const EncodingError&) {
        // stricter than the whole: a character of the escape range
    }
    return 0;
}
