#include <gtest/gtest.h>

#include "text/line_breaks.h"

namespace kelpo {
namespace {

using namespace std::string_literals;

TEST(NormalizeLineBreaks, Table) {
    struct Case {
        Bytes in, out;
    } cases[] = {
        {"", ""},
        {"a\r\nb", "a\r\nb"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        // A lead byte takes its trail unexamined, even a trail that looks like a break
        // character elsewhere ('\\' 0x5C, '|' 0x7C) ...
        {"\xD6\xD0\n", "\xD6\xD0\r\n"},
        {"\x81\x5C\n", "\x81\x5C\r\n"},
        // ... but never a CR or LF: a row ending in a high byte keeps its break.
        {"a\xD6\nb", "a\xD6\r\nb"},
        {"a\xD6\rb", "a\xD6\r\nb"},
        {"a\xD6\r\nb", "a\xD6\r\nb"},
        {"\xFE", "\xFE"},
        {"\xFE\xFE\n", "\xFE\xFE\r\n"},
        {"\x80\n", "\x80\r\n"},  // 0x80 is not a lead byte
        {"\xFF\n", "\xFF\r\n"},
        // An LF right before CR LF stays in its row (a scrambled row's length marker);
        // only that exact pattern keeps it.
        {"ab\n\r\ncd", "ab\n\r\ncd"},
        {"\n\r\n", "\n\r\n"},
        {"a\r\n\n\r\n", "a\r\n\n\r\n"},
        {"\n\n\r\n", "\r\n\n\r\n"},
        {"a\n\r", "a\r\n\r\n"},
        {"a\n\rb", "a\r\n\r\nb"},
        {"a\r\r\n", "a\r\n\r\n"},
        {"\xD6\n\r\n", "\xD6\n\r\n"},  // a high byte before the marker stands alone
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_line_breaks(c.in), c.out) << c.in;
}

TEST(NormalizeLineBreaks, LeavesANormalTextAsItIs) {
    Bytes big(1 << 20, 'x');
    for (std::size_t i = 100; i < big.size(); i += 100) big.replace(i, 2, "\r\n");
    const void* data = big.data();
    Bytes out = normalize_line_breaks(std::move(big));
    EXPECT_EQ(out.data(), data);
}

TEST(FindZeroByte, GivesTheFirstOffset) {
    EXPECT_FALSE(find_zero_byte("abc").has_value());
    EXPECT_EQ(find_zero_byte("ab\0c\0"s), 2u);
}

}  // namespace
}  // namespace kelpo
