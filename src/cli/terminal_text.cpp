/*
 * Converts option text from UTF-8 to GBK and picks the language of messages. Each character is
 * measured, decoded to its code point and looked up, and the first one that fails ends the
 * conversion with a usage error.
 */
#include "cli/terminal_text.h"

#include <cstdio>

#include "app/messages.h"
#include "cli/verbs.h"
#include "text/encodings/encoding.h"
#include "text/gbk/gb18030.h"

namespace kelpo::cli {

namespace {

// Expects one whole character of one to four bytes, already checked by the caller. E4 B8 AD gives
// 4000 + E00 + 2D = 4E2D in hex. The FF mask undoes the sign extension of a negative char.
unsigned long code_point(std::string_view one) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned long>(one[i]) & 0xFF; };
    switch (one.size()) {
        case 1: return b(0);
        case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

std::string u_plus(unsigned long c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04lX", c);
    return buf;
}

}  // namespace

Bytes gbk_from_terminal(std::string_view utf8, const std::string& option) {
    Bytes out;
    // Enough for the whole result: two-byte forms replace characters of at least two UTF-8 bytes.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = utf8_char_length(utf8.substr(i));
        if (n == 0)
            throw usage_error("option " + option + " is not UTF-8 text (byte " + std::to_string(i) + ")",
                              "选项 " + option + " 不是 UTF-8 文本（第 " + std::to_string(i) + " 字节）");
        const std::string_view one = utf8.substr(i, n);
        i += n;
        if (n == 1) {
            out += one;
            continue;
        }
        const Gb18030Form form = form_of(static_cast<char32_t>(code_point(one)));
        // Characters that GB18030 writes in four bytes, such as U+1F600, stop here.
        if (form.length != 2)
            throw usage_error("option " + option + ": the character " + std::string(one) + " (" +
                                  u_plus(code_point(one)) + ") has no GBK form",
                              "选项 " + option + "：字符 " + std::string(one) + "（" +
                                  u_plus(code_point(one)) + "）没有 GBK 编码");
        form.append_to(out);
    }
    return out;
}

bool chinese_terminal() {
    // Read once, so all messages of a run share one language.
    static const bool chinese = chinese_locale_from_environment();
    return chinese;
}

std::string in_terminal_language(const std::string& english, const std::string& chinese) {
    return chinese_terminal() ? chinese : english;
}

std::string error_text(const std::exception& e) {
    return chinese_terminal() ? chinese_error_text(e) : std::string(e.what());
}

}  // namespace kelpo::cli
