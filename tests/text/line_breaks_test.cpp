#include <gtest/gtest.h>

#include "text/bytes/line_breaks.h"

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

// Against a search of every CR LF, on texts that put breaks at every place of a block of
// sixteen bytes, across its edges, and among lone CRs and LFs.
TEST(CrlfRowStarts, AreWhereEveryCrLfEnds) {
    const auto naive = [](BytesView t) {
        std::vector<std::uint32_t> starts{0};
        for (std::size_t at = t.find("\r\n"); at != BytesView::npos; at = t.find("\r\n", at + 1))
            starts.push_back(static_cast<std::uint32_t>(at + 2));
        return starts;
    };
    EXPECT_EQ(crlf_row_starts(""), std::vector<std::uint32_t>{0});
    EXPECT_EQ(crlf_row_starts("\r\n"), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(crlf_row_starts("\n\r\r\n\n"), (std::vector<std::uint32_t>{0, 4}));
    for (std::size_t at = 0; at < 40; ++at) {
        Bytes t(48, 'a');
        t.replace(at, 2, "\r\n");
        t[(at + 7) % 48] = '\n';  // a lone LF, or one after a CR
        t[(at + 23) % 48] = '\r';
        EXPECT_EQ(crlf_row_starts(t), naive(t)) << at;
        EXPECT_EQ(crlf_count(t), naive(t).size() - 1) << at;
    }
}

TEST(FindZeroByte, GivesTheFirstOffset) {
    EXPECT_FALSE(find_zero_byte("abc").has_value());
    EXPECT_EQ(find_zero_byte("ab\0c\0"s), 2u);
}

}  // namespace
}  // namespace kelpo

#include <random>

#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

// Texts over the bytes that matter to breaks, with runs long enough to cross the scanner's
// 16-byte blocks.
Bytes random_break_text(std::mt19937& rng, std::size_t size) {
    static const char kBytes[] = {'a', ' ', '\r', '\n', '\xD6', '\xD0'};
    Bytes t;
    while (t.size() < size) {
        if (rng() % 4 == 0) t.append(rng() % 40, 'x');
        t += kBytes[rng() % sizeof kBytes];
    }
    return t;
}

// The rows taken as spans of the bytes as read are the rows of the normalised text, and
// the text shows as a view of those bytes exactly when normalising changed nothing.
TEST(RawTextRows, AreTheRowsOfTheNormalisedText) {
    std::vector<Bytes> texts = {"",
                                "a",
                                "\r",
                                "\n",
                                "\r\n",
                                "a\nb\rc\r\nd",
                                "\n\r\n",
                                "\n\n\r\n",
                                "a\r\r\n",
                                "ab\n\r\ncd\n",
                                Bytes(100, 'x') + "\n"};
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) texts.push_back(random_break_text(rng, rng() % 200));
    for (const Bytes& raw : texts) {
        SCOPED_TRACE(::testing::PrintToString(raw));
        const Bytes normal = normalize_line_breaks(raw);
        const ByteLines expected(normal);
        const ByteLines rows = ByteLines::from_raw_text(Bytes(raw));
        ASSERT_EQ(rows.rows(), expected.rows());
        for (RowIndex r = 0; r < rows.rows(); ++r) EXPECT_EQ(rows.row(r), expected.row(r));
        EXPECT_EQ(rows.text(), normal);
        EXPECT_EQ(rows.text_size(), normal.size());
        EXPECT_EQ(rows.text_view().has_value(), normal == raw);
        if (rows.text_view()) {
            EXPECT_EQ(rows.text_view()->data(), rows.buffer().data());
        }
    }
}

TEST(RawTextRows, EndAtTheFirstZeroByte) {
    using namespace std::string_literals;
    const ByteLines rows = ByteLines::from_raw_text("a\nb\0c\r\n"s);
    EXPECT_EQ(rows.text(), "a\r\nb");
}

// Grown in place (room reserved) or into a new buffer, the result is the same: the rows of the
// bytes as read, every break CR LF.
TEST(NormalizeLineBreaks, InPlaceAndCopiedAgree) {
    std::vector<Bytes> texts = {"\n",
                                "\r",
                                "a\n\r\n\n",
                                "\n\r\n\n\r",
                                Bytes(40, '\n'),
                                Bytes(40, '\r'),
                                Bytes(33, 'x') + "\n\r\n" + Bytes(17, 'y') + "\r\r\n\n"};
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) texts.push_back(random_break_text(rng, rng() % 300));
    for (const Bytes& raw : texts) {
        SCOPED_TRACE(::testing::PrintToString(raw));
        const Bytes expected = ByteLines::from_raw_text(Bytes(raw)).text();
        Bytes roomy = raw;
        roomy.reserve(2 * raw.size() + 16);
        const void* data = roomy.data();
        const Bytes grown = normalize_line_breaks(std::move(roomy));
        EXPECT_EQ(grown, expected);
        EXPECT_EQ(grown.data(), data);
        Bytes tight = raw;
        tight.shrink_to_fit();
        EXPECT_EQ(normalize_line_breaks(std::move(tight)), expected);
    }
}

TEST(FindEither, FindsTheFirstOfTwoBytesAtEveryOffset) {
    for (std::size_t size : {0, 1, 15, 16, 17, 33, 100}) {
        for (std::size_t at = 0; at <= size; ++at) {
            Bytes t(size, 'x');
            if (at < size) t[at] = '\t';
            if (at + 3 < size) t[at + 3] = ' ';
            for (std::size_t from = 0; from <= at; from += 5)
                EXPECT_EQ(find_either(t, from, ' ', '\t'), at) << size << " " << at << " " << from;
        }
    }
}

}  // namespace
}  // namespace kelpo
