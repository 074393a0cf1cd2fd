#include "cli/terminal_text.h"

#include <iconv.h>

#include <cstdio>
#include <optional>

#include "app/messages.h"
#include "cli/verbs.h"
#include "text/encoding.h"
#include "text/gbk.h"

namespace kelpo::cli {

namespace {

class Converter {
public:
    Converter() : m_cd(::iconv_open("GBK", "UTF-8")) {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw CliError(2, in_terminal_language("no UTF-8 to GBK converter on this system",
                                                   "本系统没有从 UTF-8 到 GBK 的编码转换器。"));
    }
    ~Converter() { ::iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // One character's UTF-8 bytes in GBK; empty when it has none.
    Bytes convert(std::string_view one) {
        char in[4], out[8];
        one.copy(in, sizeof in);
        char* ip = in;
        char* op = out;
        std::size_t il = one.size(), ol = sizeof out;
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(m_cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return {};
        return Bytes(out, op);
    }

private:
    iconv_t m_cd;
};

unsigned long code_point(std::string_view one) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned long>(one[i]) & 0xFF; };
    switch (one.size()) {
        case 1: return b(0);
        case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        default:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

std::string u_plus(unsigned long c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04lX", c);
    return buf;
}

bool is_gbk_pair(BytesView b) {
    return b.size() == 2 && is_gbk_lead(byte_at(b, 0)) && is_gbk_trail(byte_at(b, 1));
}

}  // namespace

Bytes gbk_from_terminal(std::string_view utf8, const std::string& option) {
    Bytes out;
    out.reserve(utf8.size());
    std::optional<Converter> converter;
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
        if (!converter) converter.emplace();
        const Bytes gbk = converter->convert(one);
        if (!is_gbk_pair(gbk))
            throw usage_error("option " + option + ": the character " + std::string(one) + " (" +
                                  u_plus(code_point(one)) + ") has no GBK form",
                              "选项 " + option + "：字符 " + std::string(one) + "（" +
                                  u_plus(code_point(one)) + "）没有 GBK 编码");
        out += gbk;
    }
    return out;
}

bool chinese_terminal() {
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
