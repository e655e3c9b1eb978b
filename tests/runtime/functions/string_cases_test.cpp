// Every case of the case file of the text functions (also checked by
// string_reference.py against its own computation) run through the handlers.
#include "handler_kit.h"

#include "functions/string_functions.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace qx::test {
namespace {

struct Function {
    LibraryHandler handler;
    std::uint8_t result_kind;
};

// French/English names as the case file writes them (UTF-8).
const std::map<std::string, Function>& functions() {
    static const std::map<std::string, Function> table = {
        {"Majuscule/Upper", {QRSTD_Majuscule, kind::Text}},
        {"Minuscule/Lower", {QRSTD_Minuscule, kind::Text}},
        {"SansEspace/NoSpace", {QRSTD_SansEspace, kind::Text}},
        {"Complete/Complete", {QRSTD_Complete, kind::Text}},
        {"Taille/Length", {QRSTD_Taille, kind::Short}},
        {"Asc/Asc", {QRSTD_Asc, kind::Short}},
        {"Val/Val", {QRSTD_Val, kind::Real}},
        {"Caract/Charact", {QRSTD_Caract, kind::Text}},
        {"Droite/Right", {QRSTD_Droite, kind::Text}},
        {"Gauche/Left", {QRSTD_Gauche, kind::Text}},
        {"Milieu/Middle", {QRSTD_Milieu, kind::Text}},
        {"Position/Position", {QRSTD_Position, kind::Short}},
        {"R\xc3\xa9p\xc3\xa8te/RepeatString", {QRSTD_Repete, kind::Text}},
        {"VersCha\xc3\xaene/ToString", {QRSTD_VersChaine, kind::Text}},
        {"Inverse/Reverse", {QRSTD_Inverse, kind::Text}},
        {"ExtraitCha\xc3\xaene/ExtractString", {QRSTD_ExtraitChaine, kind::Text}},
        {"Num\xc3\xa9riqueVersCha\xc3\xaene/NumToString", {QRSTD_NumeriqueVersChaine, kind::Text}},
        {"Remplace/Replace", {QRSTD_Remplace, kind::Text}},
    };
    return table;
}

std::string unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char n = field[++i];
        if (n == 'x') {
            out += static_cast<char>(std::strtoul(field.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            fields.back() += line.substr(i++, 2);
        } else if (line[i] == '|') {
            fields.emplace_back();
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

Arg argument(const std::string& field) {
    const std::string value = field.substr(2);
    switch (field[0]) {
    case 'i':
        return Arg::i32(static_cast<std::int32_t>(std::stol(value)));
    case 'h':
        return Arg::i16(static_cast<std::int16_t>(std::stoi(value)));
    case 'r':
        return Arg::real(std::strtod(value.c_str(), nullptr));
    case 'm':
        return Arg::currency(value);
    default:
        return Arg::text(unescape(value));
    }
}

class StringCases : public HandlerTest {};

TEST_F(StringCases, EveryCaseOfTheCaseFile) {
    std::ifstream in(std::string(QX_FIXTURES) + "/functions/string_cases.txt", std::ios::binary);
    ASSERT_TRUE(in);
    std::uint32_t capacity = 65520;
    std::string line;
    int number = 0, cases = 0;
    std::map<std::string, int> per_function;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        if (line.rfind("@capacity ", 0) == 0) {
            capacity = static_cast<std::uint32_t>(std::stoul(line.substr(10)));
            continue;
        }
        if (line.rfind("@intl ", 0) == 0) {
            const std::string seps = unescape(line.substr(6));
            ASSERT_EQ(seps.size(), 2u) << "line " << number;
            set_intl(seps.substr(0, 1).c_str(), seps.substr(1, 1).c_str());
            continue;
        }
        const std::vector<std::string> fields = split(line);
        ASSERT_GE(fields.size(), 3u) << "line " << number;
        const auto fn = functions().find(fields[0]);
        ASSERT_NE(fn, functions().end()) << "line " << number << ": unknown function " << fields[0];
        std::vector<Arg> args;
        for (std::size_t i = 2; i + 1 < fields.size(); ++i)
            args.push_back(argument(fields[i]));
        Call call(static_cast<std::uint16_t>(std::stoi(fields[1])), args, fn->second.result_kind, capacity, ctx);
        const Outcome o = run(fn->second.handler, call);
        const std::string& expected = fields.back();
        const std::string value = expected.substr(2);
        SCOPED_TRACE("line " + std::to_string(number) + ": " + line);
        switch (expected[0]) {
        case 'e':
            EXPECT_EQ(o.error_id, std::stoul(value));
            break;
        case 't':
            ASSERT_TRUE(o.answered && o.answer);
            EXPECT_EQ(call.result_kind(), kind::Text);
            EXPECT_EQ(call.result_text(), unescape(value));
            break;
        case 'i':
            ASSERT_TRUE(o.answered && o.answer);
            EXPECT_EQ(call.result_kind(), kind::Short);
            EXPECT_EQ(call.result_integer(), std::stoll(value));
            break;
        case 'r':
            ASSERT_TRUE(o.answered && o.answer);
            EXPECT_EQ(call.result_kind(), kind::Real);
            EXPECT_EQ(call.result_real(), std::strtod(value.c_str(), nullptr));
            break;
        default:
            ADD_FAILURE() << "bad expected result " << expected;
        }
        ++cases;
        ++per_function[fields[0]];
    }
    // Each function of the table has its cases in the file.
    for (const auto& [name, f] : functions())
        EXPECT_GT(per_function[name], 0) << name;
    EXPECT_GT(cases, 0);
}

} // namespace
} // namespace qx::test
