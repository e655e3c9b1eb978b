// Every case of the case file of the text functions (also checked by
// string_reference.py against its own computation) run through the handlers.
#include "support/case_file.h"
#include "handler_kit.h"

#include "functions/string_functions.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace qx::test {
namespace {

// Runs a text file of cases through the handlers of the text functions. Each case is a list of
// fields: the function's double name, its syntax number, its arguments and, last, the expected
// result. The name selects a handler and the result kind to ask for, argument() turns each
// argument field into a typed value, and the first letter of the last field decides what is
// compared. Cases are counted for each function, so a table entry without a case fails the test.
struct Function {
    LibraryHandler handler;
    std::uint8_t result_kind;
};

// French/English names as the case file writes them (UTF-8).
const std::map<std::string, Function>& functions() {
    // Built on the first call and kept until the program ends, so the references and iterators
    // handed out stay valid.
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

// The first character gives the type and the value starts at the third, so a two-character field
// is an empty value. A shorter field makes substr throw. Integers that cannot be read throw too,
// while an unreadable real becomes 0.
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
        // Currency is handed on as text, without a detour through a double that could round it.
        return Arg::currency(value);
    default:
        return Arg::text(unescape(value));
    }
}

class StringCases : public HandlerTest {};

TEST_F(StringCases, EveryCaseOfTheCaseFile) {
    int cases = 0;
    std::map<std::string, int> per_function;
    // Handed to the reader so that the case file can set the separators its cases are formatted
    // with.
    const auto intl = [this](const std::string& decimal, const std::string& thousands) {
        set_intl(decimal.c_str(), thousands.c_str());
    };
    const std::string failure = read_cases(std::string(QX_FIXTURES) + "/functions/string_cases.txt", intl,
                                           [&](const CaseLine& c) {
        const std::vector<std::string>& fields = c.fields;
        SCOPED_TRACE("line " + std::to_string(c.number) + ": " + c.text);
        const auto fn = functions().find(fields[0]);
        // A fatal check inside the lambda leaves only the lambda: this case ends uncounted, but
        // the test function itself is not left.
        ASSERT_NE(fn, functions().end()) << "unknown function " << fields[0];
        std::vector<Arg> args;
        // Arguments start at field 2 and stop before the last. With five fields, 2 and 3 are
        // arguments and 4 is the expected result; with three there are none.
        for (std::size_t i = 2; i + 1 < fields.size(); ++i)
            args.push_back(argument(fields[i]));
        Call call(static_cast<std::uint16_t>(std::stoi(fields[1])), args, fn->second.result_kind, c.capacity, ctx);
        const Outcome o = run(fn->second.handler, call);
        const std::string& expected = fields.back();
        const std::string value = expected.substr(2);
        switch (expected[0]) {
        // An error case compares the message id alone, since a handler that raises gives no answer
        // to look at.
        case 'e':
            EXPECT_EQ(o.error_id, std::stoul(value));
            break;
        case 't':
            // The result is read only after the handler has returned true; otherwise the frame
            // need not hold one.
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
            // Compared exactly, with no tolerance: the result must be the very double that the
            // expected text reads as.
            EXPECT_EQ(call.result_real(), std::strtod(value.c_str(), nullptr));
            break;
        default:
            ADD_FAILURE() << "bad expected result " << expected;
        }
        ++cases;
        // A function that never gets here is created with 0 by the lookup in the final loop, and
        // so fails there.
        ++per_function[fields[0]];
    });
    EXPECT_EQ(failure, "");
    // Each function of the table has its cases in the file.
    for (const auto& [name, f] : functions())
        EXPECT_GT(per_function[name], 0) << name;
    // Guards against a file that is read without complaint but holds no case.
    EXPECT_GT(cases, 0);
}

} // namespace
} // namespace qx::test
