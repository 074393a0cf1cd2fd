// The commands that grow the text know their result's size before they build it: a result
// of exactly the capacity is made, one byte more is refused with the editor untouched.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <limits>

#include "random_text.h"
#include "text/bytes/line_routines.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

struct Command {
    const char* name;
    std::function<void(ByteLines&, std::size_t)> run;
};

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"h2v",
         [](ByteLines& t, std::size_t cap) {
             ByteLines txt, pop;
             h2v_txt(t, txt, pop, EditorView{}, cap);
         }},
        {"v2h",
         [](ByteLines& t, std::size_t cap) {
             ByteLines txt, pop;
             v2h_txt(t, txt, pop, EditorView{}, cap);
         }},
        {"mirror",
         [](ByteLines& t, std::size_t cap) {
             ByteLines txt;
             mirror_txt_within(t, txt, cap);
         }},
        {"add_lines",
         [](ByteLines& t, std::size_t cap) {
             ByteLines txt;
             add_empty_lines_within(t, txt, cap);
         }},
        {"add_columns",
         [](ByteLines& t, std::size_t cap) {
             ByteLines txt;
             add_empty_columns_within(t, txt, cap);
         }},
    };
    return all;
}

// Checks the boundary for one text: returns the result's size.
void expect_refused_one_byte_past(const Command& c, const Bytes& text) {
    ByteLines free_run(text);
    c.run(free_run, kUnlimited);
    const Bytes result = free_run.text();
    if (result.size() <= text.size()) return;  // it did not grow: nothing to refuse
    ByteLines exact(text);
    c.run(exact, result.size());
    EXPECT_EQ(exact.text(), result) << c.name << " at its size, text " << ::testing::PrintToString(text);
    ByteLines over(text);
    const auto before = over.change_count();
    EXPECT_THROW(c.run(over, result.size() - 1), CapacityError)
        << c.name << " one byte short, text " << ::testing::PrintToString(text);
    EXPECT_EQ(over.text(), text);
    EXPECT_EQ(over.change_count(), before);
}

TEST(GrowthCapacity, AResultOneBytePastTheCapacityIsRefused) {
    const Bytes texts[] = {
        "ab\r\ncd",
        "\xD6\xD0\xCE\xC4\r\n\r\n\tx\r\n",
        "    \xA6\xE3\r\n\xA6\xE3",  // a cell whose other form ends in a space
        "\t \t\xD6\xD0[\r\n a\r\n",  // leading tabs and spaces before a wide byte
        "  \"\r\n   [\r\n\r\n",      // single-byte marks sharing a cell with a space
        "a\r\n  \r\n\t\r\nb\r\n",    // blank rows
        "\xA1\xB0x  \r\n",
        "\r\n\r\n",
    };
    for (const Command& c : commands())
        for (const Bytes& t : texts) expect_refused_one_byte_past(c, t);
}

TEST(GrowthCapacity, RandomTextsAgreeWithTheirResultsSize) {
    std::mt19937 rng(20261221);
    for (int i = 0; i < 300; ++i) {
        const Bytes text = testing_text::join_rows(testing_text::random_rows(rng, 12, 10), rng() % 2);
        for (const Command& c : commands()) expect_refused_one_byte_past(c, text);
    }
}

TEST(GrowthCapacity, NormalisedLengthsAreThoseOfTheNormalisedRows) {
    std::mt19937 rng(7);
    std::vector<Bytes> rows = {"",
                               "\t",
                               "a\t",
                               "a\xD6\xD0",
                               "\xD6\xD0"
                               "a",
                               "a\t\xD6",
                               " \x80 \x80"};
    for (int i = 0; i < 500; ++i)
        rows.push_back(testing_text::join_rows(testing_text::random_rows(rng, 1, 12), false));
    for (const Bytes& r : rows) {
        EXPECT_EQ(pad_wide_length(r), pad_wide(r).size()) << ::testing::PrintToString(r);
        EXPECT_EQ(normalised_length(r), pad_wide(expand_tabs(r)).size()) << ::testing::PrintToString(r);
    }
}

// The transpose of 255 empty rows over one long row is 256 times that row: refused before it
// is built, inside a memory limit that building it would break.
TEST(GrowthCapacity, AHugeTransposeIsRefusedBeforeItsMemoryIsTaken) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more than the memory limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more than the memory limit";
#endif
#endif
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit lim {
            std::size_t{1} << 30, std::size_t{1} << 30
        };
        ::setrlimit(RLIMIT_AS, &lim);
        Bytes text;
        for (int i = 0; i < 255; ++i) text += "\r\n";
        text += Bytes(16 << 20, 'x');
        ByteLines rows = ByteLines::from_text(std::move(text));
        ByteLines txt, pop;
        try {
            h2v_txt(rows, txt, pop, EditorView{});
        } catch (const CapacityError&) {
            ::_exit(0);
        } catch (const std::bad_alloc&) {
            ::_exit(1);
        }
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: ran out of memory; 2: not refused";
}

}  // namespace
}  // namespace kelpo
