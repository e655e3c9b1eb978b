// The built-in functions' names read as data agree with what a started
// instance's library registry answers.
#include "registry_kit.h"

#include "functions/builtin_names.h"

#include <string>

namespace qx::test {
namespace {

TEST(BuiltinNames, CodesByNameAndRecordsByCode) {
    // Codes are written as high byte * 256 + low byte, so Max is 256 + 57 = 313. The French and
    // the English name of a function share one code, and an unknown or empty name has none.
    struct Case {
        const char* name;
        std::optional<std::uint16_t> code;
    } cases[] = {
        {"Max", 1 * 256 + 57},
        {"MAX", 1 * 256 + 57},
        {"Majuscule", 1 * 256 + 1},
        {"upper", 1 * 256 + 1},
        // Compared without accents, as the registry compares.
        {"R\xe9p\xe8te", 1 * 256 + 13},
        {"repete", 1 * 256 + 13},
        {"RepeatString", 1 * 256 + 13},
        {"InfoObjet", 3 * 256 + 104},
        {"Nulle", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(builtin_function_code(c.name), c.code);
    }
    // The view is five bytes long with a zero inside. A look-up that stopped at the zero would
    // find Max, so the full length has to count.
    EXPECT_EQ(builtin_function_code(std::string_view("Max\0x", 5)), std::nullopt);
    ASSERT_NE(builtin_function(1 * 256 + 1), nullptr);
    EXPECT_STREQ(builtin_function(1 * 256 + 1)->english, "Upper");
    // A code without a record answers null, so callers must test the pointer before using it.
    for (std::uint16_t code : {0, 1 * 256 + 0, 2 * 256 + 1, 1 * 256 + 255, 0xFFFF})
        EXPECT_EQ(builtin_function(code), nullptr) << code;
    EXPECT_TRUE(builtin_function_works(*builtin_function(1 * 256 + 1)));
    // Having a name and a code does not mean that a function works: InfoObjet is found above, yet
    // answers false here.
    EXPECT_FALSE(builtin_function_works(*builtin_function(3 * 256 + 104)));
}

class BuiltinNamesInAnInstance : public RegistryTest {};

TEST_F(BuiltinNamesInAnInstance, EveryNameHasTheRegistrysCode) {
    int checked = 0;
    for (const BuiltinLibrary& lib : builtin_libraries()) {
        for (std::uint16_t i = 0; i < lib.tables->function_count; ++i) {
            const ENTREENOMS& f = lib.tables->functions[i];
            for (const char* name : {f.french, f.english}) {
                std::uint16_t code = 0;
                // The registry's answer is the reference for both spellings.
                const int kind = QRINTERF_nChercheNom(table, name, nullptr, &code, nullptr);
                // A function that needs an unloaded library first is hidden
                // from the registry's look-up.
                if (f.init_library && kind == namekind::Unknown)
                    continue;
                ASSERT_EQ(kind, namekind::Function) << lib.name << " " << name;
                EXPECT_EQ(builtin_function_code(name), code) << lib.name << " " << name;
                // Compares addresses: the record must be the library table's own entry, not an
                // equal copy.
                EXPECT_EQ(builtin_function(code), &f) << lib.name << " " << name;
                ++checked;
            }
        }
    }
    // Without this check, empty tables or a skip of every name would pass unnoticed.
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace qx::test
