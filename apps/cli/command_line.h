// The command line of a tool: `--help`/`-h` prints its help on standard
// output (status 0), `--version` its name and version from its own version
// resource, and an unknown option, a missing value or a wrong operand count
// is refused with a one-line reason and the usage on standard error
// (status 2). Options may come anywhere among the operands; `--` ends them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxcli {

struct Option {
    std::string name;    // "--force"
    char short_name = 0; // 'f' for -f, or 0
    std::string value;   // the name of its value ("DIR"), empty for a flag
    std::string help;
};

struct Tool {
    std::string name;               // "qxasm"
    std::vector<std::string> usage; // one synopsis per line, without the name
    std::string description;        // what the tool does, for --help
    std::vector<Option> options;    // besides --help, -h and --version
    // After this many operands every later word is an operand, even one that
    // starts with '-' (the arguments a tool passes on).
    std::size_t options_end_after = static_cast<std::size_t>(-1);
};

class Arguments {
public:
    bool has(std::string_view option) const;
    // The last value given to the option; empty when it was not given.
    std::string value(std::string_view option) const;
    std::vector<std::string> operands;

private:
    friend struct Parser;
    std::vector<std::pair<std::string, std::string>> given_;
};

// What the command line asks: run with `args`, or end at once with `exit`
// (help or version printed, or a usage error).
struct Parsed {
    std::optional<int> exit;
    Arguments args;
};

// Output goes to the strings, for the caller to print (tests call tools'
// run functions in process).
Parsed parse(const Tool& tool, const std::vector<std::string>& args, std::string* out, std::string* err);

// "NAME: REASON", then the usage, on `err`; answers 2.
int usage_error(const Tool& tool, const std::string& reason, std::string* err);
// Refuses an operand count outside [least, most]; answers 2 when refused.
std::optional<int> check_count(const Tool& tool, const Arguments& args, std::size_t least, std::size_t most,
                               std::string* err);

std::string usage_text(const Tool& tool);
std::string help_text(const Tool& tool);
// "NAME VERSION" from the program's version resource; empty without one.
std::string version_text();

// "FILE:LINE:COLUMN: " (or "FILE:LINE: " with no column, "FILE: " with no
// line), the start of every message about a place in a file.
std::string where(const std::string& file, int line = 0, int column = 0);

// The English edition: the option --english given, or QX_ENGLISH set to
// anything but "" or "0". (A function, so that tools' option tables built at
// start-up can hold it.)
const Option& english_option();
bool english(const Arguments& args);

// While it lives, asks the runtime instances the tool starts for the English
// edition (through QX_ENGLISH) when `on`; the environment is put back after.
class EnglishEdition {
public:
    explicit EnglishEdition(bool on);
    ~EnglishEdition();
    EnglishEdition(const EnglishEdition&) = delete;
    EnglishEdition& operator=(const EnglishEdition&) = delete;

private:
    bool on_;
    std::optional<std::string> previous_;
};

// Text from outside as it may be shown or put in a comment of a generated
// source: control bytes and backslashes written as \xNN, so that it can
// neither act on a terminal nor end a comment line.
std::string escaped(std::string_view text);

// Prints what a tool answered and returns its status.
int finish(int status, const std::string& out, const std::string& err);

} // namespace qxcli
