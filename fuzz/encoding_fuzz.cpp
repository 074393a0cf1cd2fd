// Conversion between a file's bytes and the document's: any input read as a file comes back
// unchanged when written in the encoding it was read in, and any document bytes written as
// UTF-8 read back as those bytes (or are refused); the chunked encoder agrees with the whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "text/encodings/encoding.h"

using namespace kelpo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(reinterpret_cast<const char*>(data), size);
    const bool marked = starts_with_utf16_mark(input);
    try {
        const DecodedText read = decode_text(input, EncodingChoice::detect, "fuzz");
        const Bytes file = encode_text(read.text, read.encoding);
        // After a UTF-16 mark the line breaks are normalised on reading: written once, the
        // file stays.
        if (!marked && file != input) std::abort();
        if (marked && decode_text(file, EncodingChoice::detect, "fuzz").text != read.text) std::abort();
    } catch (const EncodingError&) {
        // UTF-16 look-alikes with a zero byte and UTF-32 are refused; nothing else may be.
        if (!(marked || input.starts_with(BytesView("\xFF\xFE\0\0", 4)) ||
              input.starts_with(BytesView("\0\0\xFE\xFF", 4))))
            std::abort();
    }
    // Given, Big5 reads back byte for byte or is refused; so is UTF-16, after its normalising.
    for (const EncodingChoice choice : {EncodingChoice::big5, EncodingChoice::utf16}) {
        try {
            const DecodedText read = decode_text(input, choice, "fuzz");
            const Bytes file = encode_text(read.text, read.encoding);
            if (choice == EncodingChoice::big5 && !marked && file != input) std::abort();
            if (decode_text(file, choice, "fuzz").text != read.text) std::abort();
        } catch (const EncodingError&) {
        }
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
