// The buffer's indexes against plain scans, for buffers loaded whole and grown by appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "document/piece_buffer.h"
#include "text/gbk/gbk.h"

namespace kelpo {
namespace {

// Walks down from end, which is exclusive, so the offset returned is that of the byte just tested.
// An empty range gives kNoOffset, as does one holding only lead bytes.
std::size_t scan_last_non_lead(BytesView t, std::size_t start, std::size_t end) {
    for (std::size_t i = end; i > start;)
        if (!is_gbk_lead(byte_at(t, --i))) return i;
    return kNoOffset;
}

// Lists the offset of the LF of each pair, not of its CR, in ascending order. Starting at 1 keeps
// t[i - 1] valid and lets an empty text fall through.
std::vector<std::size_t> scan_pair_lfs(BytesView t) {
    std::vector<std::size_t> out;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i - 1] == '\r' && t[i] == '\n') out.push_back(i);
    return out;
}

// Mostly bytes 0x81 to 0xFE, so a search for a non-lead byte often has far to go. The result can
// overshoot n, since the last run may add up to 2999 bytes.
Bytes lead_heavy(std::mt19937& rng, std::size_t n) {
    Bytes t;
    while (t.size() < n) {
        const unsigned r = rng() % 100;
        if (r < 2) {
            t += "\r\n";
        } else if (r < 4) {
            t += static_cast<char>("a\r\n\x40"[rng() % 4]);
        } else if (r < 6) {
            t.append(rng() % 3000, '\xD0');
        } else {
            t += static_cast<char>(0x81 + rng() % 0x7E);
        }
    }
    return t;
}

// Compares random ranges of the buffer with the scans. A pair counts only when it lies wholly in
// [s, e): with CR at 4 and LF at 5, the range 4 to 6 holds it, while 5 to 6 and 4 to 5 do not.
// That is why the LF must be at least s + 1.
void expect_indexes(const PieceBuffer& b, BytesView t, std::mt19937& rng) {
    ASSERT_EQ(b.bytes(), t);
    const auto lfs = scan_pair_lfs(t);
    for (int k = 0; k < 400; ++k) {
        std::size_t s = rng() % (t.size() + 1), e = rng() % (t.size() + 1);
        if (s > e) std::swap(s, e);
        ASSERT_EQ(b.last_non_lead(s, e), scan_last_non_lead(t, s, e)) << s << " " << e;
        std::size_t count = 0;
        for (std::size_t lf : lfs) count += lf >= s + 1 && lf < e;
        const std::size_t index = b.pair_index(s);
        ASSERT_EQ(b.pairs_before(index, b.pair_count() - index, e), count) << s << " " << e;
        std::size_t first = 0;
        while (first < lfs.size() && lfs[first] < s + 1) ++first;
        ASSERT_EQ(b.pair_index(s), first);
        if (first < lfs.size()) {
            ASSERT_EQ(b.pair_lf_at(first), lfs[first]);
        }
        // Caps the number of pairs looked at, so pairs_before is also checked when its run stops
        // short of the last pair; n is 0 when no pair follows s.
        const std::size_t n = std::min<std::size_t>(lfs.size() - first, 5);
        ASSERT_EQ(b.pairs_before(first, n, e),
                  static_cast<std::size_t>(std::count_if(lfs.begin() + static_cast<std::ptrdiff_t>(first),
                                                         lfs.begin() + static_cast<std::ptrdiff_t>(first + n),
                                                         [e](std::size_t lf) { return lf < e; })));
    }
}

TEST(PieceBuffer, LoadedWholeAgreesWithScans) {
    std::mt19937 rng(3);
    const Bytes t = lead_heavy(rng, 50000);
    const PieceBuffer b{Bytes(t)};
    expect_indexes(b, t, rng);
}

TEST(PieceBuffer, GrownByAppendsAgreesWithScans) {
    // Appends of every size, so blocks fill across appends and a CR ending one append pairs
    // with the LF starting the next.
    std::mt19937 rng(4);
    PieceBuffer b;
    Bytes t;
    for (int i = 0; i < 300; ++i) {
        Bytes s = lead_heavy(rng, rng() % (i % 10 == 0 ? 3000 : 20));
        if (i % 7 == 0) s = "\n" + s + "\r";
        b.append(s);
        t += s;
        if (i % 25 == 0) expect_indexes(b, t, rng);
    }
    expect_indexes(b, t, rng);
}

TEST(PieceBuffer, ALargeLoadScannedInPartsFindsEveryPairAndTheFirstZero) {
    // Large enough to be scanned on several threads; a pair straddles every place where the
    // text could be cut into two to eight parts.
    Bytes t(17u << 20, 'a');
    for (std::size_t i = 35; i + 1 < t.size(); i += 37) {
        t[i] = '\r';
        t[i + 1] = '\n';
    }
    for (std::size_t parts = 2; parts <= 8; ++parts) {
        for (std::size_t k = 1; k < parts; ++k) {
            // The cut is the first offset of a part, so the CR ends one part and the LF begins the
            // next.
            const std::size_t cut = t.size() / parts * k;
            t[cut - 1] = '\r';
            t[cut] = '\n';
        }
    }
    // Scanned only after both loops have written, because a cut can land on bytes of a pair
    // planted earlier.
    const std::vector<std::size_t> lfs = scan_pair_lfs(t);
    const std::size_t size = t.size();
    for (const std::size_t zero : {kNoOffset, std::size_t{0}, size / 2, size / 8 * 7, size - 1}) {
        Bytes text = t;
        if (zero != kNoOffset) text[zero] = '\0';
        if (zero != kNoOffset && zero + 100 < size) text[zero + 100] = '\0';  // only the first counts
        const PieceBuffer b{std::move(text)};
        EXPECT_EQ(b.first_zero(), zero);
        // A zero can destroy a pair: the one at size / 2 replaces the LF planted at the two-part
        // cut. The expected pairs are therefore scanned again from the changed text.
        const std::vector<std::size_t> want = zero == kNoOffset ? lfs : scan_pair_lfs(b.bytes());
        ASSERT_EQ(b.pair_count(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(b.pair_lf_at(i), want[i]) << i;
    }
}

}  // namespace
}  // namespace kelpo
