// The Chinese sentences for what the libraries report: each failure met for real, then said.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "app/messages.h"
#include "text/bytes/capacity.h"
#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;

// Compares the output of chinese_error_text with whole expected sentences, for exceptions raised
// by real loads, decodes, encodes and saves as well as for ones built by hand. The fixture gives
// each of its tests a fresh folder: write puts exact bytes there and returns the path, and said
// runs a call and turns what it throws into the sentence to compare. Expected texts that name a
// file are put together at run time, because the folder's name differs on every run. The remaining
// tests need no files; the last one changes the process environment and unsets its variables at
// the end.
class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelpo-messages-XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so tmpl has to be a writable
        // array, not a pointer to a literal.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override {
        // Emptying a folder needs write and search permission on it, so the owner's rights are put
        // back before the removal.
        fs::permissions(m_dir, fs::perms::owner_all);
        fs::remove_all(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller reads the file. Binary mode and the string's own length let CR LF and
        // zero bytes through unchanged.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // The sentence for what call throws; nothing when it does not throw.
    static std::optional<std::string> said(const std::function<void()>& call) {
        try {
            call();
        } catch (const std::exception& e) {
            return chinese_error_text(e);
        }
        // An empty optional equals no string, so a call that wrongly succeeds fails its
        // comparison.
        return std::nullopt;
    }
    fs::path m_dir;
};

TEST_F(MessagesTest, FileFailuresNameTheFileAndTheReasonInChinese) {
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length; converted from a plain char pointer, the
    // string would end at the first zero. Here that zero is at offset 2, the offset the sentence
    // must give.
    const std::string zero = write("zero.txt", "ab\0cd"s);
    // FF FE alone is the UTF-16 mark; the two zeros after it make it the UTF-32 one, so this
    // checks that the longer mark wins.
    const std::string wide = write("wide.txt", "\xFF\xFE\0\0\x2D\x4E\0\0"s);
    const std::string lone = write("lone.txt", "\xFF\xFE"
                                               "a\0\n\0\x00\xD8"s);
    // Three bytes follow the mark: one whole unit and half of another.
    const std::string odd = write("odd.txt", "\xFF\xFE"
                                             "a\0b"s);
    const std::string unmarked = write("unmarked.txt", "ab");
    const std::string marked = write("marked.txt", "\xFF\xFE"
                                                   "a\0"s);
    const std::string big5 = write("big5.txt", "ok\r\n\xFF\xA1");
    const std::string twice = write("twice.txt", "\xF9\xF9");
    // The returned callable holds its own copy of text, since the argument is a temporary that is
    // gone by the time the loop below runs the call.
    const auto big5_save = [](const Bytes& text) {
        return [text] {
            TextEncoder encoder(TextEncoding::big5);
            Bytes out;
            encoder.put(text, out);
            encoder.finish(out);
        };
    };
    const std::string bad_utf8 = write("bad.txt", "\xC3\x28");
    fs::create_directory(path("sub"));
    // The calls run only in the loop, while the strings they capture by reference still live. The
    // last rows separate the two save sentences: /dev/full opens but refuses the write with
    // ENOSPC, whereas a missing folder already fails when the new file is created.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {"missing", [&] { load_text_file(path("missing.txt")); },
         "无法打开文件“" + path("missing.txt") + "”：没有那个文件或目录。"},
        {"folder", [&] { load_text_file(path("sub")); }, "无法打开文件“" + path("sub") + "”：这是一个目录。"},
        {"zero byte", [&] { load_text_file(zero); },
         "无法打开文件“" + zero + "”：偏移 2 处有一个零字节，这不是文本文件。"},
        {"UTF-32", [&] { decode_text(read_file_bytes(wide), EncodingChoice::detect, wide); },
         "无法打开文件“" + wide +
             "”：这是 UTF-32 文本（以 UTF-32 字节顺序标记开头）；墨舟只读 GBK、UTF-8、UTF-16 和 Big5 文件。"},
        {"lone surrogate", [&] { decode_text(read_file_bytes(lone), EncodingChoice::utf16, lone); },
         "无法以 UTF-16 读取“" + lone + "”：第 2 行有不成对的代理项 D800。"},
        {"odd length", [&] { decode_text(read_file_bytes(odd), EncodingChoice::utf16, odd); },
         "无法以 UTF-16 读取“" + odd + "”：第 1 行末尾只有半个字符（文件的长度是奇数）。"},
        {"no UTF-16 mark", [&] { decode_text(read_file_bytes(unmarked), EncodingChoice::utf16, unmarked); },
         "无法以 UTF-16 读取“" + unmarked + "”：它不以 UTF-16 字节顺序标记（FF FE 或 FE FF）开头。"},
        {"UTF-16 read as GBK", [&] { decode_text(read_file_bytes(marked), EncodingChoice::gbk, marked); },
         "无法以 GBK 读取“" + marked +
             "”：它以 UTF-16 字节顺序标记开头，偏移 3 处是零字节，应以 UTF-16 打开。"},
        {"UTF-16 look-alike",
         [&] {
             // These bytes are passed directly, and marked only lends its name to the message.
             // They start like UTF-16 but end in a lone D800; under detect the answer is the zero
             // byte at offset 3, not the surrogate that an explicit utf16 choice reports.
             decode_text("\xFF\xFE"
                         "a\0\0\xD8"s,
                         EncodingChoice::detect, marked);
         },
         "无法打开文件“" + marked + "”：偏移 3 处有一个零字节，这不是文本文件。"},
        {"not Big5", [&] { decode_text(read_file_bytes(big5), EncodingChoice::big5, big5); },
         "无法以 Big5 读取“" + big5 + "”：第 2 行的 FF A1 不是 Big5 字符。"},
        {"Big5 written otherwise", [&] { decode_text(read_file_bytes(twice), EncodingChoice::big5, twice); },
         "无法以 Big5 读取“" + twice + "”：第 1 行的 F9 F9 在 Big5 里另有写法 A2 A4，保存后文件会变样。"},
        {"Big5 lacks a character", big5_save("ok\r\n\xBC\xF2"),
         "无法以 Big5 保存：第 2 行的“简”（U+7B80）Big5 里没有。"},
        {"Big5 lacks a byte", big5_save("\x80"),
         "无法以 Big5 保存：第 1 行的字节 80 不是字符，Big5 写不出它。"},
        {"not UTF-8", [&] { decode_text(read_file_bytes(bad_utf8), EncodingChoice::utf8, bad_utf8); },
         "无法按 UTF-8 读取“" + bad_utf8 + "”：其中有不是 UTF-8 的字节。"},
        {"no folder", [&] { save_file_atomic(path("none/x.txt"), "x"); },
         "无法创建文件“" + path("none/x.txt") + "”：没有那个文件或目录。"},
        {"disk full", [&] { save_file_atomic("/dev/full", "x"); },
         "无法写入文件“/dev/full”：设备上没有空间。"},
        {"folder as target", [&] { save_file_atomic(path("sub"), "x"); },
         "无法创建文件“" + path("sub") + "”：这是一个目录。"},
    };
    for (const auto& c : cases) {
        // Adds the row's name to a failure, as all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(said(c.call), c.text);
    }
}

TEST_F(MessagesTest, ASaveRefusedByPermissionsSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const std::string ro = write("ro.txt", "old");
    // The folder stays writable, so the refusal comes from the file's own mode: FileWriter's
    // constructor throws EACCES before it makes a replacement.
    fs::permissions(ro, fs::perms::owner_read);
    EXPECT_EQ(said([&] { save_file_atomic(ro, "new"); }), "无法创建文件“" + ro + "”：权限不够。");
}

TEST(Messages, ErrorsWithoutAFileAreSaidToo) {
    EXPECT_EQ(chinese_error_text(std::bad_alloc()), kOutOfMemoryText);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the text free.
    EXPECT_EQ(std::string(kOutOfMemoryText).rfind("内存不足，", 0), 0u);
    // The fixed English text stays as it is.
    EXPECT_EQ(chinese_error_text(CapacityError()), "Text exceeds memo capacity");
    EXPECT_EQ(chinese_error_text(ShownError("没有打印机")), "没有打印机");
    EXPECT_EQ(chinese_error_text(std::out_of_range("offset past the text")), "offset past the text");
    // A write that hits a character the UTF-8 file keeps for bytes.
    EXPECT_EQ(chinese_error_text(EncodingError(EncodingFailure::escape_character, "", "", "x")),
              "文本中有 U+F780-U+F7FF 之间的字符，UTF-8 文件用它们表示不是字符的字节；请保存为 GBK。");
    // An error made without a kind keeps its own words.
    EXPECT_EQ(chinese_error_text(FileError("plain words")), "plain words");
}

TEST(Messages, CommonErrnoTextsAreChineseTheRestKeepTheEnglishInBrackets) {
    EXPECT_EQ(chinese_errno_text(ENOSPC), "设备上没有空间");
    EXPECT_EQ(chinese_errno_text(EACCES), "权限不够");
    EXPECT_EQ(chinese_errno_text(EROFS), "只读文件系统");
    // The expected text is built from the number and strerror, so it holds whatever the C
    // library's wording is.
    EXPECT_EQ(chinese_errno_text(ENOTUNIQ),
              "系统错误 " + std::to_string(ENOTUNIQ) + "（" + std::strerror(ENOTUNIQ) + "）");
}

TEST(Messages, TheFirstLocaleVariableSetDecides) {
    struct Case {
        const char *lc_all, *lc_messages, *lang;
        bool chinese;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", true}, {nullptr, nullptr, "zh_TW", true},
        {nullptr, nullptr, "zh", true},          {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, "zhx", false},        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "zh_CN.UTF-8", false},    {"zh_CN.GB18030", nullptr, "C", true},
        {nullptr, "zh_HK.UTF-8", "C", true},     {"", "", "zh_CN.UTF-8", true},  // empty counts as unset
    };
    for (const auto& c : cases) {
        // A null value removes the variable, so no row inherits a setting from the row before or
        // from the shell that started the test.
        const auto set = [](const char* name, const char* value) {
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        };
        set("LC_ALL", c.lc_all);
        set("LC_MESSAGES", c.lc_messages);
        set("LANG", c.lang);
        EXPECT_EQ(chinese_locale_from_environment(), c.chinese)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lang ? c.lang : "-");
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

}  // namespace
}  // namespace kelpo
