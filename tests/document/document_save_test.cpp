// A save from the pieces writes exactly what a save of the whole text would: in every
// encoding, with characters cut at the chunks' edges, from a document of many pieces.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document.h"
#include "document/document_save.h"
#include "text/files/fast_hash.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;

class DocumentSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelpo-docsave-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static Bytes read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_dir;
};

// A text of two-byte and four-byte characters, so that some fall across every 1 MB edge,
// then edited into many pieces.
void fill(Document& d) {
    Bytes t;
    while (t.size() < (3u << 20) + 5) {
        t += "\xD6\xD0\xCE\xC4 ab\r\n";
        t += "\x94\x39\xFC\x36";  // a character past the BMP
        t += "x";
    }
    d.load(std::move(t));
    for (std::size_t at = 1; at < d.size(); at += 300007)
        d.replace({d.char_start(at), d.char_start(at)}, "\xB0\xA1");
    ASSERT_GT(d.piece_count(), 10u);
}

TEST_F(DocumentSaveTest, WritesWhatEncodeTextWouldInEveryEncoding) {
    Document d;
    fill(d);
    for (const TextEncoding e : {TextEncoding::gbk, TextEncoding::utf8, TextEncoding::utf8_bom,
                                 TextEncoding::utf16le, TextEncoding::utf16be}) {
        SCOPED_TRACE(std::string(encoding_name(e)));
        const std::string p = path("out.txt");
        const SavedDocument saved = save_document(d, p, e);
        const Bytes expected = encode_text(d.text(), e);
        const Bytes written = read(p);
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        EXPECT_EQ(saved.text_hash, fast_hash(d.text()));
        EXPECT_EQ(saved.file_hash, fast_hash(expected));
        EXPECT_EQ(saved.stamp.size, expected.size());
        EXPECT_EQ(saved.stamp, file_stamp(p));
    }
}

TEST_F(DocumentSaveTest, AnEmptyDocumentAndAnEscapeRangeCharacterSaveAsAWholeSaveWould) {
    struct Case {
        const char* name;
        Bytes text;
        TextEncoding encoding;
    } cases[] = {
        {"empty GBK", "", TextEncoding::gbk},
        {"empty UTF-8 with its mark", "", TextEncoding::utf8_bom},
        // U+F7B0 (the escape of byte B0, which would pair with the z after it) is refused
        // by the chunked converter; the whole conversion writes it.
        {"escape-range character",
         "a\x83\x39\xDD\x35"
         "z",
         TextEncoding::utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        d.load(Bytes(c.text));
        const std::string p = path("out.txt");
        save_document(d, p, c.encoding);
        EXPECT_EQ(read(p), encode_text(c.text, c.encoding));
    }
}

// Big5 from the pieces as a whole save writes it; a character Big5 lacks, past the first
// chunks, refuses the save naming its line, and the file and its folder stay as they were.
TEST_F(DocumentSaveTest, Big5FromPiecesAndWhatItLacks) {
    Document d;
    Bytes t;
    while (t.size() < (2u << 20) + 3) t += "\xD6\xD0\xCE\xC4 ab\r\n";
    const std::size_t lines = static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n'));
    d.load(std::move(t));
    for (std::size_t at = 1; at < d.size(); at += 300007)
        d.replace({d.char_start(at), d.char_start(at)}, "x");
    const std::string p = path("big5.txt");
    save_document(d, p, TextEncoding::big5);
    EXPECT_TRUE(read(p) == encode_text(d.text(), TextEncoding::big5));

    const Bytes before = read(p);
    d.replace({d.size(), d.size()}, "\xBC\xF2");  // 简, which Big5 lacks
    try {
        save_document(d, p, TextEncoding::big5);
        ADD_FAILURE() << "saved";
    } catch (const EncodingError& e) {
        EXPECT_EQ(e.failure(), EncodingFailure::big5_no_character);
        EXPECT_EQ(e.line(), lines + 1);
        EXPECT_EQ(e.other(), "U+7B80");
    }
    EXPECT_TRUE(read(p) == before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(DocumentSaveTest, AFailedSaveKeepsTheOldBytes) {
    const std::string p = path("old.txt");
    std::ofstream(p) << "old";
    fs::permissions(p, fs::perms::owner_read);
    Document d;
    d.load("new");
    if (::geteuid() != 0) {
        EXPECT_THROW(save_document(d, p, TextEncoding::gbk), FileError);
        EXPECT_EQ(read(p), "old");
    }
    EXPECT_THROW(save_document(d, path("no/such/folder/x.txt"), TextEncoding::gbk), FileError);
}

}  // namespace
}  // namespace kelpo
