/*
 * Decides for each find or replace step where it searches, runs the search, and records the
 * outcome in a SearchState that the next step reads. Both prepare_search and replace_rest go
 * through open_step, which compares the dialog's find text with the stored one and picks the
 * window. The offsets left in the state then choose between the result messages. Nothing here
 * edits the text: callers get ranges, edits and messages to carry out, and the next step relies on
 * the selection they pass back in.
 */
#include "search/search_state.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kelpo {
namespace {

// A negative start_pos means the step covered the whole text, so the string is absent; otherwise
// only the part beyond the selection was searched.
Bytes not_found_or_no_more(const SearchState& state) {
    return fill_message(state.start_pos >= 0 ? kNoMoreFormat : kNotFoundFormat, state.search_string);
}

// PrepareSearch up to the search itself: the new-or-same decision and the window.
SearchWindow open_step(SearchState& state, const DialogTexts& dialog, const EditorState& editor) {
    const BytesView find = cut_dialog_text(dialog.find_text);
    const bool down = has_option(dialog.options, frDown);
    const std::size_t n = editor.size();
    // The cut text is compared, byte for byte, so a find text over the limit still matches its
    // stored form, while a change of letter case alone starts a new search.
    if (state.search_string != find) {
        state.match_pos = -1;
        state.start_pos = -1;
        state.search_string = Bytes(find);
        // Taken only when a new search starts; repeating the same text keeps the earlier value,
        // including one set by yes_to_all.
        state.replace_all = has_option(dialog.options, frReplaceAll);
    } else {
        const ByteRange& sel = editor.selection;
        const std::size_t start = std::min(sel.start, n);
        // Clamping the length to n - start keeps the sum within the text: with n = 10 and a
        // selection from 8 to 14, start is 8 and from is 10.
        const std::size_t from = down ? start + std::min(sel.size(), n - start) : start;
        state.start_pos = static_cast<std::int64_t>(from);
    }
    return search_window(state.start_pos, dialog.options, n);
}

}  // namespace

Bytes fill_message(BytesView format, BytesView s, std::int64_t n) {
    Bytes out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A percent sign that ends the format or precedes another character falls through and is
        // copied unchanged.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out.append(s);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
            out.append(std::to_string(n));
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

void start_dialog_period(SearchState& state) {
    state.search_string.clear();
    state.replace_all = false;
    state.replace_count = 0;
}

SearchWindow search_window(std::int64_t start_pos, FindOptions options, std::size_t text_size) {
    // Tested before the cast, which would turn -1 into a huge offset that clamps to the end of the
    // text.
    if (start_pos < 0) return {0, text_size};
    const std::size_t at = std::min(static_cast<std::size_t>(start_pos), text_size);
    if (has_option(options, frDown)) return {at, text_size};
    return {0, at};
}

// Each direction passes on just one side of the window, which is enough because search_window
// leaves the other side at the edge of the text.
std::size_t prepare_search(SearchState& state, const DialogTexts& dialog, const EditorState& editor) {
    const SearchWindow window = open_step(state, dialog, editor);
    const bool down = has_option(dialog.options, frDown);
    std::size_t match;
    if (editor.sliced)
        match = down ? pos_forward(*editor.sliced, state.search_string, window.begin, dialog.options)
                     : pos_backward(*editor.sliced, state.search_string, window.end, dialog.options);
    else
        match = down ? pos_forward(editor.text, state.search_string, window.begin, dialog.options,
                                   editor.boundaries)
                     : pos_backward(editor.text, state.search_string, window.end, dialog.options,
                                    editor.boundaries);
    state.match_pos = match == npos ? -1 : static_cast<std::int64_t>(match);
    return match;
}

FindStep do_find(SearchState& state, const DialogTexts& dialog, const EditorState& editor) {
    state.last_was_replace = false;
    FindStep step;
    const std::size_t match = prepare_search(state, dialog, editor);
    if (match != npos) step.select = ByteRange::at(match, state.search_string.size());
    else step.message = SearchMessage{kSearchResultsCaption, not_found_or_no_more(state)};
    return step;
}

ReplaceCall::ReplaceCall(SearchState& state, bool show_replace_count)
    : m_state(state), m_count_before(state.replace_count), m_show_replace_count(show_replace_count) {
    m_state.last_was_replace = true;
}

std::optional<ByteRange> ReplaceCall::find_next(const DialogTexts& dialog, const EditorState& editor) {
    const std::size_t match = prepare_search(m_state, dialog, editor);
    if (match == npos) return std::nullopt;
    return ByteRange::at(match, m_state.search_string.size());
}

// Valid only after a find_next that found a match, since match_pos supplies the start of the
// inserted text.
ByteRange ReplaceCall::replaced(BytesView replacement) {
    ++m_state.replace_count;
    return ByteRange::at(static_cast<std::size_t>(m_state.match_pos), replacement.size());
}

// A replace-all run that replaced something reports its total only if the count stood at 0 when
// the call began, so a later call in the same dialog period ends without a box.
std::optional<SearchMessage> ReplaceCall::closing_message() const {
    if (m_state.replace_count == 0 || !m_state.replace_all)
        return SearchMessage{kReplaceResultsCaption, not_found_or_no_more(m_state)};
    if (m_show_replace_count && m_count_before == 0)
        return SearchMessage{kReplaceResultsCaption,
                             fill_message(kReplacedFormat, m_state.search_string, m_state.replace_count)};
    return std::nullopt;
}

ReplaceOutcome ReplaceCall::replace_rest(const DialogTexts& dialog, const EditorState& editor) {
    const SearchWindow window = open_step(m_state, dialog, editor);
    const bool down = has_option(dialog.options, frDown);
    const std::size_t bound = down ? window.begin : window.end;
    // Read after open_step, which may just have set replace_all from the dialog; npos is a limit
    // no run can reach.
    const std::size_t max_count = m_state.replace_all ? npos : 1;
    ReplaceRunResult run = editor.sliced ? replace_run(*editor.sliced, m_state.search_string,
                                                       dialog.replace_text, bound, dialog.options, max_count)
                                         : replace_run(editor.text, m_state.search_string,
                                                       dialog.replace_text, bound, dialog.options, max_count);
    ReplaceOutcome out;
    out.count = run.count;
    if (run.count == 0) {
        m_state.match_pos = -1;
        out.message = closing_message();
        return out;
    }
    const ByteRange inserted = ByteRange::at(run.last_start, dialog.replace_text.size());
    // Added before closing_message, which reads the total: from 0, a run of 3 reports 3.
    m_state.replace_count += static_cast<std::int64_t>(run.count);
    if (editor.sliced) out.edits = std::move(run.edits);
    else out.edit = std::move(run.edit);  // the whole replaced stretch: no second copy
    out.selection = inserted;
    if (!m_state.replace_all) {
        m_state.match_pos = static_cast<std::int64_t>(inserted.start);
        return out;
    }
    // The search after the last replacement, from the inserted text, found nothing.
    m_state.start_pos = static_cast<std::int64_t>(down ? inserted.end : inserted.start);
    m_state.match_pos = -1;
    out.message = closing_message();
    return out;
}

// An empty search string is also what start_dialog_period leaves, so there is nothing to repeat
// until a step stores a find text.
FindAgainStep find_again(const SearchState& state) {
    if (state.search_string.empty()) return FindAgainStep::Nothing;
    return state.last_was_replace ? FindAgainStep::Replace : FindAgainStep::Find;
}

}  // namespace kelpo
