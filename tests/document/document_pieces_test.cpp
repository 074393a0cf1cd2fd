// The pieces under the text: neighbours from one buffer joined after edits and undo, and
// snapshots that keep a range's bytes through later edits, undo and loads.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "random_bytes.h"

namespace kelpo {
namespace {

using testing::RandomBytes;

// The pieces a sequence of edits leaves, and the text: a text as loaded comes back to one
// piece once every edit inside it is undone or erased, so the search reads it without a copy.
TEST(DocumentPieces, NeighboursFromOneBufferAreJoined) {
    struct Case {
        const char* name;
        std::function<void(Document&)> edits;
        std::size_t pieces;
        Bytes text;
    };
    const Bytes loaded = "0123456789\r\nabcdefghij";
    const std::vector<Case> cases = {
        {"typed then undone",
         [](Document& d) {
             d.type({5, 5}, "x", 0);
             d.undo();
         },
         1, loaded},
        {"typed then erased",
         [](Document& d) {
             d.type({5, 5}, "x", 0);
             d.replace({5, 6}, "");
         },
         1, loaded},
        {"a word typed key by key",
         [](Document& d) {
             for (std::size_t i = 0; i < 4; ++i)
                 d.type({5 + i, 5 + i}, "w", 10 * static_cast<std::int64_t>(i));
         },
         3, "01234wwww56789\r\nabcdefghij"},
        {"a cut in the middle and its undo",
         [](Document& d) {
             d.replace({3, 15}, "");
             d.undo();
         },
         1, loaded},
        {"a cut in the middle",
         [](Document& d) {
             d.replace({3, 15}, "");
         },
         2, "012defghij"},
        {"between CR and LF, then undone",
         [](Document& d) {
             d.replace({11, 11}, "y");
             d.undo();
         },
         1, loaded},
        {"many edits, all undone",
         [](Document& d) {
             for (std::size_t i = 0; i < 20; ++i) d.replace({i, i + 1}, "zz");
             while (d.undo()) {
             }
         },
         1, loaded},
        {"undone and redone",
         [](Document& d) {
             d.replace({2, 4}, "q");
             d.undo();
             d.redo();
         },
         3, "01q456789\r\nabcdefghij"},
        {"a moved block back in place",
         [](Document& d) {
             const Bytes cut = d.read({10, 16});
             d.replace({10, 16}, "");
             d.replace({10, 10}, cut);
         },
         3, loaded},  // the block comes back as a copy in the append buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        d.load(Bytes(loaded));
        c.edits(d);
        EXPECT_EQ(d.text(), c.text);
        EXPECT_EQ(d.piece_count(), c.pieces);
        EXPECT_EQ(d.row_count(), 1 + static_cast<std::size_t>(c.text.find("\r\n") != Bytes::npos));
        if (c.pieces == 1) {
            const auto whole = d.contiguous({0, d.size()});
            ASSERT_TRUE(whole.has_value());
            EXPECT_EQ(Bytes(*whole), c.text);
        }
    }
}

// Every piece view from an offset runs to the end of its piece, and the views in a row are the
// text.
TEST(DocumentPieces, PieceViewsCoverTheText) {
    RandomBytes rnd(7);
    Document d;
    d.load(rnd.bytes(3000));
    for (int i = 0; i < 200; ++i) {
        const std::size_t at = rnd.below(d.size() + 1);
        d.replace({at, std::min(d.size(), at + rnd.below(4))}, rnd.bytes(5));
    }
    Bytes joined;
    for (std::size_t at = 0; at < d.size();) {
        const BytesView v = d.piece_from(at);
        ASSERT_FALSE(v.empty());
        joined.append(v);
        at += v.size();
    }
    EXPECT_EQ(joined, d.text());
    EXPECT_THROW(d.piece_from(d.size()), std::out_of_range);
}

// Snapshots taken at random moments of random edits read, at the end, what the range held when
// each was taken: edits over the range, undo and redo, typing that grows the append buffer past
// its storage, large inserts adopted whole, and a load of another text.
TEST(DocumentPieces, SnapshotsKeepTheirBytes) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomBytes rnd(seed);
        Document d;
        d.load(rnd.bytes(2000));
        std::vector<std::pair<TextSnapshot, Bytes>> taken;
        for (int step = 0; step < 300; ++step) {
            const std::size_t op = rnd.below(100);
            const std::size_t a = rnd.below(d.size() + 1);
            const std::size_t b = a + rnd.below(d.size() - a + 1);
            if (op < 10) {
                taken.emplace_back(d.snapshot({a, b}), d.read({a, b}));
            } else if (op < 15) {
                d.undo();
            } else if (op < 18) {
                d.redo();
            } else if (op < 20) {
                d.replace({a, b}, Bytes(70000, 'L'));  // adopted as a buffer of its own
            } else if (op == 20) {
                d.load(rnd.bytes(500));
            } else {
                d.type({a, std::min(b, a + 3)}, rnd.bytes(6), step * 1000);
            }
        }
        for (const auto& [snap, bytes] : taken) {
            ASSERT_EQ(snap.size(), bytes.size());
            ASSERT_EQ(snap.bytes(), bytes);
        }
    }
    EXPECT_THROW(Document().snapshot({0, 1}), std::out_of_range);
}

// A snapshot shares only the buffers it reads: a few typed bytes copied from a large loaded
// text keep that text's buffer no longer than the document does.
TEST(DocumentPieces, SnapshotsKeepOnlyTheBuffersTheyRead) {
    Document d;
    Bytes big(1 << 20, 'b');
    d.load(std::move(big));
    d.type({10, 10}, "xyz", 0);
    const auto typed = std::make_unique<TextSnapshot>(d.snapshot({10, 13}));
    const auto both = std::make_unique<TextSnapshot>(d.snapshot({0, 20}));
    const char* const loaded = d.piece_from(0).data();
    d.load("new");
    EXPECT_EQ(typed->bytes(), "xyz");
    EXPECT_EQ(both->bytes(), Bytes(10, 'b') + "xyz" + Bytes(7, 'b'));
    std::size_t slices = 0;
    both->for_each_slice([&](BytesView v) {
        if (++slices == 1) {
            EXPECT_EQ(v.data(), loaded);  // the loaded buffer itself, not a copy
        }
    });
    EXPECT_EQ(slices, 3u);
    EXPECT_EQ(both->buffers_kept(), 2u);
    EXPECT_EQ(typed->buffers_kept(), 1u);
    EXPECT_EQ(TextSnapshot().buffers_kept(), 0u);
}

}  // namespace
}  // namespace kelpo
