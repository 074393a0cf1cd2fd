#include "app/guarded.h"

#include <QString>
#include <exception>

#include "app/prompts.h"

namespace kelpo {

void guarded(Prompts& prompts, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        prompts.error(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace kelpo
