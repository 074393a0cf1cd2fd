#pragma once
// Text is a string of GBK bytes; nothing here knows about Unicode.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelpo {

using Bytes = std::string;
using BytesView = std::string_view;

inline constexpr BytesView kCrLf = "\r\n";

// The bytes of s before its first zero byte: what an edit control keeps of a C string.
inline BytesView cut_at_zero(BytesView s) {
    const auto z = s.find('\0');
    return z == BytesView::npos ? s : s.substr(0, z);
}

inline unsigned char byte_at(BytesView s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

}  // namespace kelpo
