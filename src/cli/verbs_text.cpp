#include "cli/verbs.h"

namespace kelpo::cli {

// The breaks were normalised as the rows were read; the rows go out as they are.
int run_normalize(ByteLines& text, const Options&, Output& out, std::ostream&) {
    return write_rows(text, out, [](RowOutput&) { return false; });
}

}  // namespace kelpo::cli
