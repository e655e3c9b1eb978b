/*
 * Turns a tool's argument words into options and operands, or into an exit status with the text to
 * print. parse feeds the words to a Parser, which looks options up in the tool's table and in the
 * built-in help and version entries, and the first refused word ends the walk with status 2.
 * Messages are appended to the caller's strings; finish is the function that writes them to the
 * standard streams. The choice of English comes from the parsed options or the environment, and
 * EnglishEdition hands it on through the environment while it lives.
 */
#include "command_line.h"

#include "win/module.h"
#include "win/resource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxcli {

// The local static is built on the first call, so a table initialised earlier in another source
// file still copies a finished Option.
const Option& english_option() {
    static const Option option{"--english", 0, "", "messages and errors in English (also QX_ENGLISH=1)"};
    return option;
}

bool Arguments::has(std::string_view option) const {
    for (const auto& g : given_)
        if (g.first == option)
            return true;
    return false;
}

// Walks to the end so that the last one wins: "-o a -o b" gives "b". A flag also answers the empty
// string, so has() is what tells a given flag from an absent one.
std::string Arguments::value(std::string_view option) const {
    std::string v;
    for (const auto& g : given_)
        if (g.first == option)
            v = g.second;
    return v;
}

namespace {

const Option kHelp{"--help", 'h', "", "shows this help"};
const Option kVersion{"--version", 0, "", "shows the name and version"};

std::string option_label(const Option& o) {
    std::string label;
    if (o.short_name)
        label = std::string("-") + o.short_name + ", ";
    label += o.name;
    if (!o.value.empty())
        label += " " + o.value;
    return label;
}

} // namespace

// Holds the state of one parse. find answers pointers into tool.options, so the tool must outlive
// the parser.
struct Parser {
    const Tool& tool;
    std::string* err;
    Parsed result;

    // The built-in options are tried first, so a tool's table cannot replace --help, -h or
    // --version.
    const Option* find(std::string_view word) const {
        for (const Option* o : {&kHelp, &kVersion})
            if (matches(*o, word))
                return o;
        for (const Option& o : tool.options)
            if (matches(o, word))
                return &o;
        return nullptr;
    }
    static bool matches(const Option& o, std::string_view word) {
        // A dash and one letter is compared with short names only. Short options cannot be joined:
        // "-dx" is compared with the long names and so is not read as -d.
        if (word.size() == 2 && word[0] == '-' && word[1] != '-')
            return o.short_name && word[1] == o.short_name;
        return word == o.name;
    }
    bool refuse(const std::string& reason) {
        result.exit = usage_error(tool, reason, err);
        return false;
    }
    // One option word, and its value from `next` when it takes one.
    bool option(const std::string& word, const std::vector<std::string>& args, std::size_t* i) {
        // Only a word that starts with "--" is split, at its first "=": "--output=a=b" gives the
        // name "--output" and the value "a=b", while "-o=x" is looked up whole.
        const std::size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, eq);
        const Option* o = find(name);
        if (!o)
            return refuse("unknown option " + name);
        std::string value;
        if (o->value.empty()) {
            if (eq != std::string::npos)
                return refuse("option " + name + " takes no value");
        } else if (eq != std::string::npos) {
            value = word.substr(eq + 1);
        } else if (*i + 1 < args.size()) {
            // The next word is taken whatever it looks like, so "-o -d" makes "-d" the value.
            // Moving the caller's index keeps parse from reading that word again.
            value = args[++*i];
        } else {
            return refuse("option " + name + " needs a value (" + o->value + ")");
        }
        // Stored under the long name, so that has("--output") also finds "-o".
        result.args.given_.emplace_back(o->name, value);
        return true;
    }
};

// The exit status stays empty when the tool should go on. Help and version are answered only once
// all words are accepted, so an unknown option next to --help still gives status 2; help wins over
// version.
Parsed parse(const Tool& tool, const std::vector<std::string>& args, std::string* out, std::string* err) {
    Parser p{tool, err, {}};
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // Tested before each word: with a limit of 2, "a b -x" makes "-x" the third operand, but
        // "a -x b" still reads it as an option.
        if (options && p.result.args.operands.size() >= tool.options_end_after)
            options = false;
        if (options && word == "--") {
            options = false;
        } else if (options && word.size() > 1 && word[0] == '-') {
            if (!p.option(word, args, &i))
                return std::move(p.result);
        } else {
            // A lone "-" also lands here, as an option word needs more than one character.
            p.result.args.operands.push_back(word);
        }
    }
    const Arguments& a = p.result.args;
    if (a.has(kHelp.name)) {
        *out += help_text(tool);
        p.result.exit = 0;
    } else if (a.has(kVersion.name)) {
        const std::string v = version_text();
        if (v.empty()) {
            *err += tool.name + ": no version resource\n";
            p.result.exit = 1;
        } else {
            *out += v + "\n";
            p.result.exit = 0;
        }
    }
    return std::move(p.result);
}

std::string usage_text(const Tool& tool) {
    std::string text;
    // Later synopses are indented by seven spaces, the length of "usage: ", so that the names line
    // up.
    for (std::size_t i = 0; i < tool.usage.size(); ++i)
        text += std::string(i ? "       " : "usage: ") + tool.name + (tool.usage[i].empty() ? "" : " ") +
                tool.usage[i] + "\n";
    return text;
}

std::string help_text(const Tool& tool) {
    std::string text = usage_text(tool);
    if (!tool.description.empty())
        text += "\n" + tool.description + (tool.description.back() == '\n' ? "" : "\n");
    text += "\noptions:\n";
    std::vector<const Option*> all;
    for (const Option& o : tool.options)
        all.push_back(&o);
    all.push_back(&kHelp);
    all.push_back(&kVersion);
    // The widest label sets the column of the help texts. With "-h, --help" (10) as the widest,
    // "--version" (9) gets 10 - 9 + 2 = 3 spaces; the subtraction cannot go below zero.
    std::size_t width = 0;
    for (const Option* o : all)
        width = std::max(width, option_label(*o).size());
    for (const Option* o : all) {
        const std::string label = option_label(*o);
        text += "  " + label + std::string(width - label.size() + 2, ' ') + o->help + "\n";
    }
    return text;
}

int usage_error(const Tool& tool, const std::string& reason, std::string* err) {
    *err += tool.name + ": " + reason + "\n" + usage_text(tool);
    return 2;
}

std::optional<int> check_count(const Tool& tool, const Arguments& args, std::size_t least, std::size_t most,
                               std::string* err) {
    const std::size_t n = args.operands.size();
    if (n < least)
        return usage_error(tool, n ? "missing arguments" : "nothing to do", err);
    // operands[most] is the first one too many: with most = 1, "a b c" names "b". The largest
    // size_t as most means no upper limit.
    if (n > most)
        return usage_error(tool, "unexpected argument " + args.operands[most], err);
    return std::nullopt;
}

std::string version_text() {
    char path[win::MAX_PATH] = {};
    win::GetModuleFileNameA(0, path, sizeof path);
    std::vector<unsigned char> block(win::GetFileVersionInfoSizeA(path, nullptr));
    if (block.empty() ||
        !win::GetFileVersionInfoA(path, 0, static_cast<win::DWORD>(block.size()), block.data()))
        return "";
    void* value = nullptr;
    win::UINT size = 0;
    // This key stays in use when the resource has no translation entry.
    char key[64] = "040C04E4";
    if (win::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &size) && size >= 4) {
        // The entry holds two 16-bit words, low byte first, so the bytes 0C 04 E4 04 give
        // "040C04E4". Only the first translation is read.
        const auto* t = static_cast<const unsigned char*>(value);
        std::snprintf(key, sizeof key, "%02X%02X%02X%02X", t[1], t[0], t[3], t[2]);
    }
    auto field = [&](const char* name) -> std::string {
        const std::string sub = std::string("\\StringFileInfo\\") + key + "\\" + name;
        void* v = nullptr;
        win::UINT n = 0;
        if (!win::VerQueryValueA(block.data(), sub.c_str(), &v, &n) || !v)
            return "";
        return static_cast<const char*>(v);
    };
    const std::string name = field("ProductName"), version = field("FileVersion");
    if (name.empty() || version.empty())
        return "";
    return name + " " + version;
}

std::string where(const std::string& file, int line, int column) {
    std::string w = file;
    // A column without a line is dropped: a line of 0 and a column of 5 give just "FILE: ".
    if (line > 0) {
        w += ":" + std::to_string(line);
        if (column > 0)
            w += ":" + std::to_string(column);
    }
    return w + ": ";
}

namespace {
constexpr char kEnglishVariable[] = "QX_ENGLISH";
}

bool english(const Arguments& args) {
    if (args.has(english_option().name))
        return true;
    const char* env = std::getenv(kEnglishVariable);
    return env && *env && std::strcmp(env, "0") != 0;
}

EnglishEdition::EnglishEdition(bool on) : on_(on) {
    if (!on_)
        return;
    // Copied into a string before setenv, which may invalidate the pointer that getenv gave.
    if (const char* v = std::getenv(kEnglishVariable))
        previous_ = v;
    ::setenv(kEnglishVariable, "1", 1);
}

EnglishEdition::~EnglishEdition() {
    if (!on_)
        return;
    // An empty previous_ means the variable was unset, which differs from set to "", so it is
    // removed rather than emptied.
    if (previous_)
        ::setenv(kEnglishVariable, previous_->c_str(), 1);
    else
        ::unsetenv(kEnglishVariable);
}

int finish(int status, const std::string& out, const std::string& err) {
    std::fputs(out.c_str(), stdout);
    // Flushed first, so that the output comes before the errors when both streams go to one place.
    std::fflush(stdout);
    std::fputs(err.c_str(), stderr);
    return status;
}

std::string escaped(std::string_view text) {
    std::string out;
    char hex[8];
    // Read as unsigned, so that bytes from 0x80 up, as in UTF-8 text, pass unchanged. A backslash
    // becomes \x5C, which keeps a literal "\x0A" in the text apart from an escaped line feed.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace qxcli
