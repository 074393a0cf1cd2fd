#pragma once
// UTF-16 and Big5 to and from UTF-8 through glibc's iconv, for encoding.cpp: a text that does
// not convert says at which line and why.

#include <cstddef>
#include <optional>
#include <string>

#include "text/bytes/bytes.h"
#include "text/encodings/encoding.h"

namespace kelpo::iconv_text {

// One iconv descriptor, reset before every conversion.
class Iconv {
public:
    // Throws EncodingError when the system has no such converter.
    Iconv(const char* to, const char* from);
    ~Iconv();
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Appends the conversion of in to out as far as it goes; returns the bytes of in taken,
    // in.size() unless a sequence there is invalid, incomplete or has no form in the target.
    std::size_t append(BytesView in, Bytes& out);

private:
    void* m_cd;
};

// Why a text is not in its encoding: the line (from 1), what is wrong there, and the bytes or
// unit met (code) with what Big5 writes instead (other), as EncodingError holds them.
struct Fault {
    std::size_t line;
    EncodingFailure failure;
    std::string code;
    std::string other;
};

// The UTF-8 of a UTF-16 text after its mark (line breaks as they are), or the first fault: an
// odd length, an unpaired surrogate, a zero character.
std::optional<Fault> utf16_to_utf8(BytesView units, bool little_endian, Bytes& utf8);

// The UTF-8 of a Big5 text (line breaks normalised), or the first fault: bytes that are no
// Big5, or a character Big5 writes otherwise, so that a save would change the file.
std::optional<Fault> big5_to_utf8(BytesView big5, Bytes& utf8);

// The 1-based line of byte offset at in a text whose lines end in LF.
std::size_t line_of(BytesView text, std::size_t at);

}  // namespace kelpo::iconv_text
