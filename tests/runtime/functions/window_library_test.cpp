// The window library's command entry driven directly.
#include "functions/window_library.h"

#include "support/frame_kit.h"
#include "functions/pending.h"
#include "language/vm/errors.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/pending.h"
#include "win/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qx {
namespace {

// Drives the window library through its command entry and calls rows of its function table on
// hand-made frames. Its variables live in a table shared by the program: binding gives each row
// storage, the helper here reads a row's description back, and closing takes the storage away
// again. No context is involved, so requests carry a null one. The last test covers the parser
// that rewrites an open request in place.
DESCRVARIABLE variable(std::uint16_t row) {
    DESCRVARIABLE out{};
    DEMANDEVARIABLE request{nullptr, &out};
    EXPECT_EQ(QRBIB3_bCommande(libcmd::Variable, row, &request), 1u);
    return out;
}

TEST(WindowLibrary, CommandMap) {
    // Accepted with a null argument, unlike the numbers in the next loop, which are refused.
    for (std::int16_t c : {7, 13, 14})
        EXPECT_EQ(QRBIB3_bCommande(c, 0, nullptr), 1u) << c;
    for (std::int16_t c : {0, 4, 5, 6, 10, 12, 15, -3})
        EXPECT_EQ(QRBIB3_bCommande(c, 0, nullptr), 0u) << c;
}

TEST(WindowLibrary, OpensDescribesBindsAndCloses) {
    // Taken before the open, so that the count after the close shows whether everything bound in
    // between was released.
    const std::size_t blocks = win::global_blocks_live();
    LIBRAIRIE slot{};
    // Starts as a pointer that is not null, so that the null found later must have been written by
    // the command.
    slot.context = &slot; // cleared by the open
    ASSERT_EQ(QRBIB3_bCommande(libcmd::Open, 0, &slot), 1u);
    EXPECT_EQ(slot.context, nullptr);
    ASSERT_EQ(QRBIB3_bCommande(libcmd::Describe, 0, &slot), 1u);
    EXPECT_EQ(slot.number, libnum::Window);
    EXPECT_STREQ(slot.trace_file, "c:\\qlibib3.txt");
    EXPECT_EQ(slot.functions.count, 163);
    EXPECT_EQ(slot.variables.count, 9);
    EXPECT_EQ(slot.first_extension, 100);
    EXPECT_EQ(slot.last_extension, 102);

    ASSERT_EQ(QRBIB3_bCommande(libcmd::BindVariables, 0, nullptr), 1u);
    struct Case {
        std::uint8_t type;
        std::uint16_t size;
    } expected[9] = {{5, 4}, {5, 4}, {5, 4}, {5, 4}, {3, 2}, {15, 21}, {15, 4}, {15, 31}, {15, 21}};
    // Types and sizes are compared in row order, so moving a row in the table means moving it here
    // too.
    for (std::uint16_t i = 0; i < 9; ++i) {
        const DESCRVARIABLE d = variable(i);
        EXPECT_TRUE(win::arena::contains(d.storage)) << i;
        EXPECT_EQ(d.type, expected[i].type) << i;
        EXPECT_EQ(d.size, expected[i].size) << i;
        // Fills the whole size, end byte included, which also leaves a value for the second
        // binding to clear.
        std::memset(d.storage, 0x41, d.size); // each fits its storage
    }
    EXPECT_STREQ(kQrbib3Variables[8].french, "AccepteFinSession");
    // Binding again clears the values.
    ASSERT_EQ(QRBIB3_bCommande(libcmd::BindVariables, 0, nullptr), 1u);
    EXPECT_EQ(static_cast<const char*>(variable(7).storage)[0], 0);
    DESCRVARIABLE out{};
    DEMANDEVARIABLE request{nullptr, &out};
    // Nine rows are numbered 0 to 8, so 9 is refused.
    EXPECT_EQ(QRBIB3_bCommande(libcmd::Variable, 9, &request), 0u);

    ASSERT_EQ(QRBIB3_bCommande(libcmd::Close, 0, nullptr), 1u);
    // A descriptor copied before the close still holds the old address; only the table itself is
    // reset.
    EXPECT_EQ(kQrbib3Variables[0].d.storage, nullptr);
    EXPECT_EQ(win::global_blocks_live(), blocks);
}

TEST(WindowLibrary, RowsWithoutEffectAndRowsNotBuilt) {
    test::Frame fusionne(1);
    fusionne.text(1, "x");
    // False with no error in the frame means something other than a function that is not
    // available, which leaves an error code.
    EXPECT_FALSE(kQrbib3Fonctions[42].handler(fusionne.f)); // reported as a syntax not processed
    EXPECT_EQ(cadre_u32(fusionne.f, cadre::Error), 0u);

    // The first row this version does not have.
    std::uint16_t row = 0;
    while (row < kQrbib3NbFonctions && kQrbib3Fonctions[row].handler != QRBIB3_bNonDisponible) ++row;
    // Keeps the index valid for the calls below: if no row used the shared handler, the test would
    // stop here.
    ASSERT_LT(row, kQrbib3NbFonctions);
    test::Frame absent(1);
    // Function codes count from 1 and table rows from 0.
    cadre_set_u16(absent.f, cadre::Function, static_cast<std::uint16_t>(row + 1));
    EXPECT_FALSE(kQrbib3Fonctions[row].handler(absent.f));
    EXPECT_EQ(cadre_u32(absent.f, cadre::Error), msg::NonDisponible);
}

// A window name is cut into its option characters (the first of each),
// its alias before "=" and its two numbers after ",".
TEST(WindowLibrary, AnOpenRequestsNameGivesItsOptionsAliasAndNumbers) {
    // The kind goes in as the options word and the option characters add bits to it. Only the
    // first of each character is taken out: in the fifth case the second \1 stays in the name. A
    // number is -1 when its comma is missing but 0 when the comma is there without digits, as in
    // "NOTE,x,". A leading "=" is dropped and gives an empty alias.
    struct Case {
        const char* text;
        std::uint16_t kind;
        const char *name, *alias;
        std::uint16_t options;
        std::int16_t first, second;
    } cases[] = {
        {"NOTE", 2, "NOTE", "", 2, -1, -1},
        {"A=NOTE,10,20", 3, "NOTE", "A", 3, 10, 20},
        {"NOTE,7", 3, "NOTE", "", 3, 7, -1},
        {"\1NO\2TE\3\4", 0, "NOTE", "", 0x0218, -1, -1}, // characters 1 to 4
        {"\1\1NOTE", 0, "\1NOTE", "", 0x0008, -1, -1},
        {"=NOTE", 0, "NOTE", "", 0, -1, -1},
        {"NOTE,x,", 0, "NOTE", "", 0, 0, 0},
        {"", 4, "", "", 4, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text, want = c.name;
        // The zeroed request supplies the end byte, because only the characters of the text are
        // copied in.
        std::uint8_t q[demande::Taille] = {};
        std::memcpy(q + demande::Nom, text.data(), text.size());
        bytes::put_u16(q, demande::Options, c.kind);
        FEN_AnalyseDemandeOuverture(q);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(q + demande::Nom)), want);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(q + demande::NomArbre)), c.alias);
        EXPECT_EQ(bytes::get_u16(q, demande::Options), c.options);
        EXPECT_EQ(bytes::get_i16(q, demande::Mot1), c.first);
        EXPECT_EQ(bytes::get_i16(q, demande::Mot2), c.second);
    }
    // A null request must simply return; reaching the end of the test is the check.
    FEN_AnalyseDemandeOuverture(nullptr);
}

} // namespace
} // namespace qx
