// The rows and pieces of a text read in chunks against the text normalised whole: every chunk
// size, so a row, a CR LF pair, a kept LF and the bytes that decide a break are cut everywhere.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "text/bytes/byte_lines.h"
#include "text/bytes/capacity.h"
#include "text/bytes/line_breaks.h"
#include "text/files/text_file.h"
#include "text/files/text_stream.h"

namespace kelpo {
namespace {

// Bytes handed out at most `piece` at a time.
class MemorySource final : public ByteSource {
public:
    MemorySource(BytesView bytes, std::size_t piece) : m_bytes(bytes), m_piece(piece) {}
    std::size_t read(char* buf, std::size_t n) override {
        const std::size_t k = std::min({n, m_piece, m_bytes.size() - m_at});
        std::copy_n(m_bytes.data() + m_at, k, buf);
        m_at += k;
        return k;
    }

private:
    BytesView m_bytes;
    std::size_t m_piece;
    std::size_t m_at = 0;
};

// Runs of breaks of every kind, kept LFs, lead bytes before breaks, long and empty rows.
Bytes random_raw(std::mt19937& rng) {
    static const char* const kPieces[] = {"\r\n", "\r",   "\n",       "\n\r\n", "\r\r\n", "\n\n",
                                          "ab",   "\xD6", "\xD6\xD0", " ",      "x",      "\r\n\r\n"};
    Bytes t;
    const std::size_t n = rng() % 60;
    for (std::size_t i = 0; i < n; ++i) t += kPieces[rng() % std::size(kPieces)];
    if (rng() % 10 == 0) t += Bytes(200 + rng() % 300, 'y');
    return t;
}

struct Row {
    Bytes bytes;
    bool broken;
    friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> rows_of_whole(const Bytes& raw) {
    const ByteLines lines = ByteLines::from_raw_text(Bytes(raw));
    std::vector<Row> rows;
    for (RowIndex i = 0; i < lines.rows(); ++i) rows.push_back({Bytes(lines.row(i)), i + 1 < lines.rows()});
    return rows;
}

TEST(RowReaderTest, RowsAndPiecesAreThoseOfTheWholeTextAtEveryChunkSize) {
    std::mt19937 rng(5);
    for (int i = 0; i < 400; ++i) {
        const Bytes raw = random_raw(rng);
        const std::vector<Row> want = rows_of_whole(raw);
        const Bytes normal = normalize_line_breaks(raw);
        SCOPED_TRACE(::testing::PrintToString(raw));
        for (const std::size_t chunk : {1, 2, 3, 7, 16, 100}) {
            for (const std::size_t piece : {std::size_t{1}, chunk}) {
                SCOPED_TRACE("chunk " + std::to_string(chunk) + ", reads of " + std::to_string(piece));
                MemorySource rows_source(raw, piece);
                RowReader rows(rows_source, chunk, kMemoCapacity);
                std::vector<Row> got;
                BytesView row;
                bool broken;
                while (rows.next(row, broken)) got.push_back({Bytes(row), broken});
                EXPECT_EQ(got, want);

                MemorySource pieces_source(raw, piece);
                RowReader pieces(pieces_source, chunk, kMemoCapacity);
                Bytes joined;
                for (BytesView p; pieces.next_piece(p);) {
                    EXPECT_FALSE(p.empty());
                    joined += p;
                }
                EXPECT_TRUE(joined == normal) << ::testing::PrintToString(joined);
            }
        }
        if (HasFailure()) return;
    }
}

// Past the 64-byte blocks the scan takes at once: breaks at every place of a block.
TEST(RowReaderTest, PiecesOfLongTextsWithBreaksAtEveryPlace) {
    for (const char* brk : {"\n", "\r", "\r\n", "\n\r\n"}) {
        for (std::size_t gap = 1; gap < 140; gap += 3) {
            Bytes raw;
            while (raw.size() < 3000) raw += Bytes(gap, 'a') + brk;
            MemorySource source(raw, 1 << 20);
            RowReader reader(source, 1000, kMemoCapacity);
            Bytes joined;
            for (BytesView p; reader.next_piece(p);) joined += p;
            ASSERT_TRUE(joined == normalize_line_breaks(raw))
                << "break " << ::testing::PrintToString(brk) << " gap " << gap;
        }
    }
}

TEST(RowReaderTest, ALongRowGrowsItsBufferAndComesWhole) {
    const Bytes raw = "a\r\n" + Bytes(100000, '\xD6') + "\n" + "b";
    MemorySource source(raw, 4096);
    RowReader reader(source, 4096, kMemoCapacity);
    BytesView row;
    bool broken;
    ASSERT_TRUE(reader.next(row, broken));
    EXPECT_EQ(row, "a");
    ASSERT_TRUE(reader.next(row, broken));
    EXPECT_EQ(row.size(), 100000u);
    EXPECT_TRUE(broken);
    ASSERT_TRUE(reader.next(row, broken));
    EXPECT_EQ(row, "b");
    EXPECT_FALSE(broken);
    EXPECT_FALSE(reader.next(row, broken));
}

// The normalised text may not pass the capacity: a lone break counts as the two bytes it becomes.
TEST(RowReaderTest, ANormalisedTextPastTheCapacityIsRefusedWhenItGetsThere) {
    const Bytes raw = "ab\ncd\n";  // 8 bytes once normalised
    for (const std::size_t max : {7, 8}) {
        MemorySource source(raw, 1);
        RowReader reader(source, 1, max);
        Bytes joined;
        const auto read_all = [&] {
            for (BytesView p; reader.next_piece(p);) joined += p;
        };
        if (max < 8) EXPECT_THROW(read_all(), CapacityError);
        else EXPECT_NO_THROW(read_all());
    }
}

class DescriptorSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelpo-stream-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string file(const Bytes& bytes) {
        const std::string p = (m_dir / "t.txt").string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    // Every byte through a source over the file, read a few bytes at a time.
    static Bytes read_all(DescriptorSource& source) {
        Bytes out;
        char buf[5];
        for (std::size_t n; (n = source.read(buf, sizeof buf)) > 0;) out.append(buf, n);
        return out;
    }
    std::filesystem::path m_dir;
};

// The refusal names the offset as the whole read does, however far into the stream it is.
TEST_F(DescriptorSourceTest, AZeroByteIsRefusedAsTheWholeReadRefusesIt) {
    const std::string path = file(Bytes(23, 'a') + Bytes(1, '\0') + "b");
    std::string whole;
    try {
        read_text_bytes(path);
    } catch (const FileError& e) {
        whole = e.what();
    }
    ASSERT_NE(whole.find("offset 23"), std::string::npos) << whole;
    const int fd = ::open(path.c_str(), O_RDONLY);
    DescriptorSource source(fd, path, kMemoCapacity);
    try {
        read_all(source);
        ADD_FAILURE() << "no refusal";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), whole);
    }
    ::close(fd);
}

// After a UTF-16 mark zero bytes are the text's, as they are to the whole read; a UTF-32
// mark or no mark still refuses them.
TEST_F(DescriptorSourceTest, ZeroBytesAfterAUtf16MarkPassAsInTheWholeRead) {
    using namespace std::string_literals;
    const struct {
        Bytes bytes;
        const char* refusal;  // what the message names; none: every byte comes
    } cases[] = {
        {"\xFF\xFE"
         "a\0b\0"s,
         nullptr},
        {"\xFE\xFF"
         "\0a\0b"s,
         nullptr},
        {"\xFF\xFE\0\0"
         "a\0\0\0"s,
         "UTF-32"},
        {"\xFF\xFD"
         "a\0"s,
         "offset 3"},
    };
    for (const auto& c : cases) {
        const std::string path = file(c.bytes);
        const int fd = ::open(path.c_str(), O_RDONLY);
        DescriptorSource source(fd, path, kMemoCapacity);
        std::string refused;
        Bytes got;
        try {
            got = read_all(source);
        } catch (const std::exception& e) {
            refused = e.what();
        }
        ::close(fd);
        if (!c.refusal) {
            EXPECT_EQ(got, c.bytes);
            EXPECT_EQ(refused, "");
        } else {
            EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        }
    }
}

TEST_F(DescriptorSourceTest, AFileLargerThanTheCapacityIsRefusedBeforeItIsRead) {
    const std::string path = file("0123456789");
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_THROW(DescriptorSource(fd, path, 9), CapacityError);
    DescriptorSource fits(fd, path, 10);
    EXPECT_EQ(read_all(fits), "0123456789");
    ::close(fd);
}

// A file read twice starts again where it began, which for standard input need not be 0.
TEST_F(DescriptorSourceTest, RewindGoesBackToWhereTheSourceBegan) {
    const std::string path = file("skip\nrest");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    DescriptorSource source(fd, path, kMemoCapacity);
    EXPECT_EQ(read_all(source), "rest");
    ASSERT_TRUE(source.rewind());
    EXPECT_EQ(read_all(source), "rest");
    ::close(fd);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    DescriptorSource pipe(pipe_fds[0], "pipe", kMemoCapacity);
    EXPECT_FALSE(pipe.rewind());
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

}  // namespace
}  // namespace kelpo
