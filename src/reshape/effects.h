#pragma once
// What a whole-text command hands back to the window besides the rows it rewrote. Texts here
// are UTF-8 (they are shown by the window, never stored in a document).

#include <string_view>

namespace kelpo {

// The editor as the transpose sees it: its width in pixels and whether word wrap is on.
struct EditorView {
    int width = 0;
    bool word_wrap = false;
};

// Effects in the order the window shows them: the panel text, then word wrap off, then the
// message; the rows go back into the editor after the message has been closed.
struct SpecialEffects {
    int panel = -1;              // status panel whose text the command sets; -1: none
    std::string_view glyph;      // that text
    bool word_wrap_off = false;  // wrap off, its menu check cleared, both scroll bars shown
    std::string_view message;    // a plain message box; empty: none
    bool refused = false;        // the command stopped before touching the rows
};

// Status panel texts of the three toggles (panels 0-2) and their design texts.
inline constexpr std::string_view kGlyphH2v = "→";           // after 横读变竖读
inline constexpr std::string_view kGlyphV2h = "↓";           // after 竖读变横读; design text
inline constexpr std::string_view kGlyphAddLines = "◎";      // after 加空行; design text
inline constexpr std::string_view kGlyphRemoveLines = "○";   // after 去空行
inline constexpr std::string_view kGlyphAddColumns = "◆";    // after 加空列
inline constexpr std::string_view kGlyphRemoveSpaces = "◇";  // after 去空格; design text

inline constexpr std::string_view kTooManyLinesMessage = "文章超过256行.不能执行!";
inline constexpr std::string_view kLongLinesMessage = "由于超长，暂时取消了自动换行。";

}  // namespace kelpo
