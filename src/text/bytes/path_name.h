#pragma once

#include "text/bytes/bytes.h"

namespace kelpo {

// The file-name part of a path: the bytes after its last '/' (all of it when there is none;
// empty when it ends in '/'). A '/' is never a GBK trail byte, so no character is split.
Bytes strip_path(BytesView path);

}  // namespace kelpo
