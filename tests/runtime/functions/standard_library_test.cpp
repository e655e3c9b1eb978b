// The standard library's command entry driven directly, its boxes and the
// answer of its rows that are not built.
#include "functions/standard_library.h"

#include "foundation/memory.h"
#include "functions/pending.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "support/frame_kit.h"
#include "win/memory.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qx {
namespace {

// Sends numbered commands to the library's single entry, QRSTD_bCommande, and calls a few handlers
// of its function table on hand-made frames. The fixture keeps one slot: open() has the library
// store a context in it, Describe fills in the tables, and variable() reads rows back through that
// context. Commands are answered with 1 when accepted and 0 when refused. Message boxes are
// answered OK by a responder and read back from a journal, and the count of live global blocks
// taken before each test must be the same after it.
class StandardLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        win::msgbox::clear_journal();
        win::msgbox::set_responder([](const win::msgbox::Record&) { return win::IDOK; });
        blocks_ = win::global_blocks_live();
    }
    // The close has to come before the block count, since the context and what it holds would
    // otherwise be counted as left behind. A test that closes the context itself sets the slot to
    // null so that it is not closed twice.
    void TearDown() override {
        if (slot.context)
            QRSTD_bCommande(libcmd::Close, reinterpret_cast<std::uintptr_t>(slot.context), nullptr);
        win::msgbox::set_responder(nullptr);
        EXPECT_EQ(win::global_blocks_live(), blocks_) << "the library left global blocks behind";
    }
    void open() {
        ASSERT_EQ(QRSTD_bCommande(libcmd::Open, 0, &slot), 1u);
        ASSERT_TRUE(slot.context);
    }
    // Asks for one row, counted from 0. A refused request fails the test but does not stop it, and
    // the caller then gets whatever the command left in the zeroed descriptor.
    DESCRVARIABLE variable(std::uint16_t row) {
        DESCRVARIABLE out{};
        DEMANDEVARIABLE request{slot.context, &out};
        EXPECT_EQ(QRSTD_bCommande(libcmd::Variable, row, &request), 1u);
        return out;
    }
    LIBRAIRIE slot{};
    std::size_t blocks_ = 0;
};

TEST_F(StandardLibrary, CommandsWithoutEffectAndUnknownOnes) {
    // These commands accept a null argument and still answer 1.
    for (std::int16_t c : {7, 13, 14})
        EXPECT_EQ(QRSTD_bCommande(c, 0, nullptr), 1u) << c;
    // The refused numbers include gaps between known commands, a negative one and one far above
    // the range.
    for (std::int16_t c : {0, 4, 5, 6, 10, 12, 15, 17, -1, 300})
        EXPECT_EQ(QRSTD_bCommande(c, 0, nullptr), 0u) << c;
}

TEST_F(StandardLibrary, OpenPreparesTheContextAndDescribeFillsTheSlot) {
    open();
    const auto* c = static_cast<const QRSTDCONTEXTE*>(slot.context);
    EXPECT_TRUE(win::arena::contains(c));
    EXPECT_EQ(c->trace_rect[0], 0);
    EXPECT_EQ(c->trace_rect[2], 400);
    EXPECT_EQ(c->trace_rect[3], 100);
    EXPECT_EQ(c->trace_window, 0u);
    EXPECT_EQ(c->search.recherche, win::INVALID_HANDLE_VALUE);
    EXPECT_EQ(c->drawing.default_font, 1);
    EXPECT_EQ(c->drawing.target, 0u);
    EXPECT_EQ(c->identifier, 0u);

    ASSERT_EQ(QRSTD_bCommande(libcmd::Describe, 0, &slot), 1u);
    // Describe fills the same slot that Open used and must keep the context pointer already there.
    EXPECT_EQ(slot.context, c);
    EXPECT_EQ(slot.functions.count, 148);
    EXPECT_EQ(slot.functions.records, kQrstdFonctions);
    EXPECT_EQ(slot.constants.count, 96);
    EXPECT_EQ(slot.variables.count, 13);
    EXPECT_EQ(slot.number, libnum::Standard);
    EXPECT_STREQ(slot.trace_file, "c:\\qrstd.txt");
    EXPECT_EQ(slot.trace_flag, 0);
    EXPECT_EQ(slot.first_extension, 100);
    EXPECT_EQ(slot.last_extension, 102);
    EXPECT_EQ(QRSTD_bCommande(libcmd::Describe, 0, nullptr), 0u);
}

TEST_F(StandardLibrary, BoundVariablesHaveRealStorage) {
    open();
    // BindVariables takes the context as its last argument, while Close takes it as an integer in
    // the middle one.
    ASSERT_EQ(QRSTD_bCommande(libcmd::BindVariables, 0, slot.context), 1u);
    const DESCRVARIABLE evenement = variable(0);
    EXPECT_TRUE(evenement.storage);
    EXPECT_TRUE(win::arena::contains(evenement.storage));
    EXPECT_EQ(evenement.type, 3);
    EXPECT_EQ(evenement.size, 2);
    EXPECT_EQ(evenement.count, 1u);
    EXPECT_EQ(variable(1).type, 12); // _DDE.Sujet, a dynamic text
    EXPECT_EQ(variable(1).size, 4);
    const std::uint16_t text_sizes[3] = {261, 31, 31};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(variable(static_cast<std::uint16_t>(5 + i)).type, 15);
        EXPECT_EQ(variable(static_cast<std::uint16_t>(5 + i)).size, text_sizes[i]);
    }
    // Every variable has its own storage; the texts of drag and drop fit theirs.
    auto* fen_source = static_cast<std::uint8_t*>(variable(5).storage);
    // The texts lie end to end: row 5 takes 261 bytes, so row 6 starts at 261 and row 7 at 261 +
    // 31 = 292. Row 7 ends at 323, and row 12 starts later, at 335.
    EXPECT_EQ(static_cast<std::uint8_t*>(variable(6).storage), fen_source + 261);
    EXPECT_EQ(static_cast<std::uint8_t*>(variable(7).storage), fen_source + 292);
    EXPECT_EQ(static_cast<std::uint8_t*>(variable(12).storage), fen_source + 335);
    // Comparing each row only with the rows before it covers each pair once, 78 pairs for 13 rows.
    for (std::uint16_t a = 0; a < 13; ++a)
        for (std::uint16_t b = 0; b < a; ++b)
            EXPECT_NE(variable(a).storage, variable(b).storage) << a << " " << b;
    std::memset(variable(12).storage, 0x5A, 4); // the last bytes belong to the storage

    DESCRVARIABLE out{};
    DEMANDEVARIABLE request{slot.context, &out};
    // Rows run from 0 to 12, so 13 is the first one past the end.
    EXPECT_EQ(QRSTD_bCommande(libcmd::Variable, 13, &request), 0u);
    DEMANDEVARIABLE no_output{slot.context, nullptr};
    // A valid row is still refused when there is nowhere to write its description.
    EXPECT_EQ(QRSTD_bCommande(libcmd::Variable, 0, &no_output), 0u);

    // Closed here and not in the teardown, because the next checks look at the variable table
    // after the close.
    ASSERT_EQ(QRSTD_bCommande(libcmd::Close, reinterpret_cast<std::uintptr_t>(slot.context), nullptr), 1u);
    slot.context = nullptr;
    // The table is shared by the whole program, so Close must take the storage pointers and sizes
    // out of it; otherwise they would outlive the context. The size of row 5 was 261 while bound.
    EXPECT_EQ(kQrstdVariables[0].d.storage, nullptr);
    EXPECT_EQ(kQrstdVariables[5].d.size, 0);
}

TEST_F(StandardLibrary, CloseLeavesAlonePointersItDidNotMake) {
    // This context lives on the stack, not in the arena where Open puts its own. Close answers 1
    // but must not touch it, and the 7 in its target shows whether it did.
    QRSTDCONTEXTE outside{};
    outside.drawing.target = 7;
    EXPECT_EQ(QRSTD_bCommande(libcmd::Close, reinterpret_cast<std::uintptr_t>(&outside), nullptr), 1u);
    EXPECT_EQ(outside.drawing.target, 7u);
    EXPECT_EQ(QRSTD_bCommande(libcmd::Close, 0, nullptr), 1u);
}

TEST_F(StandardLibrary, FreesTheErrorTextsAHandlerLeft) {
    // Three blocks are made: the record array and one text for each of its two records. Nothing in
    // the test frees them, so the command has to release the texts as well as the array.
    auto* records = static_cast<TEXTEID*>(MEM_pAlloue(2 * sizeof(TEXTEID), gmem::MoveableZero));
    for (int i = 0; i < 2; ++i) {
        records[i].id = static_cast<std::uint16_t>(i + 1);
        records[i].text = static_cast<char*>(MEM_pAlloue(16, gmem::MoveableZero));
    }
    LISTETEXTES list{2, records};
    EXPECT_EQ(QRSTD_bCommande(libcmd::FreeErrorTexts, 0, &list), 1u);
    // The list itself is on the stack; it is emptied, not freed, so a later reader finds no stale
    // pointer.
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.records, nullptr);
}

TEST_F(StandardLibrary, MovedFunctionsShowTheirBoxAndFail) {
    test::Frame fr(0);
    const ENTREENOMS& lit = kQrstdFonctions[71];
    // Pins the row by its name before its handler is called, so a table whose rows have shifted
    // stops the test here.
    ASSERT_STREQ(lit.french, "__sLit");
    EXPECT_FALSE(lit.handler(fr.f));
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    const auto& box = win::msgbox::journal()[0];
    // The literal is split after \xe9 because a hexadecimal escape takes in every hex digit that
    // follows, and the next letter, e, is one.
    EXPECT_EQ(box.text, "Fonction pass\xe9" "e dans une composante.\nRecompiler la fen\xea" "tre");
    EXPECT_EQ(box.caption, "erreur");
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.flags, win::MB_OK);
}

TEST_F(StandardLibrary, InformationBoxFormatsItsMessage) {
    const char name[] = "CLIENTS.QXW";
    // The name travels as an address held in an integer and ends up inside the message text.
    EXPECT_EQ(QRSTD_nBoiteInformation(8, reinterpret_cast<std::uintptr_t>(name), 0), win::IDOK);
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    const auto& box = win::msgbox::journal()[0];
    EXPECT_EQ(box.text, "Fen\xeatre non trouv\xe9" "e : CLIENTS.QXW.\r\n(PDI 00104)");
    EXPECT_EQ(box.caption, "Information");
    EXPECT_EQ(box.owner, 0u);
    EXPECT_EQ(box.flags, win::MB_OK);
}

TEST_F(StandardLibrary, RowsNotBuiltLeaveErrorNotAvailable) {
    test::Frame fr(0);
    // Only the function code is set and no context is named, so the error can only be left in the
    // frame, and no box is shown.
    cadre_set_u16(fr.f, cadre::Function, 28); // fCopieFichier
    EXPECT_FALSE(QRSTD_bNonDisponible(fr.f));
    EXPECT_EQ(cadre_u32(fr.f, cadre::Error), msg::NonDisponible);
    EXPECT_TRUE(win::msgbox::journal().empty());
}

TEST_F(StandardLibrary, RowsNotBuiltRaiseNotAvailableOnTheRunningContext) {
    ASSERT_TRUE(VM_bInit(0));
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    {
        // The inner block ends the frame's life before the context it names is released.
        test::Frame fr(0);
        // The frame stores a 32-bit id and not the pointer, so the context is registered for the
        // call and the id is given back afterwards.
        const std::uint32_t id = frame_object_id(ctx);
        cadre_set_u32(fr.f, cadre::Context, id);
        // The name record is where the error's detail comes from; index 127 is row 128 counted
        // from 1.
        cadre_set_object(fr.f, cadre::NameRecord, const_cast<ENTREENOMS*>(&kQrstdFonctions[127]));
        // With a context the answer turns to true, unlike the false given when the error stays in
        // the frame.
        EXPECT_TRUE(QRSTD_bNonDisponible(fr.f)); // reported: no second report
        EXPECT_EQ(QRINTERF_nGetStatut(fr.f), 32);
        ASSERT_TRUE(ctx->error);
        EXPECT_EQ(ctx->error->message_id, msg::NonDisponible);
        EXPECT_EQ(ctx->error->detail, "BinaireInfo/BinaryInfo"); // row 128
        frame_object_release(id);
    }
    VM_bRelacheContexte(ctx);
    VM_vTermine();
}

} // namespace
} // namespace qx
