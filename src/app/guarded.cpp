/*
 * Turns a std::exception from a command into an error box; anything thrown of another type passes
 * through.
 */
#include "app/guarded.h"

#include <QString>
#include <exception>

#include "app/messages.h"
#include "app/prompts.h"

namespace kelpo {

void guarded(Prompts& prompts, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        prompts.error(QString::fromUtf8(chinese_error_text(e)));
    }
}

}  // namespace kelpo
