// The journal's bytes: the header round-trips, records frame and check themselves, and what
// is not a journal is refused without a crash.
#include <gtest/gtest.h>

#include "recovery/journal_format.h"
#include "recovery/journal_recorder.h"
#include "recovery/journal_replay.h"
#include "text/files/fast_hash.h"

namespace kelpo {
namespace {

// The values are picked to show a lossy round trip: a path whose bytes are not UTF-8, a file size
// above 32 bits, a time before the epoch and a hash with its top bit set.
JournalHeader sample_header() {
    JournalHeader h;
    h.pid = 31337;
    h.started_ms = 1766300000123;
    h.path = "/home/u/\xD6\xD0\xCE\xC4.txt";
    h.encoding = 2;
    h.new_document = false;
    h.device = 0x801;
    h.inode = 123456789012ull;
    h.file_size = 5000000000ull;
    h.mtime_ns = -5;
    h.base_size = 42;
    h.base_hash = 0xFEDCBA9876543210ull;
    return h;
}

TEST(JournalFormat, HeaderAndRecordsRoundTrip) {
    for (const bool new_document : {false, true}) {
        JournalHeader h = sample_header();
        h.new_document = new_document;
        if (new_document) h.path.clear();
        Bytes j;
        append_journal_start(j, h);
        append_edit(j, 3, 2, "\xB0\xA1\r\n");
        // An edit that neither removes nor inserts is still a record, so three are expected below.
        append_edit(j, 0, 0, "");
        const Bytes text = "whole text";
        // A snapshot's head and tail are computed from the text but do not hold it; whoever writes
        // the record puts the text between them.
        j += snapshot_head(text) + text + snapshot_tail(text);
        const JournalContents c = read_journal(j);
        ASSERT_TRUE(c.header);
        EXPECT_EQ(*c.header, h);
        EXPECT_EQ(c.damage, JournalDamage::none);
        EXPECT_EQ(c.whole_bytes, j.size());
        ASSERT_EQ(c.records.size(), 3u);
        EXPECT_EQ(c.records[0].kind, RecordKind::edit);
        EXPECT_EQ(c.records[0].offset, 3u);
        EXPECT_EQ(c.records[0].removed, 2u);
        EXPECT_EQ(c.records[0].inserted, "\xB0\xA1\r\n");
        EXPECT_EQ(c.records[2].kind, RecordKind::snapshot);
        EXPECT_EQ(c.records[2].inserted, text);
    }
}

TEST(JournalFormat, RefusesWhatIsNoJournal) {
    struct Case {
        const char* name;
        Bytes bytes;
        JournalDamage damage;
    };
    Bytes no_header(kJournalMagic);
    append_edit(no_header, 0, 0, "x");  // an edit where the header belongs
    Bytes huge(kJournalMagic);
    huge += "H";
    // The length reads as 2^64-1 in either byte order, so adding it to a position would wrap round
    // to a small number. The reader has to report a cut, not read on.
    huge += Bytes(8, '\xFF');  // a length past any file
    huge += "abcd";
    // Bytes that could be the start of a journal count as cut; bytes that contradict one count as
    // malformed.
    const Case cases[] = {
        {"empty", "", JournalDamage::cut},
        {"part of the magic", "KELPO", JournalDamage::cut},
        {"the magic alone", Bytes(kJournalMagic), JournalDamage::cut},
        {"another file", "hello, world, this is text", JournalDamage::malformed},
        {"no header first", no_header, JournalDamage::malformed},
        {"a length past the end", huge, JournalDamage::cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalContents r = read_journal(c.bytes);
        EXPECT_FALSE(r.header);
        EXPECT_TRUE(r.records.empty());
        // Without a header nothing counts as whole, not even an intact magic.
        EXPECT_EQ(r.whole_bytes, 0u);
        EXPECT_EQ(r.damage, c.damage);
    }
}

// A record whose checksum holds but whose edit does not fit the text stops the replay there.
TEST(JournalFormat, ReplayStopsAtAnEditOutsideTheTextOrWithAZeroByte) {
    Bytes j;
    append_journal_start(j, sample_header());
    append_edit(j, 0, 1, "X");     // "Xbc"
    append_edit(j, 2, 5, "oops");  // past the end
    // This edit would fit the text, yet it must not be applied: its offset was written for a text
    // that includes the edit before it.
    append_edit(j, 0, 0, "never");
    std::size_t applied = 0;
    EXPECT_EQ(replay_text("abc", read_journal(j).records, &applied), "Xbc");
    EXPECT_EQ(applied, 1u);

    Bytes z;
    append_journal_start(z, sample_header());
    // The explicit length keeps the zero byte and what follows it; a plain literal would end at
    // "a". The offset fits, so the zero byte alone stops the replay.
    append_edit(z, 1, 0, Bytes("a\0b", 3));
    EXPECT_EQ(replay_text("abc", read_journal(z).records, &applied), "abc");
    EXPECT_EQ(applied, 0u);
}

TEST(JournalFormat, OffsetsNearTheLimitsDoNotWrap) {
    Bytes j;
    append_journal_start(j, sample_header());
    // 1 + (2^64-1) wraps to 0, which a check of offset plus removed against the text's size would
    // let through.
    append_edit(j, 1, ~std::uint64_t{0}, "x");
    append_edit(j, ~std::uint64_t{0}, 2, "x");
    // Starting at 9 shows that the replay writes the count even when it applies nothing.
    std::size_t applied = 9;
    EXPECT_EQ(replay_text("abc", read_journal(j).records, &applied), "abc");
    EXPECT_EQ(applied, 0u);
}

TEST(JournalFormat, ASnapshotFirstNeedsNoBase) {
    Bytes j;
    append_journal_start(j, sample_header());
    EXPECT_FALSE(needs_base(read_journal(j).records));
    append_edit(j, 0, 0, "a");
    EXPECT_TRUE(needs_base(read_journal(j).records));
    Bytes s;
    append_journal_start(s, sample_header());
    s += snapshot_head("t") + "t" + snapshot_tail("t");
    append_edit(s, 0, 0, "a");
    EXPECT_FALSE(needs_base(read_journal(s).records));
    // The snapshot makes the text "t" and the edit puts "a" before it; the base leaves no trace.
    EXPECT_EQ(replay_text("ignored", read_journal(s).records), "at");
}

TEST(JournalFormat, Crc32AndFastHashAgreeAcrossChunks) {
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);  // the check value of CRC-32
    // The second argument carries the checksum of the earlier bytes, so a text can be summed piece
    // by piece.
    EXPECT_EQ(crc32("56789", crc32("1234")), 0xCBF43926u);
    Bytes text;
    // 7 is odd, so the low byte of i * 7 + 3 takes all 256 values before it repeats.
    for (int i = 0; i < 1000; ++i) text += static_cast<char>(i * 7 + 3);
    // 0 and 1000 leave one piece empty; 7, 8 and 9 lie on both sides of an eight-byte boundary.
    for (std::size_t cut : {0u, 1u, 7u, 8u, 9u, 500u, 999u, 1000u}) {
        FastHash h;
        h.add(BytesView(text).substr(0, cut));
        h.add(BytesView(text).substr(cut));
        EXPECT_EQ(h.value(), fast_hash(text)) << cut;
    }
    // A trailing zero byte must change the hash, so the length has to count as well as the
    // content.
    EXPECT_NE(fast_hash("a"), fast_hash(Bytes("a\0", 2)));
    EXPECT_NE(fast_hash(""), fast_hash(Bytes(1, '\0')));
    Bytes flipped = text;
    flipped[500] ^= 1;
    EXPECT_NE(fast_hash(flipped), fast_hash(text));
}

TEST(JournalFormat, RecordChoice) {
    // The arguments are the bytes inserted, the text's size and the journal's size so far. 150 of
    // 200 bytes is three quarters and gives a snapshot, 150 of 400 stays an edit; 1401 is one more
    // than 1000 plus the text's 400.
    const RecordRule rule{100, 1000};
    EXPECT_EQ(choose_record(1, 10, 50, rule), RecordChoice::edit);
    EXPECT_EQ(choose_record(60, 100, 50, rule), RecordChoice::edit) << "too small to be worth it";
    EXPECT_EQ(choose_record(150, 200, 50, rule), RecordChoice::snapshot) << "most of the text";
    EXPECT_EQ(choose_record(150, 400, 50, rule), RecordChoice::edit);
    EXPECT_EQ(choose_record(1, 400, 1401, rule), RecordChoice::snapshot) << "outgrown";
    EXPECT_EQ(choose_record(0, 0, 10, rule), RecordChoice::edit);
}

}  // namespace
}  // namespace kelpo
