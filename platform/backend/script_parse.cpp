// Input scripts: the text of commands, parsed whole before it runs.
// docs/input-scripts.md is the format.
#include "layer/backend.h"

#include "layer/codepage.h"
#include "win/input.h"
#include "win/messages.h"

#include <cctype>
#include <sstream>

namespace win::backend {

namespace {

// Turns script text into a list of commands, or into one error that names the line. parse_script
// reads line by line: split cuts a line into words, the first word in upper case picks a branch,
// and the branch checks the arguments and stores them as numbers or text. One bad line discards
// the whole result. The order in which numbers are stored is a contract with ScriptDriver::next,
// which reads them by index.
struct KeyName {
    const char* name;
    int vk;
};
// Names must be in upper case, because key_code raises the word before it compares. Several names
// may share a code.
constexpr KeyName key_names[] = {
    {"ENTER", VK_RETURN},   {"RETURN", VK_RETURN}, {"ESC", VK_ESCAPE},     {"ESCAPE", VK_ESCAPE},
    {"TAB", VK_TAB},        {"SPACE", VK_SPACE},   {"BACK", VK_BACK},      {"BACKSPACE", VK_BACK},
    {"DELETE", VK_DELETE},  {"DEL", VK_DELETE},    {"INSERT", VK_INSERT},  {"HOME", VK_HOME},
    {"END", VK_END},        {"PGUP", VK_PRIOR},    {"PRIOR", VK_PRIOR},    {"PGDN", VK_NEXT},
    {"NEXT", VK_NEXT},      {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},    {"UP", VK_UP},
    {"DOWN", VK_DOWN},      {"SHIFT", VK_SHIFT},   {"CTRL", VK_CONTROL},   {"CONTROL", VK_CONTROL},
    {"ALT", VK_MENU},       {"MENU", VK_MENU},     {"F1", VK_F1},          {"F2", VK_F2},
    {"F3", VK_F3},          {"F4", VK_F4},         {"F5", VK_F5},          {"F6", VK_F6},
    {"F7", VK_F7},          {"F8", VK_F8},         {"F9", VK_F9},          {"F10", VK_F10},
    {"F11", VK_F11},        {"F12", VK_F12},       {"CANCEL", VK_CANCEL},  {"PAUSE", VK_PAUSE},
};

struct AnswerName {
    const char* name;
    int id;
};
// Upper case here too. An id must not be 0, which the search in parse_script uses for "not found".
constexpr AnswerName answer_names[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT},
                                       {"RETRY", IDRETRY},   {"IGNORE", IDIGNORE}, {"YES", IDYES},
                                       {"NO", IDNO},         {"TRYAGAIN", 10},     {"CONTINUE", 11},
                                       {"HELP", IDHELP}};

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Splits a line into words; a word in double quotes keeps its spaces and
// takes \" and \\ escapes. Answers false on an unterminated quote.
bool split(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
    // words and quoted grow in step, so quoted[i] tells how words[i] was written.
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A comment starts only where a word could start: in a#b the sign is part of the word.
        if (line[i] == '#')
            break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash before another character stays as it is, so "C:\dir" needs no
                // doubling. At the end of a text it must be doubled, or it would escape the
                // closing quote.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    w += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed)
                return false;
            // Pushed even when empty, so "" counts as an argument. No space is needed after the
            // closing quote: "a"b makes two words.
            words.push_back(w);
            quoted.push_back(true);
        } else {
            // Past its first character, a bare word treats quotes and # as ordinary characters.
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                w += line[i++];
            words.push_back(w);
            quoted.push_back(false);
        }
    }
    return true;
}

bool number(const std::string& s, long& out) {
    if (s.empty())
        return false;
    std::size_t used = 0;
    try {
        // Base 0 lets the prefix choose: 0x10 is 16, 010 is 8. stol throws when there are no
        // digits or the value does not fit a long, which becomes false below.
        out = std::stol(s, &used, 0);
    } catch (...) {
        return false;
    }
    // Rejects trailing characters: for "12px" only 2 of 4 are used.
    return used == s.size();
}

bool key_code(const std::string& word, int& vk) {
    std::string u = upper(word);
    for (const KeyName& k : key_names)
        if (u == k.name) {
            vk = k.vk;
            return true;
        }
    // Letters and digits have their uppercase ASCII character as virtual-key code, so "c" gives
    // 0x43.
    if (u.size() == 1 && std::isalnum(static_cast<unsigned char>(u[0]))) {
        vk = u[0];
        return true;
    }
    long n;
    // Other keys can be given as hexadecimal codes from 0x01 to 0xFF. A plain "112" is refused;
    // 0x70 is the way to write it.
    if (u.size() > 2 && u.compare(0, 2, "0X") == 0 && number(word, n) && n > 0 && n < 256) {
        vk = static_cast<int>(n);
        return true;
    }
    return false;
}

} // namespace

std::optional<std::vector<ScriptDriver::Command>> parse_script(const std::string& script,
                                                               const std::string& name, std::string* error) {
    std::vector<ScriptDriver::Command> commands;
    std::istringstream in(script);
    std::string line;
    int n = 0;
    // Captures n by reference, so the message carries the line being read at the time of the call.
    auto bad = [&](const std::string& why) {
        if (error)
            *error = name + ":" + std::to_string(n) + ": " + why;
        return std::optional<std::vector<ScriptDriver::Command>>();
    };
    while (std::getline(in, line)) {
        ++n;
        // getline cuts at the line feed, which leaves the carriage return of a CR LF ending.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> w;
        std::vector<bool> q;
        if (!split(line, w, q))
            return bad("unterminated quoted text");
        // Blank and comment lines are skipped after n was raised, so reported numbers match the
        // script's own lines.
        if (w.empty())
            continue;
        ScriptDriver::Command c;
        c.line = n;
        c.verb = upper(w[0]);
        std::size_t argc = w.size() - 1;
        // Does not check the bounds of w. Callers test argc first and depend on || stopping there.
        auto numbers_from = [&](std::size_t first, std::size_t count) {
            for (std::size_t i = first; i < first + count; ++i) {
                long v;
                if (!number(w[i], v))
                    return false;
                c.numbers.push_back(v);
            }
            return true;
        };
        // Stores a button even when the word is absent (0, left), because next reads n[2] in any
        // case. -1 marks an unknown name.
        auto button_at = [&](std::size_t i) {
            if (i >= w.size()) {
                c.numbers.push_back(0);
                return true;
            }
            std::string b = upper(w[i]);
            c.numbers.push_back(b == "LEFT" ? 0 : b == "RIGHT" ? 1 : b == "MIDDLE" ? 2 : -1);
            return c.numbers.back() >= 0;
        };
        const std::string& v = c.verb;
        if (v == "MOVE") {
            if (argc != 2 || !numbers_from(1, 2))
                return bad("move takes X Y");
        } else if (v == "CLICK" || v == "DBLCLICK" || v == "DOWN" || v == "UP") {
            if (argc < 2 || argc > 3 || !numbers_from(1, 2))
                return bad(w[0] + " takes X Y [left|right|middle]");
            if (!button_at(3))
                return bad("unknown button \"" + w[3] + "\"");
        } else if (v == "CLICKIN" || v == "DBLCLICKIN") {
            if (argc < 3 || argc > 4 || !numbers_from(2, 2))
                return bad(w[0] + " takes TITLE X Y [left|right|middle]");
            c.text = utf8_to_cp1252(w[1]);
            if (!button_at(4))
                return bad("unknown button \"" + w[4] + "\"");
        } else if (v == "WHEEL") {
            if (argc != 3 || !numbers_from(1, 3))
                return bad("wheel takes X Y DELTA");
        } else if (v == "KEY" || v == "KEYDOWN" || v == "KEYUP") {
            if (argc != 1)
                return bad(w[0] + " takes one key, such as F4, ALT+F4 or CTRL+C");
            std::string keys = w[1];
            std::size_t start = 0;
            for (;;) {
                // Cuts the chord at its plus signs: for ALT+F4 the first is at 3, giving "ALT",
                // then start is 4 and the rest is "F4". Searching from start + 1 keeps a leading
                // plus inside its part. A trailing plus leaves an empty part, which key_code
                // refuses.
                std::size_t plus = keys.find('+', start + 1);
                std::string part = keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                int vk;
                if (!key_code(part, vk))
                    return bad("unknown key \"" + part + "\"");
                c.numbers.push_back(vk);
                if (plus == std::string::npos)
                    break;
                start = plus + 1;
            }
            // next plays just n[0] for these two, so a chord would lose its other keys.
            if (v != "KEY" && c.numbers.size() != 1)
                return bad(w[0] + " takes a single key");
        } else if (v == "TYPE") {
            // A single bare word is refused as well; the quotes are required.
            if (argc != 1 || !q[1])
                return bad("type takes one quoted text");
            c.text = utf8_to_cp1252(w[1]);
        } else if (v == "WAIT") {
            // numbers[0] exists only once numbers_from has succeeded, so the range tests must come
            // last.
            if (argc != 1 || !numbers_from(1, 1) || c.numbers[0] < 0 || c.numbers[0] > 86400000)
                return bad("wait takes milliseconds (0 to 86400000)");
        } else if (v == "IDLE" || v == "CLOSE" || v == "AWAY") {
            if (argc != 0)
                return bad(w[0] + " takes nothing");
        } else if (v == "ANSWER") {
            if (argc != 1)
                return bad("answer takes a button: OK, CANCEL, YES, NO, ABORT, RETRY, IGNORE");
            std::string a = upper(w[1]);
            long id = 0;
            for (const AnswerName& an : answer_names)
                if (a == an.name)
                    id = an.id;
            if (!id)
                return bad("unknown answer \"" + w[1] + "\"");
            c.numbers.push_back(id);
        } else if (v == "SCREENSHOT") {
            if (argc != 1)
                return bad("screenshot takes a file name");
            // Kept as written, whereas titles and typed text are converted to code page 1252.
            c.text = w[1];
        } else {
            return bad("unknown command \"" + w[0] + "\"");
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

} // namespace win::backend
