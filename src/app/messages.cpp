/*
 * Turns a caught exception into one Chinese sentence in UTF-8. chinese_error_text picks the path
 * by the exception's dynamic type: file and encoding errors go to a function that switches on the
 * kind of failure and fills in path, line or reason, and what no case covers falls back to what().
 * System error numbers are looked up in a table, with the system's own text for the rest. The
 * locale check stands apart from this and reads the environment anew at each call.
 */
#include "app/messages.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "text/bytes/capacity.h"
#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

namespace kelpo {

namespace {

// The text is a bare phrase without a full stop, because file_text sets it after a colon and adds
// the stop itself.
struct ErrnoText {
    int number;
    const char* text;
};

// The reasons a user meets when opening and saving; the rest keep the system's English.
constexpr ErrnoText kErrnoTexts[] = {
    {EPERM, "不允许的操作"},
    {ENOENT, "没有那个文件或目录"},
    {EIO, "输入/输出错误"},
    {ENXIO, "没有那个设备或地址"},
    {EBADF, "文件描述符无效"},
    {ENOMEM, "内存不足"},
    {EACCES, "权限不够"},
    {EBUSY, "设备或资源忙"},
    {EEXIST, "文件已存在"},
    {EXDEV, "不能跨文件系统链接"},
    {ENODEV, "没有那个设备"},
    {ENOTDIR, "路径中有一项不是目录"},
    {EISDIR, "这是一个目录"},
    {EINVAL, "无效的参数"},
    {ENFILE, "系统中打开的文件过多"},
    {EMFILE, "打开的文件过多"},
    {ETXTBSY, "文本文件忙"},
    {EFBIG, "文件过大"},
    {ENOSPC, "设备上没有空间"},
    {ESPIPE, "无法在管道或设备中定位"},
    {EROFS, "只读文件系统"},
    {EMLINK, "链接过多"},
    {EPIPE, "管道已断开"},
    {ENAMETOOLONG, "文件名过长"},
    {ELOOP, "符号链接的层数过多"},
    {EOVERFLOW, "数值超出范围"},
    {EOPNOTSUPP, "不支持的操作"},
    {ETIMEDOUT, "连接超时"},
    {ESTALE, "文件句柄已失效"},
    {EDQUOT, "超出磁盘配额"},
    {ECANCELED, "操作已取消"},
};

// “path”: the bytes as given, between Chinese quotation marks.
std::string quoted(const std::string& path) { return "“" + path + "”"; }

// An open failure with ENOENT on /a.txt becomes 无法打开文件“/a.txt”：没有那个文件或目录。
std::string file_text(const FileError& e) {
    const std::string file = quoted(e.path());
    const std::string why = chinese_errno_text(e.error_number());
    switch (e.failure()) {
        case FileFailure::open: return "无法打开文件" + file + "：" + why + "。";
        case FileFailure::read: return "无法读取文件" + file + "：" + why + "。";
        case FileFailure::create: return "无法创建文件" + file + "：" + why + "。";
        case FileFailure::write: return "无法写入文件" + file + "：" + why + "。";
        // Two paths appear here: the file that could not be written and the copy that holds the
        // earlier text.
        case FileFailure::copy_kept:
            return "无法写入文件" + file + "：" + why + "。原来的文本保存在" + quoted(e.copy()) + "中。";
        case FileFailure::zero_byte:
            return "无法打开文件" + file + "：偏移 " + std::to_string(e.offset()) +
                   " 处有一个零字节，这不是文本文件。";
        // The switch has no default label, so a compiler that warns about unhandled enumerators
        // can point out a new kind; until it gets a case, what() is shown.
        case FileFailure::other: break;
    }
    return e.what();
}

// What the accessors hold depends on the failure: code() is an offset for the zero byte kinds, a
// surrogate for lone_surrogate, and a byte sequence or character for the Big5 kinds. Check the
// kind before using them in a new sentence.
std::string encoding_text(const EncodingError& e) {
    const std::string file = quoted(e.name());
    const std::string read_as = "无法以 " + e.detail() + " 读取" + file + "：";
    const std::string line = "第 " + std::to_string(e.line()) + " 行";
    switch (e.failure()) {
        case EncodingFailure::no_converter: return "本系统没有从 " + e.detail() + " 的编码转换器。";
        case EncodingFailure::wide_encoding:
            return "无法打开文件" + file + "：这是 " + e.detail() + " 文本（以 " + e.detail() +
                   " 字节顺序标记开头）；墨舟只读 GBK、UTF-8、UTF-16 和 Big5 文件。";
        case EncodingFailure::not_utf8: return "无法按 UTF-8 读取" + file + "：其中有不是 UTF-8 的字节。";
        case EncodingFailure::no_form:
            // An empty detail or "UTF-8" takes the UTF-8 sentence below; any other, such as
            // "Big5", is named as the encoding the file was read in.
            if (!e.detail().empty() && e.detail() != "UTF-8") return read_as + "它含有 GB18030 没有的字符。";
            return "无法按 UTF-8 读取" + file + "：其中有 GB18030 无法表示的字符。";
        case EncodingFailure::escape_character:
        // Both kinds concern saving, so the sentence names no file and advises another encoding.
        case EncodingFailure::escape_beside_bytes:
            return "文本中有 U+F780-U+F7FF 之间的字符，UTF-8 文件用它们表示不是字符的字节；"
                   "请保存为 GBK。";
        case EncodingFailure::zero_byte:
            return "无法打开文件" + file + "：偏移 " + e.code() + " 处有一个零字节，这不是文本文件。";
        case EncodingFailure::no_utf16_mark:
            return read_as + "它不以 UTF-16 字节顺序标记（FF FE 或 FE FF）开头。";
        case EncodingFailure::marked_zero_byte:
            // The mark at the start shows that the zero byte belongs to UTF-16 text, so the
            // sentence tells the user how to open the file instead of calling it no text file.
            return read_as + "它以 UTF-16 字节顺序标记开头，偏移 " + e.code() +
                   " 处是零字节，应以 UTF-16 打开。";
        case EncodingFailure::zero_character: return read_as + line + "有零字符 U+0000。";
        case EncodingFailure::lone_surrogate: return read_as + line + "有不成对的代理项 " + e.code() + "。";
        case EncodingFailure::odd_length: return read_as + line + "末尾只有半个字符（文件的长度是奇数）。";
        case EncodingFailure::not_converted: return read_as + line + "无法转换。";
        case EncodingFailure::not_big5: return read_as + line + "的 " + e.code() + " 不是 Big5 字符。";
        case EncodingFailure::big5_other_form:
            return read_as + line + "的 " + e.code() + " 在 Big5 里另有写法 " + e.other() +
                   "，保存后文件会变样。";
        case EncodingFailure::big5_no_byte:
            return "无法以 Big5 保存：" + line + "的字节 " + e.code() + " 不是字符，Big5 写不出它。";
        case EncodingFailure::big5_no_character:
            return "无法以 Big5 保存：" + line + "的“" + e.code() + "”（" + e.other() + "）Big5 里没有。";
        case EncodingFailure::other: break;
    }
    return e.what();
}

}  // namespace

std::string chinese_errno_text(int error_number) {
    for (const ErrnoText& t : kErrnoTexts)
        if (t.number == error_number) return t.text;
    // strerror may reuse its buffer on the next call; the text is copied into the string at once.
    // On Linux, ECONNREFUSED is not in the table and gives 系统错误 111 with the system's text in
    // brackets.
    return "系统错误 " + std::to_string(error_number) + "（" + std::strerror(error_number) + "）";
}

// The pointer form of dynamic_cast gives null on a mismatch, so the types can be tried in turn,
// and derived classes match too. bad_alloc needs its own sentence because its what() tells a user
// nothing.
std::string chinese_error_text(const std::exception& e) {
    if (const auto* f = dynamic_cast<const FileError*>(&e)) return file_text(*f);
    if (const auto* c = dynamic_cast<const EncodingError*>(&e)) return encoding_text(*c);
    if (dynamic_cast<const std::bad_alloc*>(&e)) return kOutOfMemoryText;
    // CapacityError and ShownError say what they mean already.
    return e.what();
}

// The first variable with a value decides alone, even against a later one: LC_ALL=C with
// LANG=zh_CN.UTF-8 gives false. An empty variable counts as unset.
bool chinese_locale_from_environment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string_view v(value);
        // "zh" must be the whole value or be followed by a separator, so "zh_TW.Big5" passes and
        // "zho" does not.
        return v == "zh" || v.starts_with("zh_") || v.starts_with("zh.") || v.starts_with("zh@");
    }
    return false;
}

}  // namespace kelpo
