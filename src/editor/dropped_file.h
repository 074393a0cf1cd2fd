#pragma once

#include <QString>
#include <optional>

class QMimeData;

namespace kelpo {

// The first local file among dragged data's addresses, if any: a file dropped on the window
// opens it, so the editor does not take it as text.
std::optional<QString> dropped_file(const QMimeData* data);

}  // namespace kelpo
