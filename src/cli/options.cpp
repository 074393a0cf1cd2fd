/*
 * Turns the words after the program name into an Invocation, in two passes over the same list. The
 * verb is looked up first, because its own option table decides which names are accepted beyond
 * the common output and encoding options. The first pass only looks for --help; the second goes
 * left to right and throws a usage error, in English and Chinese, at the first word that does not
 * fit.
 */
#include "cli/options.h"

#include <algorithm>

namespace kelpo::cli {

namespace {

const Verb& find_verb(const std::string& name) {
    for (const Verb& v : all_verbs())
        if (name == v.name) return v;
    throw usage_error("unknown command '" + name + "' (see kelpo-text --help)",
                      "没有命令“" + name + "”（见 kelpo-text --help）");
}

// The result points into the verb's own table, so it lives only as long as that does; null means
// the verb has no such option.
const OptionSpec* find_option(const Verb& verb, const std::string& name) {
    const auto it = std::find_if(verb.options.begin(), verb.options.end(),
                                 [&](const OptionSpec& o) { return name == o.name; });
    return it == verb.options.end() ? nullptr : &*it;
}

// The value of --encoding (auto) or --output-encoding (same); detect stands for either.
EncodingChoice encoding_choice(const std::string& option, const std::string& value, const char* keep) {
    // The spellings are matched exactly, so "Gbk" is refused, and so is "same" for --encoding.
    if (value == keep) return EncodingChoice::detect;
    if (value == "gbk" || value == "GBK") return EncodingChoice::gbk;
    if (value == "utf-8" || value == "UTF-8" || value == "utf8") return EncodingChoice::utf8;
    if (value == "utf-16" || value == "UTF-16" || value == "utf16") return EncodingChoice::utf16;
    if (value == "big5" || value == "Big5" || value == "BIG5") return EncodingChoice::big5;
    throw usage_error(
        "option " + option + " takes " + keep + ", gbk, utf-8, utf-16 or big5, not '" + value + "'",
        "选项 " + option + " 只能是 " + keep + "、gbk、utf-8、utf-16 或 big5，不能是“" + value + "”");
}

CliError twice(const std::string& option) {
    return usage_error("option " + option + " given twice", "选项 " + option + " 给出了两次");
}

}  // namespace

Invocation parse_invocation(const std::vector<std::string>& words) {
    if (words.empty())
        throw usage_error("no command given (see kelpo-text --help)", "没有给出命令（见 kelpo-text --help）");
    Invocation inv;
    // The Invocation keeps this address, so the verb table must outlive it.
    inv.verb = &find_verb(words[0]);
    // This runs before any checking, so help wins over errors elsewhere: "-o --help" asks for
    // help, not for a file of that name.
    for (std::size_t i = 1; i < words.size() && words[i] != "--"; ++i)
        if (words[i] == "--help") {
            inv.help = true;
            return inv;
        }
    // Kept apart from inv.input, whose default "-" could not tell a given "-" from none: "- a.txt"
    // must count as two inputs.
    std::optional<std::string> input;
    bool options_done = false;
    bool input_encoding_given = false, output_encoding_given = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string w = words[i];
        // A lone "-" is too short to be an option and so names an input, as does an empty word.
        const bool is_option = !options_done && w.size() > 1 && w[0] == '-';
        if (!is_option) {
            if (input)
                throw usage_error("more than one input given: '" + *input + "' and '" + w + "'",
                                  "给出了不止一个输入：“" + *input + "”和“" + w + "”");
            input = w;
            continue;
        }
        if (w == "--") {
            options_done = true;
            continue;
        }
        std::optional<std::string> value;
        // Only long options split, at the first "=": "--output=a=b" gives the value "a=b", while
        // "-o=x" stays one unsplit name.
        if (const auto eq = w.find('='); w.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = w.substr(eq + 1);
            w.resize(eq);
        }
        // Moving i on keeps the loop from reading the value again as a word. The next word is
        // taken whatever it looks like, so "-o -x" names the file "-x".
        auto take_value = [&]() -> std::string {
            if (value) return *value;
            if (i + 1 >= words.size())
                throw usage_error("option " + w + " needs a value", "选项 " + w + " 需要一个值");
            return words[++i];
        };
        if (w == "-o" || w == "--output") {
            if (inv.output) throw twice(w);
            inv.output = take_value();
            if (inv.output->empty())
                throw usage_error("option " + w + " needs a file name", "选项 " + w + " 需要一个文件名");
            continue;
        }
        if (w == "--encoding" || w == "--output-encoding") {
            const bool input_side = w == "--encoding";
            // A flag is needed because an explicit "auto" or "same" stores detect, which is also
            // the default.
            bool& given = input_side ? input_encoding_given : output_encoding_given;
            if (given) throw twice(w);
            given = true;
            (input_side ? inv.input_encoding : inv.output_encoding) =
                encoding_choice(w, take_value(), input_side ? "auto" : "same");
            continue;
        }
        const OptionSpec* option = find_option(*inv.verb, w);
        if (!option)
            throw usage_error("command '" + std::string(inv.verb->name) + "' has no option " + w,
                              "命令“" + std::string(inv.verb->name) + "”没有选项 " + w);
        if (inv.options.count(w)) throw twice(w);
        if (option->takes_value) {
            inv.options[w] = take_value();
        } else {
            // "--name=" is refused here too: its value is empty but present.
            if (value) throw usage_error("option " + w + " takes no value", "选项 " + w + " 不带值");
            inv.options[w] = "";
        }
    }
    if (input) inv.input = *input;
    return inv;
}

}  // namespace kelpo::cli
