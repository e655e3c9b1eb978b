// The text functions in a started instance, called by their codes through the
// runtime-library registry: the engine converts the arguments as the name
// table says, gives its work buffer as the result buffer, and reports the
// errors the handlers raise in the function's name.
#include "registry_kit.h"

namespace qx {
namespace {

class StringRegistry : public test::RegistryTest {};

TEST_F(StringRegistry, TextResultsComeBackAsStrings) {
    struct Case {
        std::uint16_t code;
        std::vector<Arg> args;
        std::string expected;
    } cases[] = {
        {0x0101, {text("\xe9t\xe9 \xe1")}, "ETE \xe1"},                      // Majuscule
        {0x0104, {i16(5), i16(3)}, "5  "},                                 // Complete: any value as text
        {0x010B, {text("abcdef"), r8(2.9), i16(-1)}, "bcdef"},             // Milieu: numbers as integers
        {0x010F, {r8(3.14159), text("%5.2f")}, " 3.14"},                   // VersChaine
        {0x010F, {i16(-7)}, "-7"},
        {0x0111, {text("a;b"), i16(2), text(";")}, "b"},                   // ExtraitChaine
        {0x0192, {i16(12345), text("8ds")}, "  12.345"},                   // NumeriqueVersChaine
        {0x0193, {text("a-b-c"), text("-"), text("+")}, "a+b+c"},          // Remplace
    };
    for (const Case& c : cases) {
        ASSERT_EQ(call(c.code, c.args), 0u) << std::hex << c.code;
        EXPECT_EQ(result_string(), c.expected) << std::hex << c.code;
    }
}

TEST_F(StringRegistry, NumbersAndLongTexts) {
    ASSERT_EQ(call(0x010C, {text("abcabc"), text("c"), i16(4)}), 0u); // Position
    EXPECT_EQ(result_type(), type::I16);
    EXPECT_EQ(bytes::get_i16(result()), 6);
    ASSERT_EQ(call(0x0107, {text(" 12.5abc")}), 0u); // Val
    EXPECT_EQ(result_type(), type::R8);
    EXPECT_EQ(bytes::get_f64(result()), 12.5);
    // The work buffer holds results far longer than a frame's own 50 bytes.
    ASSERT_EQ(call(0x010D, {text("ab"), i16(3000)}), 0u); // Repete
    const std::string long_text = result_string();
    EXPECT_EQ(long_text.size(), 6000u);
    EXPECT_EQ(long_text.substr(5996), "abab");
}

TEST_F(StringRegistry, ErrorsNameTheFunction) {
    EXPECT_EQ(call(0x0108, {i16(256)}), 223u); // Caract
    EXPECT_EQ(ctx->error->during, "Caract/Charact");
    EXPECT_EQ(call(0x010D, {text("ab"), i16(32767)}), 193u); // Repete: beyond the work buffer
    EXPECT_EQ(ctx->error->during, "R\xe9p\xe8te/RepeatString");
    EXPECT_EQ(call(0x0192, {i16(1), text("5q")}), 104u); // NumeriqueVersChaine
    EXPECT_EQ(ctx->error->during, "Num\xe9riqueVersCha\xeene/NumToString");
    EXPECT_EQ(call(0x010F, {i16(1), text("%s")}), 104u); // VersChaine
}

} // namespace
} // namespace qx
