#include "cli/verbs.h"

namespace kelpo::cli {

const std::vector<Verb>& all_verbs() {
    static const std::vector<Verb> verbs = {
        {"normalize", "", "line breaks to CR LF, as the editor loads and saves a file", {},
         run_normalize},
    };
    return verbs;
}

}  // namespace kelpo::cli
