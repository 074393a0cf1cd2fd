#pragma once
// The one guard around every handler that can throw: menu items, quick buttons, search steps,
// the editor's own context menu, queued opens.

#include <functional>

namespace kelpo {

class Prompts;

// Runs command; an exception ends it and is said in Chinese in the error box, so the program
// keeps running with the document as the command left it (commands check before they change).
void guarded(Prompts& prompts, const std::function<void()>& command);

}  // namespace kelpo
