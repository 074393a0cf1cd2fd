#include <gtest/gtest.h>

#include "text/gbk/gbk.h"

namespace kelpo {
namespace {

TEST(Gbk, LeadAndTrailRanges) {
    for (int b = 0; b < 256; ++b) {
        const auto u = static_cast<unsigned char>(b);
        EXPECT_EQ(is_gbk_lead(u), b >= 0x81 && b <= 0xFE) << b;
        EXPECT_EQ(is_gbk_trail(u), (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE)) << b;
    }
}

TEST(Gbk, CharacterLengthsAndBoundaries) {
    // 中 a, a lead byte before an invalid trail (0x7F), a lead byte at the end.
    const Bytes t = "\xD6\xD0"
                    "a"
                    "\x81\x7F"
                    "\xD6";
    EXPECT_EQ(gbk_char_length(t, 0), 2u);
    EXPECT_EQ(gbk_char_length(t, 2), 1u);
    EXPECT_EQ(gbk_char_length(t, 3), 1u);  // 0x81 0x7F is no pair
    EXPECT_EQ(gbk_char_length(t, 5), 1u);  // lone lead at the end
    const bool boundary[] = {true, false, true, true, true, true, true};
    for (std::size_t i = 0; i <= t.size(); ++i) EXPECT_EQ(is_gbk_char_boundary(t, i), boundary[i]) << i;
}

TEST(Gbk, PrefixNeverSplitsACharacter) {
    const Bytes t = "a\xD6\xD0\xCE\xC4";
    EXPECT_EQ(gbk_prefix(t, 0), "");
    EXPECT_EQ(gbk_prefix(t, 1), "a");
    EXPECT_EQ(gbk_prefix(t, 2), "a");
    EXPECT_EQ(gbk_prefix(t, 3), "a\xD6\xD0");
    EXPECT_EQ(gbk_prefix(t, 4), "a\xD6\xD0");
    EXPECT_EQ(gbk_prefix(t, 99), t);
}

}  // namespace
}  // namespace kelpo
