// Language errors: the composed message and full text, recording rules, and
// what becomes of an error record.
#include "kit.h"

#include "foundation/messages.h"

namespace qx::test {
namespace {

// Fixture with a context in which no code runs: the procedure, code_base and ip of ctx are left as
// VM_pNouveauContexte made them. A test that needs a running procedure sets these three by hand,
// and puts procedure back to null before TearDown releases the context.
class Errors : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        store.add(".proc PROC\n .notfunc\n .line 5\n END\n .line 12\n END\n.end\n");
        block = store.find("PROC");
        ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
        ASSERT_TRUE(ctx);
    }
    void TearDown() override {
        // A failed ASSERT in SetUp skips the test body but not TearDown, so ctx can still be null
        // here.
        if (ctx)
            VM_bRelacheContexte(ctx);
        VmTest::TearDown();
    }
    // An error object as a raise at the given line of PROC leaves it.
    CErreurInfo at_line(std::uint32_t id, std::uint32_t line) {
        // Fills the record directly, without ERR_vRemplit, so that the composed texts are checked
        // apart from the raising. A line of 0 stands for an unknown line.
        CErreurInfo e;
        e.message_id = id;
        e.code_block = block;
        e.procedure = "PROC";
        e.line = line;
        return e;
    }

    CodeBlock* block = nullptr;
    VMCONTEXTE* ctx = nullptr;
};

TEST_F(Errors, FullTextHeaders) {
    CErreurInfo e = at_line(2701, 12);
    // Accented letters are octal escapes of their one-byte codes. An octal escape ends after three
    // digits, whereas a hexadecimal one would swallow the "d" that follows in "proc\351dure".
    EXPECT_EQ(e.pszTexteComplet(), "Erreur \340 la ligne n\260 12 de la proc\351dure 'PROC':\r\n"
                                   "Appel d'une proc\351dure inconnue");
    CErreurInfo no_line = at_line(2701, 0);
    EXPECT_EQ(no_line.pszTexteComplet(), "Erreur dans la proc\351dure 'PROC':\r\nAppel d'une proc\351dure inconnue");
    // Without a procedure the whole header goes, and the text of during follows the message after
    // "pendant".
    CErreurInfo no_proc;
    no_proc.message_id = 2701;
    no_proc.during = "une addition";
    EXPECT_EQ(no_proc.pszTexteComplet(), "Appel d'une proc\351dure inconnue pendant une addition");
}

TEST_F(Errors, MessageFileTextsRaisedAsLanguageErrorsLoseTheirTypeDigit) {
    // The standard library raises these ids of the message file.
    struct Case {
        std::uint32_t id;
        const char* message;
    } cases[] = {
        {223, "param\350tre hors bornes"},
        {104, "Format incorrect"},
        {193, "param\350tre chaine trop long"},
        {2713, "Type incorrect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CErreurInfo e = at_line(c.id, 12);
        EXPECT_EQ(e.pszMessage(), c.message);
        EXPECT_EQ(e.pszTexteComplet(), std::string("Erreur \340 la ligne n\260 12 de la proc\351dure 'PROC':\r\n") +
                                           c.message);
    }
}

// A message with a place for the detail takes it there, as 6723 does; one without, as 2713, gets
// it in brackets at the end. An id that has no text still gives a message, which shows the number.
TEST_F(Errors, DetailGoesIntoItsPlaceOrAfterTheMessage) {
    CErreurInfo appended;
    appended.message_id = 2713;
    appended.detail = "une condition";
    EXPECT_EQ(appended.pszMessage(), "Type incorrect (une condition)");
    CErreurInfo in_place;
    in_place.message_id = 6723;
    in_place.detail = "CLIENT";
    EXPECT_EQ(in_place.pszMessage(), "La d\351finition de CLIENT est incorrecte");
    CErreurInfo missing;
    missing.message_id = 9999;
    EXPECT_EQ(missing.pszMessage(), "(msg 9999)");
}

TEST_F(Errors, OwnTextIsNeverAFormat) {
    CErreurInfo e;
    e.flags = errflag::OwnText;
    // Only %s is replaced, by the detail. The other sequences must come out unchanged: handed to a
    // printf function, %d and %x would read arguments that do not exist and %n would write to
    // memory.
    e.own_text = "100%d %n %x de %s";
    e.detail = "remise";
    EXPECT_EQ(e.pszMessage(), "100%d %n %x de remise");
    CErreurInfo plain;
    plain.flags = errflag::OwnText;
    // The percent sign here is no place for the detail, so the detail goes to the end in brackets.
    // As a printf format, "% p" would be a conversion with a space flag.
    plain.own_text = "Fichier 50% plein";
    plain.detail = "CLIENT.FIC";
    EXPECT_EQ(plain.pszMessage(), "Fichier 50% plein (CLIENT.FIC)");
}

TEST_F(Errors, ASecondErrorAfterAReportStartsClean) {
    ERR_vRemplit(ctx, false, 2713, "une condition", "une addition", nullptr);
    ctx->error->flags |= errflag::Reported;
    // The second raise gives neither detail nor operation, so anything found in those fields below
    // would be left over from the first one. The Reported flag set above is what allows the old
    // record to be dropped.
    ERR_vRemplit(ctx, false, 2701, nullptr, nullptr, nullptr);
    EXPECT_EQ(ctx->error->message_id, 2701u);
    EXPECT_TRUE(ctx->error->detail.empty());
    EXPECT_TRUE(ctx->error->during.empty());
    EXPECT_EQ(ctx->error->pszTexteComplet(), "Appel d'une proc\351dure inconnue");
}

TEST_F(Errors, LocationGivenBeforehand) {
    // The block is given before the raise, with 0 as the last argument. The text then names the
    // procedure and leaves out the line, while ERR_nGetLigne answers 1 and not 0.
    ERR_vCompleteInfo(ctx, block, 0);
    ERR_vRemplit(ctx, false, 2701, nullptr, nullptr, nullptr);
    EXPECT_EQ(ERR_nGetLigne(ctx), 1);
    EXPECT_EQ(ctx->error->pszTexteComplet(), "Erreur dans la proc\351dure 'PROC':\r\nAppel d'une proc\351dure inconnue");
}

TEST_F(Errors, UnknownIdentifierCarriesItsLine) {
    ctx->procedure = block;
    ctx->code_base = block->code;
    ctx->ip = block->code;
    ERR_vRemplit(ctx, false, 2710, "TOTAL", "27", nullptr);
    EXPECT_EQ(ctx->error->line, 27u);
    EXPECT_TRUE(ctx->error->during.empty());
    EXPECT_EQ(ctx->error->pszTexteComplet(),
              "Erreur \340 la ligne n\260 27 de la proc\351dure 'PROC':\r\nIdentificateur inconnu (TOTAL)");
    ctx->procedure = nullptr;
}

TEST_F(Errors, LineComesFromTheCodeOffset) {
    // The first END (offset 0) is line 5, the second (offset 1) line 12; the
    // raise is after the fetch, so the offset is taken back by one.
    ctx->procedure = block;
    ctx->code_base = block->code;
    ctx->ip = block->code + 2;
    ERR_vRemplit(ctx, false, 2701, nullptr, nullptr, nullptr);
    EXPECT_EQ(ctx->error->line, 12u);
    EXPECT_EQ(ERR_nGetLigne(ctx), 12);
    ctx->procedure = nullptr;
}

TEST_F(Errors, EnglishEdition) {
    MSG_Init(0, win::TRUE);
    CErreurInfo e = at_line(2714, 3);
    EXPECT_EQ(e.pszTexteComplet(), "Error at line 3 of procedure 'PROC':\r\nToo many parameters passed");
    // The edition outlives the test, and the other tests expect French texts. The check above is
    // an EXPECT, which does not leave the function, so this line is reached even when it fails.
    MSG_Init(0, win::FALSE);
}

TEST_F(Errors, RaiseWithoutRunningCodeShowsTheBox) {
    EXPECT_EQ(ERR_nSignale(ctx, 2604, nullptr, nullptr), 0);
    // An ASSERT, because boxes[0] below must not be read when no box was shown.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Pas assez de m\351moire");
    EXPECT_TRUE(ctx->error->flags & errflag::Reported);
}

TEST_F(Errors, UserAbortOutsideARun) {
    // Unlike ERR_nSignale in the same situation, the abort leaves its message in the context but
    // shows no box.
    EXPECT_EQ(ERR_nAbandonUtilisateur(ctx), 0);
    EXPECT_EQ(std::string(ERR_pszGetMessage(ctx)), "Abandon de l'ex\351cution demand\351 par l'utilisateur");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Errors, UnreportedErrorPassesToTheParent) {
    VMCONTEXTE* child = VM_pNouveauContexte(ctx, ctx, nullptr);
    ASSERT_TRUE(child);
    ERR_vRemplit(child, false, 2713, nullptr, nullptr, nullptr);
    // Releasing the child hands its unreported error to ctx, its parent, which had none until now.
    VM_bRelacheContexte(child);
    ASSERT_TRUE(ctx->error);
    EXPECT_EQ(ctx->error->message_id, 2713u);
    VMCONTEXTE* reported = VM_pNouveauContexte(ctx, ctx, nullptr);
    // A different id from the first child's, so that the last check can tell whether the parent's
    // 2713 was replaced.
    ERR_vRemplit(reported, false, 2701, nullptr, nullptr, nullptr);
    reported->error->flags |= errflag::Reported;
    VM_bRelacheContexte(reported);
    EXPECT_EQ(ctx->error->message_id, 2713u) << "a reported error dies with its context";
}

TEST_F(Errors, LocationRecordOfTheLastError) {
    ctx->procedure = block;
    ctx->code_base = block->code;
    ctx->ip = block->code + 2;
    ERR_vRemplit(ctx, false, 2701, nullptr, nullptr, nullptr);
    // Longer than the 400 characters the record keeps, to show that the text is cut.
    const std::string full(2000, 'x');
    ERR_vNoteEmplacement(ctx, full.c_str());
    EXPECT_EQ(ERR_rEmplacement().text.size(), 400u);
    EXPECT_EQ(ERR_rEmplacement().line, 12);
    EXPECT_EQ(ERR_rEmplacement().procedure, "PROC");
    ctx->procedure = nullptr;
    // The error raised above is still in the context, but with no current procedure the record
    // falls back to "<NULL>" and line -1.
    ERR_vNoteEmplacement(ctx, "short");
    EXPECT_EQ(ERR_rEmplacement().procedure, "<NULL>");
    EXPECT_EQ(ERR_rEmplacement().line, -1);
    ERR_vRazEmplacement();
    EXPECT_TRUE(ERR_rEmplacement().text.empty());
}

TEST_F(Errors, CopiesAreIndependent) {
    ERR_vRemplit(ctx, false, 2713, "une condition", nullptr, nullptr);
    CErreurInfo* copy = ERR_pCopieInfo(ctx->error);
    ASSERT_TRUE(copy);
    // The original is emptied before the copy is read, so a copy that shared its texts would fail
    // the next check. The copy belongs to the caller, who gives it back with ERR_vDetruitInfo.
    ctx->error->Reinitialise();
    EXPECT_STREQ(ERR_pszMessageInfo(copy), "Type incorrect (une condition)");
    ERR_vDetruitInfo(copy);
    EXPECT_EQ(ERR_pCopieInfo(nullptr), nullptr);
}

} // namespace
} // namespace qx::test
