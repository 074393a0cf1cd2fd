#pragma once
// The encodings a text file may come in, and the conversion between a file's bytes and the
// document's bytes (glibc's iconv, UTF-8 <-> GB18030).
//
// The document always holds GB18030 bytes: GBK wherever GBK has the character, the four-byte
// form for every other one, and every byte that is no character as itself. A GBK file is
// its bytes; a UTF-8 file is converted at load and converted back at save.
//
// UTF-8 has no form for a byte that is no character (a scrambled or transposed text holds
// such bytes), so written as UTF-8 such a byte b (0x80 or more) becomes the character
// U+F700 + b, the escape the editor draws as a box. Read back, these characters are taken
// as their bytes when every one of them stands for a byte that is no character where it
// lands, and as characters otherwise; either way the UTF-8 text comes back unchanged.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "text/bytes.h"

namespace kelpo {

namespace encoding_detail {
struct Converters;
}

enum class TextEncoding { gbk, utf8, utf8_bom };

// "GBK", "UTF-8", "UTF-8 BOM".
std::string_view encoding_name(TextEncoding encoding);

// How input is read: its encoding found from its bytes, or taken as given.
enum class EncodingChoice { detect, gbk, utf8 };

// Why a text cannot be read or written in the encoding asked for. no_converter: iconv lacks
// one (detail names it, "UTF-8 to GB18030"); wide_encoding: a UTF-16 or UTF-32 file (detail
// names it); not_utf8: bytes that are no UTF-8; no_form: a character GB18030 has no form for;
// escape_character: a character of U+F780-U+F7FF, which UTF-8 here keeps for bytes;
// escape_beside_bytes: such a character beside bytes that are no character.
enum class EncodingFailure {
    other, no_converter, wide_encoding, not_utf8, no_form, escape_character, escape_beside_bytes
};

// A text that cannot be read or written in the encoding asked for. what() says it in English;
// the fields let a front end say it in its own words.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    EncodingError(EncodingFailure failure, std::string name, std::string detail,
                  const std::string& what)
        : std::runtime_error(what), m_failure(failure), m_name(std::move(name)),
          m_detail(std::move(detail)) {}

    EncodingFailure failure() const { return m_failure; }
    // The file or stream read; empty for a write.
    const std::string& name() const { return m_name; }
    const std::string& detail() const { return m_detail; }

private:
    EncodingFailure m_failure = EncodingFailure::other;
    std::string m_name;
    std::string m_detail;
};

inline constexpr BytesView kUtf8Bom = "\xEF\xBB\xBF";

// Length of the well-formed UTF-8 character at the start of s (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
std::size_t utf8_char_length(BytesView s);

// Throws EncodingError naming the encoding when head starts with a UTF-16 or UTF-32
// byte-order mark; name is the file in the message.
void refuse_wide_encoding(BytesView head, const std::string& name);

// The encoding a file's bytes are read in: after a UTF-8 byte-order mark, or without one
// when they hold a byte of 0x80 or more, valid UTF-8 is UTF-8; anything else is GBK. No
// statistics: a byte that is no UTF-8 decides.
TextEncoding detect_encoding(BytesView bytes);

struct DecodedText {
    Bytes text;  // the document's bytes
    TextEncoding encoding;
};

// A file's bytes (line breaks already normalised) as the document holds them, with the
// encoding a save writes back. UTF-16 and UTF-32 are refused with EncodingError. detect
// reads UTF-8 as detect_encoding says, except that a text holding a character GB18030 lacks
// is GBK; utf8 throws EncodingError for a text that is no UTF-8 or cannot be converted;
// gbk takes the bytes as they are. The byte-order mark is not part of the text.
DecodedText decode_text(Bytes bytes, EncodingChoice choice, const std::string& name);

// The encoding a text read in `current` is written in when choice asks: detect keeps it, gbk
// is GBK, utf8 is UTF-8 with the byte-order mark when current had one.
TextEncoding chosen_encoding(TextEncoding current, EncodingChoice choice);

// The document's bytes as a file in encoding: GBK as they are; UTF-8 converted, after the
// mark for utf8_bom. decode_text(encode_text(t, e)) gives t back (in e, except that a UTF-8
// text starting with U+FEFF is written after a mark, which reading drops, so reads back as
// utf8_bom). Throws EncodingError
// when no UTF-8 text reads back as these bytes (the text holds one of U+F780-U+F7FF beside
// a byte that is no character).
Bytes encode_text(BytesView text, TextEncoding encoding);

// encode_text for a text handed over in chunks, cut anywhere: a character cut at a chunk's
// end waits for the next. Stricter than encode_text: a character U+F780-U+F7FF in the text
// throws EncodingError as soon as it is met.
class TextEncoder {
public:
    explicit TextEncoder(TextEncoding encoding);
    ~TextEncoder();
    TextEncoder(const TextEncoder&) = delete;
    TextEncoder& operator=(const TextEncoder&) = delete;

    // Appends the file's bytes for chunk to out.
    void put(BytesView chunk, Bytes& out);
    // The text has ended: whatever waits is written.
    void finish(Bytes& out);

private:
    // Converts the whole units at the start of text (all of it when final); returns how
    // many bytes were taken.
    std::size_t convert(BytesView text, bool final, Bytes& out);

    TextEncoding m_encoding;
    std::unique_ptr<encoding_detail::Converters> m_converters;
    bool m_started = false;
    std::size_t m_taken = 0;  // bytes of the text converted so far
    Bytes m_pending;  // at most three bytes of a character cut at a chunk's end
};

}  // namespace kelpo
