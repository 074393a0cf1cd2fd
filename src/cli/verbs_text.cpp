#include "cli/verbs.h"

namespace kelpo::cli {

// Loading already normalised the breaks; saving writes the rows as they are.
int run_normalize(ByteLines&, const Options&, std::ostream&) { return 0; }

}  // namespace kelpo::cli
