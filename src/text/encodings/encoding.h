#pragma once
// The encodings a text file may come in, and the conversion between a file's bytes and the
// document's bytes: UTF-8 through the GB18030 codec (text/gb18030.h), UTF-16 and Big5 through
// glibc's iconv to and from UTF-8.
//
// The document always holds GB18030 bytes: GBK wherever GBK has the character, the four-byte
// form for every other one, and every byte that is no character as itself. A GBK file is
// its bytes; a UTF-8, UTF-16 or Big5 file is converted at load and converted back at save.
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

#include "text/bytes/bytes.h"

namespace kelpo {

namespace encoding_detail {
struct Converters;
}

// UTF-16 files always have their mark, which is no part of the text.
enum class TextEncoding { gbk, utf8, utf8_bom, utf16le, utf16be, big5 };

// "GBK", "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE", "Big5".
std::string_view encoding_name(TextEncoding encoding);

// How input is read: its encoding found from its bytes, or taken as given. Big5 is never
// found, only given; UTF-16 given still needs its mark, which says LE or BE.
enum class EncodingChoice { detect, gbk, utf8, utf16, big5 };

// Why a text cannot be read or written in the encoding asked for. no_converter: iconv lacks
// one (detail names it, "UTF-8 to GB18030"); wide_encoding: a UTF-32 file (detail names it);
// not_utf8: bytes that are no UTF-8; no_form: a character GB18030 has no form for (detail the
// encoding read, empty for UTF-8); escape_character: a character of U+F780-U+F7FF, which
// UTF-8 here keeps for bytes; escape_beside_bytes: such a character beside bytes that are no
// character.
// Reading (detail the encoding, line() from 1): zero_byte: a zero byte at offset code(), not
// text; no_utf16_mark: UTF-16 given, no mark; marked_zero_byte: detail given, but a UTF-16
// mark and a zero byte at offset code(); zero_character: U+0000 in UTF-16; lone_surrogate:
// the unit code() ("D800") unpaired; odd_length: half a unit at the end; not_converted: iconv
// stopped; not_big5: the bytes code() ("FF A1") are no Big5; big5_other_form: Big5 writes the
// bytes code() back as other(), so a save would change the file.
// Writing Big5 (line() from 1): big5_no_byte: the byte code() ("80") is no character;
// big5_no_character: Big5 lacks the character code() (UTF-8), other() its "U+7B80".
enum class EncodingFailure {
    other,
    no_converter,
    wide_encoding,
    not_utf8,
    no_form,
    escape_character,
    escape_beside_bytes,
    zero_byte,
    no_utf16_mark,
    marked_zero_byte,
    zero_character,
    lone_surrogate,
    odd_length,
    not_converted,
    not_big5,
    big5_other_form,
    big5_no_byte,
    big5_no_character
};

// A text that cannot be read or written in the encoding asked for. what() says it in English;
// the fields let a front end say it in its own words.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    EncodingError(EncodingFailure failure, std::string name, std::string detail, const std::string& what)
        : std::runtime_error(what),
          m_failure(failure),
          m_name(std::move(name)),
          m_detail(std::move(detail)) {}

    EncodingFailure failure() const { return m_failure; }
    // The file or stream read; empty for a write.
    const std::string& name() const { return m_name; }
    const std::string& detail() const { return m_detail; }
    // The line (from 1) at fault; 0 when none is named.
    std::size_t line() const { return m_line; }
    const std::string& code() const { return m_code; }
    const std::string& other() const { return m_other; }

    EncodingError& at(std::size_t line, std::string code = {}, std::string other = {}) {
        m_line = line;
        m_code = std::move(code);
        m_other = std::move(other);
        return *this;
    }

private:
    EncodingFailure m_failure = EncodingFailure::other;
    std::string m_name;
    std::string m_detail;
    std::size_t m_line = 0;
    std::string m_code;
    std::string m_other;
};

inline constexpr BytesView kUtf8Bom = "\xEF\xBB\xBF";

// Length of the well-formed UTF-8 character at the start of s (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
std::size_t utf8_char_length(BytesView s);

// Throws EncodingError naming the encoding when head starts with a UTF-32 byte-order mark;
// name is the file in the message.
void refuse_wide_encoding(BytesView head, const std::string& name);

// Whether bytes start with a UTF-16 mark (FF FE or FE FF, but not the UTF-32 mark FF FE 00 00).
// A loader keeps such a file's zero bytes and line breaks as they are for decode_text.
bool starts_with_utf16_mark(BytesView bytes);

// The encoding a file's bytes are read in: after a UTF-16 mark, when they hold a zero byte or
// are the mark alone, UTF-16; after a UTF-8 byte-order mark, or without one when they hold a byte of 0x80 or
// more, valid UTF-8 is UTF-8; anything else is GBK (so a GBK text that starts FF FE is GBK).
// No statistics: a byte that is no UTF-8 decides.
TextEncoding detect_encoding(BytesView bytes);

struct DecodedText {
    Bytes text;  // the document's bytes
    TextEncoding encoding;
};

// A file's bytes (line breaks already normalised, unless they start with a UTF-16 mark) as
// the document holds them, line breaks normalised, with the encoding a save writes back.
// UTF-32 is refused with EncodingError. detect reads as detect_encoding says, except that a
// text holding a character GB18030 lacks is GBK, and a UTF-16 text that is no UTF-16 (an odd
// length, an unpaired surrogate) or holds U+0000 is refused as a file with a zero byte; utf8,
// utf16 and big5 throw EncodingError naming the encoding and the line for a text that is not
// in it (or, for UTF-16, has no mark); gbk takes the bytes as they are. A zero byte is refused
// in every encoding. The byte-order mark is not part of the text.
DecodedText decode_text(Bytes bytes, EncodingChoice choice, const std::string& name);

// The encoding a text read in `current` is written in when choice asks: detect keeps it, gbk
// is GBK, utf8 is UTF-8 with the byte-order mark when current had one, utf16 keeps the byte
// order current had (LE for any other), big5 is Big5.
TextEncoding chosen_encoding(TextEncoding current, EncodingChoice choice);

// The document's bytes as a file in encoding: GBK as they are; UTF-8 converted, after the
// mark for utf8_bom; UTF-16 converted after its mark, a byte that is no character as U+F700 +
// byte as in UTF-8; Big5 converted, EncodingError naming the first line that holds a
// character Big5 lacks (a byte that is no character among them). decode_text(encode_text(t, e)) gives t back
// (in e, except that a UTF-8 text starting with U+FEFF is written after a mark, which reading drops, so reads
// back as utf8_bom). Throws EncodingError when no UTF-8 text reads back as these bytes (the text holds one of
// U+F780-U+F7FF beside a byte that is no character).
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

    // The UTF-8 of a chunk in UTF-16 or Big5.
    void put_wide(BytesView utf8, Bytes& out);

    TextEncoding m_encoding;
    std::unique_ptr<encoding_detail::Converters> m_converters;
    // Line breaks of the text converted so far, and of its UTF-8 handed to iconv: Big5's
    // refusal names the line.
    std::size_t m_lines = 0;
    std::size_t m_wide_lines = 0;
    bool m_started = false;
    std::size_t m_taken = 0;  // bytes of the text converted so far
    Bytes m_pending;          // at most three bytes of a character cut at a chunk's end
};

}  // namespace kelpo
