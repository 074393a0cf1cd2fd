#pragma once
// The steps of the search component (PrepareSearch, DoFind, DoReplace, FindAgain) over the
// editor's bytes, with the state the component keeps between steps. The component reads the
// editor's whole text and selection (byte offsets), calls these, and carries out what they
// return: select, replace, show a result box. Dialogs, boxes, focus, scrolling and the
// HideAfterSearch close request stay with the component.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "search/find_options.h"
#include "search/search.h"
#include "search/sliced_search.h"
#include "text/bytes/byte_range.h"
#include "text/bytes/bytes.h"

namespace kelpo {

inline constexpr char kSearchResultsCaption[] = "Search Results";
inline constexpr char kReplaceResultsCaption[] = "Replace Results";
inline constexpr char kNotFoundFormat[] = "Search string \"%s\" not found.";
inline constexpr char kNoMoreFormat[] = "No more instances of \"%s\" found.";
inline constexpr char kReplacedFormat[] = "Replaced %d instances of \"%s\".";
inline constexpr char kReplaceQuestion[] = "Replace current text?";
inline constexpr char kConfirmCaption[] = "Confirm";

// format with each "%s" taken by s and each "%d" by the decimal n; the bytes of s are copied
// as they are, never read as format.
Bytes fill_message(BytesView format, BytesView s, std::int64_t n = 0);

// What a step reads of the editor: its whole text and its selection; and, from a caller
// that searches one unchanging text many times, that text's boundaries. An editor that keeps
// its text in pieces gives them as sliced instead of text, which is then not read.
struct EditorState {
    BytesView text;
    ByteRange selection;
    const BoundaryIndex* boundaries = nullptr;
    const SlicedText* sliced = nullptr;
    std::size_t size() const { return sliced ? sliced->size() : text.size(); }
};

// What a step reads of the dialog.
struct DialogTexts {
    BytesView find_text;
    BytesView replace_text;
    FindOptions options = frDown;
};

// The component's fields between steps.
struct SearchState {
    Bytes search_string;             // SearchString: the (cut) find text of the current search
    std::int64_t match_pos = -1;     // FMatchPos: whole-text offset of the last match; -1 none
    std::int64_t start_pos = -1;     // FStartPos: -1 when the last step searched the whole text
    bool replace_all = false;        // FReplaceAll
    std::int64_t replace_count = 0;  // FReplaceCount: replacements since the dialog opened
    bool last_was_replace = false;   // FLastWasReplace
};

struct SearchMessage {
    Bytes caption;
    Bytes text;
    bool operator==(const SearchMessage&) const = default;
};

// StartDialog's share: SearchString empty, FReplaceAll off, FReplaceCount 0. FMatchPos and
// FStartPos stay.
void start_dialog_period(SearchState& state);

// The find text a new dialog is preset with from the editor's selected bytes.
inline BytesView find_text_preset(BytesView selected) { return cut_dialog_text(selected); }

// The bytes a step searches: matches start at or after begin and end at or before end.
struct SearchWindow {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// From FStartPos: the whole text when it is -1; else with frDown the bytes from it to the end,
// without frDown the bytes before it.
SearchWindow search_window(std::int64_t start_pos, FindOptions options, std::size_t text_size);

// PrepareSearch: a find text (cut to 255 bytes) that differs from SearchString starts a new
// search over the whole text (and takes FReplaceAll from frReplaceAll); the same text searches
// on from the selection: after it with frDown, before its start without. Sets FMatchPos and
// returns the match, or npos.
std::size_t prepare_search(SearchState& state, const DialogTexts& dialog, const EditorState& editor);

// DoFind: what to select, or the box to show.
struct FindStep {
    std::optional<ByteRange> select;  // then scroll the caret into view and focus the editor
    std::optional<SearchMessage> message;
};

FindStep do_find(SearchState& state, const DialogTexts& dialog, const EditorState& editor);

enum class ReplaceAnswer { Yes, No, YesToAll };  // a box closed without a button is No

struct ReplaceOutcome {
    std::optional<TextEdit> edit;  // one undoable edit, in offsets of the text read
    // From a text read in slices, instead of edit: edits that make one undoable step,
    // ascending, in offsets of the text read, so applied from the last to the first.
    std::vector<TextEdit> edits;
    std::optional<ByteRange> selection;    // in the edited text; then scroll the caret
    std::optional<SearchMessage> message;  // after the edit
    std::size_t count = 0;
};

// One DoReplace call. Without prompting, replace_rest does the rest of the call at once: one
// replace step, or with FReplaceAll the whole run, in time linear in the text. With prompting
// the component loops: find_next, select and ask, replaced() after replacing the selection,
// and continues while continues(); once the prompt is off it hands the rest to replace_rest.
class ReplaceCall {
public:
    ReplaceCall(SearchState& state, bool show_replace_count);

    ReplaceOutcome replace_rest(const DialogTexts& dialog, const EditorState& editor);

    // The match to select and ask about; none when the search found nothing (then
    // closing_message()).
    std::optional<ByteRange> find_next(const DialogTexts& dialog, const EditorState& editor);
    // The component replaced the selected match with replacement: the text to select.
    ByteRange replaced(BytesView replacement);
    // The answer Yes to All (the component also switches PromptReplace off).
    void yes_to_all() { m_state.replace_all = true; }
    bool continues() const { return m_state.replace_all; }
    // The one closing box of a call whose search found nothing, if any.
    std::optional<SearchMessage> closing_message() const;

private:
    SearchState& m_state;
    std::int64_t m_count_before;
    bool m_show_replace_count;
};

enum class FindAgainStep { Nothing, Find, Replace };

// What FindAgain (and the search-again key) runs: nothing while SearchString is empty.
FindAgainStep find_again(const SearchState& state);

}  // namespace kelpo
