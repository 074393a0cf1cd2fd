/*
 * Builds the one table that ties each command name to its help text, the options it accepts and
 * the function that carries it out. Entries are positional aggregates, so their values must follow
 * the field order of struct Verb. Most commands set run and receive the text as rows; find and
 * replace pass nullptr there and set run_text, which takes the whole normalised text. find also
 * sets report, so its offsets are never converted to the output encoding.
 */
#include "cli/verbs.h"

namespace kelpo::cli {

// In an option pair, true means that a value follows: --by needs columns or rows, while
// --no-marker stands alone. Listing an option only makes it acceptable. Whether it is required, or
// excludes another, is for the command's own function to check, as with --marker and --no-marker.
const std::vector<Verb>& all_verbs() {
    // Built on the first call and kept until the program ends, so a pointer to an entry stays
    // valid.
    static const std::vector<Verb> verbs = {
        {"normalize", "", "line breaks to CR LF, as the editor loads and saves a file", {}, run_normalize},
        {"h2v", "", "turn horizontal reading into vertical reading (at most 256 lines)", {}, run_h2v},
        {"v2h", "", "turn vertical reading into horizontal reading (at most 256 lines)", {}, run_v2h},
        {"mirror", "", "mirror every line cell by cell, swapping paired brackets and quotes", {}, run_mirror},
        {"add-lines", "", "insert an empty line between every two lines", {}, run_add_lines},
        {"add-columns", "", "put two spaces after every two-byte cell of every line", {}, run_add_columns},
        {"remove-lines",
         "",
         "remove lines made only of spaces, tabs and carriage returns",
         {},
         run_remove_lines},
        {"remove-spaces", "", "remove every space and tab", {}, run_remove_spaces},
        {"scramble",
         "--by columns|rows --password N [--no-marker]",
         "scramble the cells of every row, or the order of the rows, with password N\n"
         "      (1-999999999); columns add a length marker to each row unless --no-marker",
         {{"--by", true}, {"--password", true}, {"--no-marker", false}},
         run_scramble},
        {"unscramble",
         "--by columns|rows --password N [--marker|--no-marker]",
         "undo scramble with the same password; columns check the markers when more than\n"
         "      half the rows carry one, unless told; rows without a recognised marker are\n"
         "      listed on standard error, one number a line (exit status 1)",
         {{"--by", true}, {"--password", true}, {"--marker", false}, {"--no-marker", false}},
         run_unscramble},
        {"find",
         "--pattern TEXT|--pattern-file FILE [--up] [--match-case] [--whole-word]",
         "print the byte offset (from 0) of each match that Find Next selects in turn,\n"
         "      one a line, upward with --up; exit status 1 when there is none",
         {{"--pattern", true},
          {"--pattern-file", true},
          {"--up", false},
          {"--match-case", false},
          {"--whole-word", false}},
         nullptr,
         run_find,
         true},
        {"replace",
         "--pattern TEXT|--pattern-file FILE --with TEXT|--with-file FILE [--up]\n"
         "      [--match-case] [--whole-word]",
         "replace every match as Replace All does and write the text; the count of\n"
         "      replacements goes to standard error. TEXT is UTF-8 and is converted to GBK;\n"
         "      FILE gives raw bytes, a final newline included",
         {{"--pattern", true},
          {"--pattern-file", true},
          {"--with", true},
          {"--with-file", true},
          {"--up", false},
          {"--match-case", false},
          {"--whole-word", false}},
         nullptr,
         run_replace},
    };
    return verbs;
}

}  // namespace kelpo::cli
