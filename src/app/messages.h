#pragma once
// The sentences Kelpo says about what went wrong, in Chinese. No Qt here: kelpo-text says
// the same under a Chinese locale. Every text is UTF-8; paths go in as their bytes.

#include <exception>
#include <stdexcept>
#include <string>

namespace kelpo {

// An error whose what() is already the sentence to show (UTF-8).
class ShownError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The sentence for an error a command ended with. Library errors are said from their kind
// and errno; CapacityError keeps its fixed English text; a ShownError is its own text; any
// other exception is its what() as it is.
std::string chinese_error_text(const std::exception& e);

// A system error number in Chinese: the common ones from a table, any other as
// "系统错误 N（English）".
std::string chinese_errno_text(int error_number);

// The texts the window uses for its own refusals.
inline constexpr const char* kNoPrinterText = "没有可用的默认打印机，未打印任何内容。";
inline constexpr const char* kPrintNotStartedText = "无法开始打印，未打印任何内容。";
inline constexpr const char* kOutOfMemoryText = "内存不足，命令没有完成。请关闭其他程序或保存文本后再试。";

// true when the locale variables (LC_ALL, then LC_MESSAGES, then LANG, the first one set)
// name a Chinese locale ("zh_CN.UTF-8", "zh_TW", "zh").
bool chinese_locale_from_environment();

}  // namespace kelpo
