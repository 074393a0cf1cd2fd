/*
 * Returns an owned copy of what follows a path's last slash.
 */
#include "text/bytes/path_name.h"

namespace kelpo {

Bytes strip_path(BytesView path) {
    const auto slash = path.rfind('/');
    return Bytes(slash == BytesView::npos ? path : path.substr(slash + 1));
}

}  // namespace kelpo
