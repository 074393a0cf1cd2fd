/*
 * Goes through the dragged addresses in order and stops at the first local one, passing over
 * remote ones.
 */
#include "editor/dropped_file.h"

#include <QMimeData>
#include <QUrl>

namespace kelpo {

std::optional<QString> dropped_file(const QMimeData* data) {
    if (!data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

}  // namespace kelpo
