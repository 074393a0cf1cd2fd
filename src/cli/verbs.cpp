#include "cli/verbs.h"

namespace kelpo::cli {

const std::vector<Verb>& all_verbs() {
    static const std::vector<Verb> verbs = {
        {"normalize", "", "line breaks to CR LF, as the editor loads and saves a file", {},
         run_normalize},
        {"scramble", "--by columns|rows --password N [--no-marker]",
         "scramble the cells of every row, or the order of the rows, with password N\n"
         "      (1-999999999); columns add a length marker to each row unless --no-marker",
         {{"--by", true}, {"--password", true}, {"--no-marker", false}}, run_scramble},
        {"unscramble", "--by columns|rows --password N [--marker|--no-marker]",
         "undo scramble with the same password; columns check the markers when more than\n"
         "      half the rows carry one, unless told; rows without a recognised marker are\n"
         "      listed on standard error, one number a line (exit status 1)",
         {{"--by", true}, {"--password", true}, {"--marker", false}, {"--no-marker", false}},
         run_unscramble},
    };
    return verbs;
}

}  // namespace kelpo::cli
