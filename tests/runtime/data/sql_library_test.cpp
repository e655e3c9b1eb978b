// The SQL library's command entry, its context and variables block, and the
// handlers that belong to the language engine.
#include "data/sql_library.h"

#include "support/frame_kit.h"
#include "data/pending.h"
#include "language/values/dynstring.h"
#include "language/vm/errors.h"
#include "layer/arena.h"
#include "win/memory.h"
#include "win/user.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Exercises the command entry SQL_bCommande, whose first argument picks the action and whose other
// two change meaning with it, and then calls some function handlers directly on hand-made frames.
// A context runs from Open, through Describe, BindVariables and Variable, to Close, which must
// free the context and the texts held in its variables. The fixture counts global and arena blocks
// before each test and compares them afterwards, so a forgotten release fails in TearDown even
// when the test body passes.
class SqlLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        win::msgbox::clear_journal();
        // Answers each message box at once, so that a handler that shows one does not wait for a
        // user.
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        blocks_ = win::global_blocks_live();
        arena_blocks_ = win::arena::stats().live_blocks;
    }
    void TearDown() override {
        win::msgbox::set_responder(nullptr);
        EXPECT_EQ(win::global_blocks_live(), blocks_);
        EXPECT_EQ(win::arena::stats().live_blocks, arena_blocks_);
    }
    std::size_t blocks_ = 0, arena_blocks_ = 0;
};

TEST_F(SqlLibrary, CommandMap) {
    EXPECT_EQ(SQL_bCommande(libcmd::ModuleTable, 0, nullptr), 1u);
    for (std::int16_t c : {0, 4, 5, 6, 9, 10, 12, 13, 14, 15})
        EXPECT_EQ(SQL_bCommande(c, 0, nullptr), 0u) << c;
}

TEST_F(SqlLibrary, ContextLivesFromOpenToClose) {
    LIBRAIRIE slot{};
    ASSERT_EQ(SQL_bCommande(libcmd::Open, 0, &slot), 1u);
    auto* c = static_cast<SQLCONTEXTE*>(slot.context);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->variables);
    ASSERT_TRUE(c->row_buffer);
    EXPECT_EQ(c->connections, nullptr);
    EXPECT_STREQ(c->drivers[0].display, "ODBC");
    EXPECT_STREQ(c->drivers[0].prefix, "");
    EXPECT_EQ(c->drivers[1].kind, 3);
    EXPECT_STREQ(c->drivers[1].file, "QX553ORA.DLL");
    EXPECT_STREQ(c->drivers[2].prefix, "SQLSERVER:");
    EXPECT_STREQ(c->drivers[3].display, "Access");
    for (const auto& d : c->drivers)
        EXPECT_EQ(d.id, 0u); // none loaded yet

    ASSERT_EQ(SQL_bCommande(libcmd::Describe, 0, &slot), 1u);
    EXPECT_EQ(slot.number, libnum::Sql);
    EXPECT_STREQ(slot.trace_file, "c:\\qrsql.txt");
    EXPECT_EQ(slot.functions.count, 74);
    EXPECT_EQ(slot.constants.count, 3);
    EXPECT_EQ(slot.variables.count, 12);

    ASSERT_EQ(SQL_bCommande(libcmd::BindVariables, 0, c), 1u);
    DESCRVARIABLE out{};
    // The request carries the context and the place for the answer; the variable's index goes in
    // the second argument of the command.
    DEMANDEVARIABLE request{c, &out};
    ASSERT_EQ(SQL_bCommande(libcmd::Variable, 0, &request), 1u);
    EXPECT_EQ(out.storage, c->variables->erreur);
    EXPECT_EQ(out.type, 15);
    EXPECT_EQ(out.size, 6);
    ASSERT_EQ(SQL_bCommande(libcmd::Variable, 5, &request), 1u);
    EXPECT_EQ(out.storage, c->variables->titre_col);
    EXPECT_EQ(out.count, 300u);
    ASSERT_EQ(SQL_bCommande(libcmd::Variable, 11, &request), 1u);
    EXPECT_EQ(out.storage, &c->variables->recup_en_cours);
    // Twelve variables are announced, so 11 is the last valid index and 12 must be refused.
    EXPECT_EQ(SQL_bCommande(libcmd::Variable, 12, &request), 0u);

    // Texts the language left in the variables go with the context.
    VAL_vSetChaineDyn(&c->variables->mes_erreur, "erreur", 6);
    // The last of the 300 titles: a Close that stops short of the array's end would leave this
    // text allocated, and TearDown would see it.
    VAL_vSetChaineDyn(&c->variables->titre_col[299], "NOM", 3);
    EXPECT_EQ(SQL_bCommande(libcmd::Close, reinterpret_cast<std::uintptr_t>(c), nullptr), 1u);
}

TEST_F(SqlLibrary, CloseLeavesAlonePointersItDidNotMake) {
    // This context lives on the stack, so Close must recognise that it did not allocate it. It
    // still answers 1, but neither frees nor changes it.
    SQLCONTEXTE outside{};
    outside.last_status = 5;
    EXPECT_EQ(SQL_bCommande(libcmd::Close, reinterpret_cast<std::uintptr_t>(&outside), nullptr), 1u);
    EXPECT_EQ(outside.last_status, 5);
    EXPECT_EQ(SQL_bCommande(libcmd::Close, 0, nullptr), 1u);
}

TEST_F(SqlLibrary, BindingEmptiesTheVariables) {
    SQLCONTEXTE* c = SQL_pInitContexte();
    ASSERT_TRUE(c);
    SQL_vInitTampons(kSqlVariables, c);
    VAL_vSetChaineDyn(&c->variables->base, "Nimbo File", 10);
    c->variables->nb_lig = 12;
    // The second binding must free the text before clearing its handle; clearing alone would give
    // the same zeros below but leak a block.
    SQL_vInitTampons(kSqlVariables, c);
    EXPECT_EQ(c->variables->base, 0u);
    EXPECT_EQ(c->variables->nb_lig, 0);
    SQL_vFinContexte(c);
}

TEST_F(SqlLibrary, OpenAnalysisAnswersFalseWithoutAnEngine) {
    test::Frame fr(2, 2, kind::Boolean);
    fr.text(1, "GESTION.QXD");
    fr.text(2, "secret");
    // The handler's own return value says that the call went through; the failed opening shows in
    // the frame's Boolean result.
    ASSERT_TRUE(HOuvreAnalyse(fr.f));
    EXPECT_EQ(fr.result_kind(), kind::Boolean);
    EXPECT_EQ(fr.result_u16(), 0);
}

TEST_F(SqlLibrary, ObsoleteAndDoNothingRows) {
    test::Frame qq(1, 1, kind::Boolean);
    qq.text(1, "x");
    EXPECT_FALSE(kSqlFonctions[34].handler(qq.f)); // _qq1
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    EXPECT_EQ(win::msgbox::journal()[0].text, "Recompiler la fen\xea" "tre");
    EXPECT_EQ(win::msgbox::journal()[0].caption, "erreur");

    test::Frame old(4, 4, 0);
    EXPECT_TRUE(kSqlFonctions[0].handler(old.f)); // OLDqeConnect
    EXPECT_EQ(cadre_u32(old.f, cadre::ResultLength), 0u);

    test::Frame exec(2);
    // The function number is one more than the table index, 47 for row 46.
    cadre_set_u16(exec.f, cadre::Function, 47); // SQLExec
    EXPECT_FALSE(kSqlFonctions[46].handler(exec.f));
    EXPECT_EQ(cadre_u32(exec.f, cadre::Error), msg::NonDisponible);
}

} // namespace
} // namespace qx
