// The text functions beyond their results: arguments rewritten in place,
// syntaxes they do not know, errors without an execution context, the
// result kinds the caller refuses, the raw memory copy, and the [intl]
// separators.
#include "handler_kit.h"

#include "fields/intl_settings.h"
#include "functions/string_functions.h"
#include "layer/arena.h"
#include "win/profile.h"

#include <cstring>

namespace qx::test {
namespace {

// Checks what the text functions do besides giving a result. Most tests build a Call from a syntax
// number, typed arguments, the result kind the caller accepts, a buffer capacity and a context,
// then pass it to run(), whose outcome tells whether the handler returned, what it answered and
// which error it raised. Passing a null context, or building the frame by hand, reaches the paths
// where the error stays in the frame or the engine's own buffer is used. The separators are
// written to the profile and must be read again before formatting sees them.
class StringFunctions : public HandlerTest {};

TEST_F(StringFunctions, OneArgumentFormsRewriteTheirArgumentInPlace) {
    // Only the argument is compared, not the result. Majuscule leaves its t in lower case there,
    // so the argument shows just the replaced accented letters, and Minuscule leaves its argument
    // as it was.
    struct Case {
        LibraryHandler handler;
        const char* text;
        const char* argument_after;
    } cases[] = {
        {QRSTD_Droite, "  ab  ", "ab  "},
        {QRSTD_Gauche, "  ab  ", "  ab"},
        {QRSTD_SansEspace, "  ab  ", "ab"},
        {QRSTD_Majuscule, "\xe9t\xe9", "EtE"},
        {QRSTD_Minuscule, "ABC", "ABC"},
    };
    for (const Case& c : cases) {
        Call call(0, {Arg::text(c.text)}, kind::Text, 65520, ctx);
        const Outcome o = run(c.handler, call);
        ASSERT_TRUE(o.answered && o.answer) << c.text;
        EXPECT_EQ(call.arg_text(1), c.argument_after) << c.text;
    }
}

TEST_F(StringFunctions, AnUnknownSyntaxAnswersFalse) {
    const LibraryHandler all[] = {QRSTD_Majuscule, QRSTD_Minuscule, QRSTD_SansEspace, QRSTD_Complete,
                                  QRSTD_Taille, QRSTD_Asc, QRSTD_Val, QRSTD_Caract, QRSTD_Droite,
                                  QRSTD_Gauche, QRSTD_Milieu, QRSTD_Position, QRSTD_Repete,
                                  QRSTD_Transfert, QRSTD_VersChaine, QRSTD_Inverse, QRSTD_ExtraitChaine,
                                  QRSTD_NumeriqueVersChaine, QRSTD_Remplace};
    for (LibraryHandler h : all) {
        // Syntax 3 comes with a text and two integers, and the accepted kind is a wildcard, so a
        // handler that wrote a result kind before checking the syntax would be noticed.
        Call call(3, {Arg::text("a"), Arg::i32(1), Arg::i32(1)}, kind::AnyOrNone, 65520, ctx);
        const Outcome o = run(h, call);
        // The handler returned normally with false, which differs from raising an error, where it
        // does not return an answer.
        EXPECT_TRUE(o.answered);
        EXPECT_FALSE(o.answer);
        EXPECT_EQ(call.result_kind(), kind::AnyOrNone); // nothing written
    }
}

TEST_F(StringFunctions, WithoutAContextTheErrorIsLeftInTheFrame) {
    // Each case breaks one rule: 256 does not fit in one character, 2 x 40000 = 80000 bytes exceed
    // the capacity of 65520, and the last two give a format the function cannot use.
    struct Case {
        LibraryHandler handler;
        std::uint16_t syntax;
        std::vector<Arg> args;
        std::uint32_t error;
    } cases[] = {
        {QRSTD_Caract, 0, {Arg::i32(256)}, 223},
        {QRSTD_Repete, 0, {Arg::text("ab"), Arg::i32(40000)}, 193},
        {QRSTD_NumeriqueVersChaine, 1, {Arg::i32(1), Arg::text("5q")}, 104},
        {QRSTD_VersChaine, 1, {Arg::i32(1), Arg::text("%s")}, 104},
    };
    for (const Case& c : cases) {
        // The handler is called directly because there is no context in which to raise; the code
        // is read from the frame instead.
        Call call(c.syntax, c.args, kind::Text, 65520, nullptr);
        EXPECT_FALSE(c.handler(call.frame()));
        EXPECT_EQ(call.error_code(), c.error);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StringFunctions, ARaisedErrorIsReportedInTheCallingContext) {
    Call call(0, {Arg::i32(-1)}, kind::Text, 65520, ctx);
    const Outcome o = run(QRSTD_Caract, call);
    // Here the raise unwinds out of the handler, so there is no answer, only the id and one
    // message box.
    EXPECT_FALSE(o.answered);
    EXPECT_EQ(o.error_id, 223u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("param\xe8tre hors bornes"), std::string::npos) << boxes[0];
}

TEST_F(StringFunctions, ResultsTheCallerDoesNotAcceptAreRefused) {
    // The function gives a Short, and a caller that accepts only a Long is refused instead of
    // getting a converted value.
    Call length(0, {Arg::text("abc")}, kind::Long, 65520, ctx);
    EXPECT_FALSE(run(QRSTD_Taille, length).answer);
    Call text(0, {Arg::text("abc")}, kind::Short, 65520, ctx);
    EXPECT_FALSE(run(QRSTD_Majuscule, text).answer);
    // A wildcard kind accepts the result, and the frame then holds the actual kind, Real.
    Call real(0, {Arg::text("1.5")}, kind::AnyResult, 65520, ctx);
    EXPECT_TRUE(run(QRSTD_Val, real).answer);
    EXPECT_EQ(real.result_kind(), kind::Real);
}

TEST_F(StringFunctions, TheEngineResultBufferHoldsFiftyBytes) {
    // Built by hand because no result buffer is supplied, which leaves the one the engine puts in
    // a new frame.
    CADREAPPEL* f = QRINTERF_pCreeCadre(2);
    ASSERT_TRUE(f);
    std::uint8_t* count = static_cast<std::uint8_t*>(win::arena::alloc(4));
    char* text = static_cast<char*>(win::arena::alloc(4));
    std::memcpy(text, "abc", 4);
    bytes::put_i32(count, 0, 100);
    QRINTERF_bSetParametre(f, 1, text, type::ZText, 4);
    QRINTERF_bSetParametre(f, 2, count, type::I32, 4);
    f->b[cadre::ResultKind] = kind::Text;
    EXPECT_TRUE(QRSTD_Complete(f));
    // 100 characters are asked for and 50 are given: the 3 of the text and 47 spaces. The length
    // does not count the end byte that follows.
    EXPECT_EQ(cadre_u32(f, cadre::ResultLength), 50u);
    const char* result = win::arena::ptr_as<char>(cadre_u32(f, cadre::ResultBuffer));
    EXPECT_EQ(std::string(result, 50), "abc" + std::string(47, ' '));
    EXPECT_EQ(result[50], 0);
    win::arena::free(count);
    win::arena::free(text);
    QRINTERF_vLibereCadre(f);
}

class Transfer : public HandlerTest {
protected:
    // Addresses are passed as signed 32-bit integers, as the language holds them, so one with its
    // top bit set goes through as a negative number. The function gives no result, hence the kind
    // None.
    Outcome transfer(std::uint32_t destination, std::uint32_t source, std::int32_t n) {
        Call call(0, {Arg::i32(std::int32_t(destination)), Arg::i32(std::int32_t(source)), Arg::i32(n)},
                  kind::None, 65520, ctx);
        return run(QRSTD_Transfert, call);
    }
};

TEST_F(Transfer, CopiesBytesBetweenLanguageAddresses) {
    auto* a = static_cast<char*>(win::arena::alloc(16));
    auto* b = static_cast<char*>(win::arena::alloc(16));
    std::memcpy(a, "0123456789", 10);
    const Outcome o = transfer(win::arena::slot_of(b), win::arena::slot_of(a), 10);
    EXPECT_TRUE(o.answered && o.answer);
    EXPECT_EQ(std::string(b, 10), "0123456789");
    // Overlapping areas copy as if through a buffer.
    EXPECT_TRUE(transfer(win::arena::slot_of(a + 2), win::arena::slot_of(a), 6).answer);
    // Bytes 0 to 5, "012345", land on positions 2 to 7, and the final "89" stays. A plain forward
    // copy would read bytes it had already overwritten and give "0101010189".
    EXPECT_EQ(std::string(a, 10), "0101234589");
    // Nothing to copy.
    EXPECT_TRUE(transfer(win::arena::slot_of(b), win::arena::slot_of(a), 0).answer);
    EXPECT_TRUE(transfer(win::arena::slot_of(b), win::arena::slot_of(a), -5).answer);
    // The source now begins "0101", so copying three bytes or more would have changed this text.
    EXPECT_EQ(std::string(b, 10), "0123456789");
    win::arena::free(a);
    win::arena::free(b);
}

TEST_F(Transfer, RefusesAddressesTheLanguageCannotHold) {
    auto* a = static_cast<char*>(win::arena::alloc(16));
    // A null destination and a null source are refused with the same error, even though the other
    // address is valid.
    EXPECT_EQ(transfer(0, win::arena::slot_of(a), 4).error_id, 223u);
    EXPECT_EQ(transfer(win::arena::slot_of(a), 0, 4).error_id, 223u);
    // An address below the arena (a small number taken as an address).
    EXPECT_EQ(transfer(win::arena::slot_of(a), 4096, 4).error_id, 223u);
    win::arena::free(a);
}

TEST_F(StringFunctions, IntlSeparatorsComeFromWinIni) {
    // The WIN.INI written with the Windows directory holds the defaults.
    EXPECT_EQ(MASQUE_rIntl().decimal_separator, ',');
    EXPECT_EQ(MASQUE_rIntl().thousands_separator, '.');
    set_intl(".", ",");
    EXPECT_EQ(MASQUE_rIntl().decimal_separator, '.');
    EXPECT_EQ(MASQUE_rIntl().thousands_separator, ',');
    // Empty values and no-break spaces give a space; a missing key its default.
    set_intl("", "\xa0");
    EXPECT_EQ(MASQUE_rIntl().decimal_separator, ' ');
    EXPECT_EQ(MASQUE_rIntl().thousands_separator, ' ');
    set_intl(nullptr, nullptr);
    EXPECT_EQ(MASQUE_rIntl().decimal_separator, ',');
    EXPECT_EQ(MASQUE_rIntl().thousands_separator, '.');
    // These keys are written straight to the profile, so the settings have to be read again before
    // they show.
    win::WriteProfileStringA("intl", "sDate", "-");
    win::WriteProfileStringA("intl", "iDate", "0");
    win::WriteProfileStringA("intl", "iCurrDigits", "2");
    MASQUE_vInitIntl();
    EXPECT_EQ(MASQUE_rIntl().date_separator, '-');
    EXPECT_TRUE(MASQUE_rIntl().month_first);
    EXPECT_EQ(MASQUE_rIntl().currency_digits, 2);
    // Formatting uses what was read.
    set_intl(";", "'");
    // The comma in the format is not copied to the text: the decimal sign comes from the settings
    // just read, here a semicolon. The value ends in .25, which a double holds exactly, so
    // rounding plays no part.
    Call call(1, {Arg::real(1234567.25), Arg::text(",2s")}, kind::Text, 65520, ctx);
    EXPECT_TRUE(run(QRSTD_NumeriqueVersChaine, call).answer);
    EXPECT_EQ(call.result_text(), "1'234'567;25");
}

} // namespace
} // namespace qx::test
