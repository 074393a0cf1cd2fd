#pragma once
// The words and glyphs of the whole-text commands in UTF-8, without Qt, so that every front end
// (the window through command_texts.h, the web page) shows the same ones.

#include <string>
#include <string_view>
#include <vector>

#include "reshape/reshape_result.h"
#include "text/bytes/line_list.h"

namespace kelpo::words {

// The glyph a toggle button shows for a mark; empty for none.
constexpr std::string_view toggle_glyph(ReshapeMark mark) {
    switch (mark) {
        case ReshapeMark::turned_vertical: return "→";
        case ReshapeMark::turned_horizontal: return "↓";
        case ReshapeMark::lines_added: return "◎";
        case ReshapeMark::lines_removed: return "○";
        case ReshapeMark::columns_added: return "◆";
        case ReshapeMark::spaces_removed: return "◇";
        case ReshapeMark::none: break;
    }
    return {};
}
// The glyphs of the two buttons that never toggle: mirror and restore.
inline constexpr std::string_view kMirrorGlyph = "Ф";
inline constexpr std::string_view kRestoreGlyph = "回";

// The box after a transpose refused for too many rows, and after one that turned word wrap off.
inline constexpr std::string_view kTooManyLines = "文章超过256行.不能执行!";
inline constexpr std::string_view kLongLines = "由于超长，暂时取消了自动换行。";

// The password dialog as a scramble or an unscramble shows it.
struct PasswordWords {
    std::string_view caption;
    std::string_view prompt;
    std::string_view marker;
};
inline constexpr PasswordWords kScramblePassword{
    "设定加密密码", "密码必须为数字,请牢记密码，否则文章无法复原.    (建议设密码前先存盘)", "加入标记符"};
inline constexpr PasswordWords kUnscramblePassword{
    "输入加密密码", "请输入解压密码,请确保密码正确，否则文章无法复原。", "检验标记符"};
constexpr const PasswordWords& password_words(bool unscramble) {
    return unscramble ? kUnscramblePassword : kScramblePassword;
}

// "还原出错行：", then each 1-based row number after nine spaces, a line each.
inline std::string unmarked_rows(const std::vector<RowIndex>& rows) {
    std::string text = "还原出错行：\n";
    for (const RowIndex row : rows) text += std::string(9, ' ') + std::to_string(row) + '\n';
    return text;
}

}  // namespace kelpo::words
