// Character boundaries: GBK pairs and four-byte forms read from the start of the row, CR LF as
// one character.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "document/document.h"
#include "naive_document.h"

namespace kelpo {
namespace {

struct CharCase {
    const char* name;
    Bytes text;
    std::vector<std::size_t> boundaries;
};

void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

void expect_boundaries(const Document& d, const std::vector<std::size_t>& boundaries) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i <= d.size(); i = d.next_char(i)) {
        found.push_back(i);
        if (i == d.size()) break;
    }
    EXPECT_EQ(found, boundaries);
    for (std::size_t k = 0; k + 1 < boundaries.size(); ++k)
        for (std::size_t i = boundaries[k]; i < boundaries[k + 1]; ++i) {
            EXPECT_EQ(d.char_start(i), boundaries[k]) << "offset " << i;
            EXPECT_EQ(d.next_char(i), boundaries[k + 1]) << "offset " << i;
            EXPECT_EQ(d.prev_char(i + 1), boundaries[k]) << "offset " << i + 1;
        }
    EXPECT_EQ(d.prev_char(0), 0u);
    EXPECT_EQ(d.char_start(d.size()), d.size());
    EXPECT_EQ(d.next_char(d.size()), d.size());
}

class CharTable : public ::testing::TestWithParam<CharCase> {};

TEST_P(CharTable, BoundariesInOnePiece) {
    Document d;
    d.load(Bytes(GetParam().text));
    expect_boundaries(d, GetParam().boundaries);
}

TEST_P(CharTable, BoundariesWhenTheTextIsCutInTwoPiecesAnywhere) {
    const Bytes& t = GetParam().text;
    for (std::size_t cut = 0; cut <= t.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        Document d;
        d.load(t.substr(cut));
        d.replace({0, 0}, t.substr(0, cut));
        expect_boundaries(d, GetParam().boundaries);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gbk, CharTable,
    ::testing::Values(
        CharCase{"Empty", "", {0}}, CharCase{"Ascii", "ab", {0, 1, 2}}, CharCase{"Pair", "\xB0\xA1", {0, 2}},
        CharCase{"LeadWithAsciiTrail", "\x81\x40z", {0, 2, 3}}, CharCase{"LeadWith7E", "\xFE\x7E", {0, 2}},
        CharCase{"LeadWith7FStandsAlone", "\xB0\x7F", {0, 1, 2}}, CharCase{"LeadWith80", "\xB0\x80", {0, 2}},
        CharCase{"LeadWithFFStandsAlone", "\xB0\xFF", {0, 1, 2}},
        CharCase{"FFIsNoLead", "\xFF\x40", {0, 1, 2}}, CharCase{"LoneTrail80", "\x80\xB0", {0, 1, 2}},
        CharCase{"LeadAtTheEnd", "a\xB0", {0, 1, 2}}, CharCase{"OddLeadRun", "\xB0\xB0\xB0", {0, 2, 3}},
        CharCase{"OddLeadRunThenTrail", "\xB0\xB0\xB0\x40", {0, 2, 4}},
        CharCase{"EvenLeadRunThenTrail", "\xB0\xB0\x40", {0, 2, 3}},
        CharCase{"RunAfterAscii", "a\xB0\xB0\xB0", {0, 1, 3, 4}},
        CharCase{"CrLfIsOneCharacter", "a\r\nb", {0, 1, 3, 4}},
        CharCase{"LeadBeforeCrLf", "\xB0\r\n\xA1", {0, 1, 3, 4}},
        CharCase{"LeadBeforeLoneLf", "\xB0\n", {0, 1, 2}}, CharCase{"LoneCrAndLf", "\n\r", {0, 1, 2}},
        CharCase{"CrCrLf", "\r\r\n", {0, 1, 3}},
        CharCase{"TrailAfterRowStart", "\xB0\r\n\x40", {0, 1, 3, 4}}),
    [](const auto& test) { return std::string(test.param.name); });

// 94 39 FC 36 is U+1F600, 95 32 82 36 U+20000; a form past the ranges GB18030 assigns is no
// character, and a lead and a digit without their second half are two.
#define EMOJI "\x94\x39\xFC\x36"
INSTANTIATE_TEST_SUITE_P(
    FourByte, CharTable,
    ::testing::Values(
        CharCase{"Emoji", EMOJI, {0, 4}}, CharCase{"EmojiBetweenAscii", "a" EMOJI "b", {0, 1, 5, 6}},
        CharCase{"ExtensionB", "\x95\x32\x82\x36", {0, 4}},
        CharCase{"FirstBmpForm", "\x81\x30\x81\x30", {0, 4}},
        CharCase{"LastBmpForm", "\x84\x31\xA4\x39", {0, 4}},
        CharCase{"PastTheBmpFormsIsNone", "\x84\x31\xA5\x30", {0, 1, 2, 3, 4}},
        CharCase{"JustBeforeTheSupplementaryFormsIsNone", "\x8F\x39\xFE\x39", {0, 1, 2, 3, 4}},
        CharCase{"LastSupplementaryForm", "\xE3\x32\x9A\x35", {0, 4}},
        CharCase{"PastU10FFFFIsNone", "\xE3\x32\x9A\x36", {0, 1, 2, 3, 4}},
        CharCase{"HalfAForm", "\x95\x33z", {0, 1, 2, 3}},
        CharCase{"HalfAFormAtTheEnd", "a\x95\x33", {0, 1, 2, 3}},
        CharCase{"ThreeBytesOfAForm", "\x95\x32\x82", {0, 1, 2, 3}},
        CharCase{"LeadThenDigits",
                 "\xB0"
                 "2024",
                 {0, 1, 2, 3, 4, 5}},
        CharCase{"FormsBackToBack", EMOJI EMOJI, {0, 4, 8}},
        CharCase{"LeadPairsWithTheFormsLead", "\xB0" EMOJI, {0, 2, 3, 4, 5}},
        CharCase{"EvenLeadRunThenForm", "\xB0\xA1" EMOJI, {0, 2, 6}},
        CharCase{"OddLeadRunThenForm", "\xB0\xB0\xB0" EMOJI, {0, 2, 4, 5, 6, 7}},
        // The first lead pairs off: FC 36 94 39 is no character, so the second form comes whole.
        CharCase{"ChainShiftedByALead", "\x94" EMOJI EMOJI, {0, 2, 3, 4, 5, 9}},
        CharCase{"DigitThenChain", "5" EMOJI EMOJI, {0, 1, 5, 9}},
        CharCase{"FormBeforeCrLf", EMOJI "\r\n", {0, 4, 6}},
        CharCase{"FormCutByCrLf", "\x94\x39\r\n\xFC\x36", {0, 1, 2, 4, 5, 6}}),
    [](const auto& test) { return std::string(test.param.name); });

// A long row of lead bytes: parity from the last byte that is no lead byte decides every
// boundary, so the checkpoints must stay right across edits inside the row.
void expect_sampled_boundaries(const Document& d, BytesView t) {
    const auto b = testing::naive_boundaries(t);
    std::size_t last = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (b[i]) last = i;
        if (i % 499 == 0 || (i % 50000) < 4 || (i % 50000) > 49996) {
            ASSERT_EQ(d.char_start(i), last) << i;
        }
    }
}

TEST(DocumentChars, LongLeadRowAcrossEdits) {
    Bytes row(300000, '\xC4');
    Document d;
    d.load(Bytes(row));
    EXPECT_EQ(d.char_start(150001), 150000u);
    EXPECT_EQ(d.char_start(150002), 150002u);
    struct Step {
        ByteRange range;
        const char* bytes;
    };
    const Step steps[] = {
        {{1000, 1000}, "a"},         // a resync point: later boundaries move to odd offsets
        {{200000, 200000}, "\xC4"},  // one lead more inside the run
        {{1000, 1001}, ""},          // the resync point gone again
        {{100000, 100000}, "\x40"},  // a trail byte that is no lead
        {{250000, 250003}, "\r\n"},  // the row broken in two
        {{0, 0}, "\xC4"},            // the run grows at its start
    };
    for (const Step& s : steps) {
        d.replace(s.range, s.bytes);
        row.replace(s.range.start, s.range.size(), s.bytes);
        ASSERT_NO_FATAL_FAILURE(expect_sampled_boundaries(d, row));
    }
    EXPECT_EQ(d.char_start(150001), 150000u);
    while (d.undo()) {
    }
    ASSERT_NO_FATAL_FAILURE(expect_sampled_boundaries(d, Bytes(300000, '\xC4')));
    while (d.redo()) {
    }
    ASSERT_NO_FATAL_FAILURE(expect_sampled_boundaries(d, row));
}

// Every boundary near the places that matter and every 97th elsewhere, queried from the end
// backwards so the first query scans far.
void expect_boundaries_near(const Document& d, BytesView t, const std::vector<std::size_t>& places) {
    const auto b = testing::naive_boundaries(t);
    const std::size_t n = t.size();
    std::vector<std::size_t> starts(n + 1), nexts(n + 1, n);
    for (std::size_t i = 0, last = 0; i <= n; ++i) starts[i] = last = b[i] ? i : last;
    for (std::size_t i = n, next = n; i-- > 0;) {
        nexts[i] = next;
        if (b[i]) next = i;
    }
    for (std::size_t i = n + 1; i-- > 0;) {
        const bool near = std::any_of(places.begin(), places.end(),
                                      [&](std::size_t p) { return i + 12 >= p && i <= p + 12; });
        if (near || i % 97 == 0 || i % 4096 < 6 || i % 4096 > 4090) {
            ASSERT_EQ(d.char_start(i), starts[i]) << i;
            ASSERT_EQ(d.next_char(i), nexts[i]) << i;
        }
    }
}

// A long row of emoji has no byte to restart at: boundaries come from scanning forward, and the
// marks that scan leaves must stay right across edits that shift the forms' phase and back.
TEST(DocumentChars, LongRowOfFourByteFormsAcrossEdits) {
    Bytes row = "a";
    for (int k = 0; k < 40000; ++k) row += EMOJI;
    Document d;
    d.load(Bytes(row));
    ASSERT_NO_FATAL_FAILURE(expect_boundaries_near(d, row, {}));
    struct Step {
        ByteRange range;
        const char* bytes;
    };
    const Step steps[] = {
        {{80001, 80001}, "\x94"},      // a lead: every form after it is read shifted
        {{120001, 120001}, "7"},       // a digit alone: the forms after it are whole again
        {{80001, 80002}, ""},          // the lead gone again
        {{40003, 40003}, "\x94\x39"},  // half a form inside one
        {{150000, 150001}, "\r"},      // a lone CR: a restart point
        {{0, 1}, ""},                  // the row starts with a form
    };
    std::vector<std::size_t> places;
    for (const Step& s : steps) {
        d.replace(s.range, s.bytes);
        row.replace(s.range.start, s.range.size(), s.bytes);
        places.push_back(s.range.start);
        ASSERT_NO_FATAL_FAILURE(expect_boundaries_near(d, row, places));
    }
    const Bytes edited = row;
    while (d.undo()) {
    }
    row = d.text();
    ASSERT_NO_FATAL_FAILURE(expect_boundaries_near(d, row, places));
    while (d.redo()) {
    }
    ASSERT_NO_FATAL_FAILURE(expect_boundaries_near(d, edited, places));
}

TEST(DocumentChars, OffsetsPastTheTextAreRefused) {
    Document d;
    d.load("ab");
    EXPECT_THROW(d.char_start(3), std::out_of_range);
    EXPECT_THROW(d.next_char(3), std::out_of_range);
    EXPECT_THROW(d.prev_char(3), std::out_of_range);
}

}  // namespace
}  // namespace kelpo
