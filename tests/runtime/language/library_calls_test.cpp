// Calls of built-in functions: the syntax that fits the arguments, the
// conversions and value rules, the handler's result in the result slot, and
// the language errors that name the function in both languages.
#include "fake_library.h"
#include "kit.h"

#include "foundation/messages.h"
#include "layer/arena.h"
#include "win/memory.h"
#include "win/module.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace qx::test {
namespace {

// What the last handler saw.
struct Seen {
    // The count grows over a whole test, since only set-up resets it; tests compare it before and
    // after to prove that a handler did not run.
    int calls = 0;
    int syntax = -1;
    std::vector<std::uint8_t> types;
    std::vector<std::int32_t> integers;
    std::string text1;
    std::uint32_t block = 0;
    void* library_context = nullptr;
};
Seen seen;

// Copies what a handler receives out of the frame, so tests can check it after the call. Arguments
// are numbered from 1 because slot 0 holds the result. Four bytes are read whatever the type, so
// an entry in integers is a number only where the matching type is I32.
void look(CADREAPPEL* f) {
    ++seen.calls;
    seen.syntax = cadre_u16(f, cadre::Syntax);
    seen.types.clear();
    seen.integers.clear();
    for (int i = 1; i <= cadre_u16(f, cadre::LastArgument); ++i) {
        seen.types.push_back(QRINTERF_nTypeParametre(f, i));
        seen.integers.push_back(bytes::get_i32(QRINTERF_pParametre(f, i)));
    }
    // Set only for a terminated text; after a call with another first argument it still holds the
    // text of an earlier one.
    if (cadre_u16(f, cadre::LastArgument) >= 1 && QRINTERF_nTypeParametre(f, 1) == type::ZText)
        seen.text1 = static_cast<const char*>(QRINTERF_pParametre(f, 1));
    seen.library_context = frame_object(cadre_u32(f, cadre::LibraryContext));
}

// Answers its syntax number as a long.
win::BOOL gives_syntax(CADREAPPEL* f) {
    look(f);
    return QRINTERF_bRenvoieLong(f, static_cast<std::uint32_t>(seen.syntax));
}
win::BOOL refuses(CADREAPPEL* f) {
    look(f);
    // Refusing without setting an error makes the caller raise 2720, which names the function and
    // its syntax.
    return win::FALSE;
}
win::BOOL fails_with_12(CADREAPPEL* f) {
    look(f);
    // The raised id carries the library number in its high word: 12 from library 6 becomes 6 *
    // 65536 + 12 = 393228.
    return QRINTERF_bSetErreur(f, 12);
}
// The percent sign shows whether the text is used as it stands or taken for a format. Static
// storage keeps the text readable after the handler returns.
char own_error[] = "Le fichier 100% plein";
TEXTEID error_texts[] = {{1, own_error}};
win::BOOL fails_with_texts(CADREAPPEL* f) {
    look(f);
    QRINTERF_vSetListeTextes(f, 1, error_texts);
    return QRINTERF_bSetErreur(f, 3);
}
win::BOOL gives_text(CADREAPPEL* f) {
    look(f);
    return QRINTERF_bRenvoieChaine(f, "r\xe9sultat", -1);
}
// Writes 77 into its first argument and marks it written.
win::BOOL writes_back(CADREAPPEL* f) {
    look(f);
    // The argument came in as two bytes, but the AnyLong syntax has widened it by now, so writing
    // four bytes fits its type.
    bytes::put_i32(QRINTERF_pParametre(f, 1), 0, 77);
    return QRINTERF_bMarqueParametre(f, 1);
}
win::BOOL reads_file_block(CADREAPPEL* f) {
    look(f);
    // The handle is only noted here; the test reads the block and then frees it.
    seen.block = bytes::get_u32(QRINTERF_pParametre(f, 1));
    return win::TRUE;
}

const REGLEVALEUR kZeroOnly{rule::Equal, {0}, {0}};
const REGLEVALEUR kOneToTen{rule::Between, {1}, {10}};
// Braces initialise a bound through its first member, so the real bounds are assigned by name.
REGLEVALEUR half_to_one() {
    REGLEVALEUR r{};
    r.kind = rule::Between;
    r.minimum.real = 0.5;
    r.maximum.real = 1.0;
    return r;
}
const REGLEVALEUR kHalfToOne = half_to_one();
const REGLEVALEUR kNotEmpty{rule::NotEmpty, {0}, {0}};

// The syntax keeps a pointer to the rule, not a copy, so the rule must outlive the library; the
// constants above do.
SYNTAXE with_rule(std::uint16_t t, const REGLEVALEUR* r) {
    SYNTAXE s = syntax({t}, kind::Long);
    s.params[0].rule = r;
    return s;
}

// An argument as the interpreter hands it: its bytes in storage of at least
// 50 bytes in the low arena.
struct Arg {
    std::uint8_t type;
    std::vector<std::uint8_t> bytes;
};
Arg arg_i16(std::int16_t v) {
    Arg a{type::I16, std::vector<std::uint8_t>(2)};
    bytes::put_u16(a.bytes.data(), 0, static_cast<std::uint16_t>(v));
    return a;
}
Arg arg_i32(std::int32_t v) {
    Arg a{type::I32, std::vector<std::uint8_t>(4)};
    bytes::put_i32(a.bytes.data(), 0, v);
    return a;
}
Arg arg_r8(double v) {
    Arg a{type::R8, std::vector<std::uint8_t>(8)};
    bytes::put_f64(a.bytes.data(), 0, v);
    return a;
}
Arg arg_text(const std::string& s) {
    Arg a{type::ZText, std::vector<std::uint8_t>(s.begin(), s.end())};
    // The terminator counts in the argument's size: "abc" is passed as 4 bytes.
    a.bytes.push_back(0);
    return a;
}
Arg arg_structure() { return Arg{type::Struct, std::vector<std::uint8_t>(12, 1)}; }

// Fixture with a started interpreter, one context and a fake library number 6. A function code is
// the library number in the high byte and the function's position, from 1, in the low byte, so the
// order of the add() calls fixes the codes: inserting one in the middle shifts every code after
// it. Each call() builds a new frame, which stays readable until the next call or the tear-down.
class Calls : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        fake_reset();
        seen = Seen{};
        ASSERT_TRUE(QRINTERF_bInitTable(0));
        table = QRINTERF_pGetTable();
        ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
        ASSERT_TRUE(ctx);
        FakeLibrary& a = fake(0);
        a.number = 6;
        // Types 100 to 102 belong to this library, but it admits to knowing only 100 until a test
        // changes known_types.
        a.first_extension = 100;
        a.last_extension = 102;
        a.known_types = {100};
        // Text comes first, so result 0 means the text syntax was taken and 1 the number syntax.
        a.add("TexteOuNombre", "TextOrNumber",
              {syntax({ptype::Text}, kind::Long), syntax({ptype::Number}, kind::Long)}, gives_syntax); // 0x0601
        a.add("UnOuDeux", "OneOrTwo", {syntax({ptype::Any}, kind::Long), syntax({ptype::Any, ptype::Any}, kind::Long)},
              gives_syntax);                                                                       // 0x0602
        // The final true leaves the syntax open: two numbers are required and more arguments may
        // follow.
        a.add("Suite", "Sequence", {syntax({ptype::Number, ptype::Number}, kind::Long, true)}, gives_syntax); // 0x0603
        a.add("Regle", "Rule",
              {with_rule(ptype::Number6, &kZeroOnly), syntax({ptype::Text, ptype::Any}, kind::Long)},
              gives_syntax);                                                                       // 0x0604
        a.add("Refus", "Refuse", {syntax({}), syntax({ptype::Any})}, refuses);                    // 0x0605
        a.add("Erreur", "Error", {syntax({})}, fails_with_12);                                     // 0x0606
        a.add("Textes", "Texts", {syntax({})}, fails_with_texts);                                  // 0x0607
        a.add("Chaine", "String", {syntax({}, kind::Text)}, gives_text);                           // 0x0608
        a.add("Ecrit", "Write", {syntax({ptype::AnyLong}, kind::None)}, writes_back);              // 0x0609
        // Accepts one or three arguments, which leaves two as a count between the smallest and the
        // largest that fits no syntax.
        a.add("Trou", "Gap", {syntax({ptype::Any}), syntax({ptype::Any, ptype::Any, ptype::Any})}, gives_syntax); // 0x060A
        a.add("Extension", "Extended", {syntax({100}, kind::Long), syntax({ptype::Any, ptype::Any}, kind::Long)},
              gives_syntax);                                                                       // 0x060B
        a.add("Fichier", "File", {syntax({ptype::File})}, reads_file_block);                       // 0x060C
        // Both syntaxes take one argument. 0 and 11 lie outside 1 to 10 and also outside 0.5 to 1,
        // so ValueRules can expect a refusal whichever syntax is tried.
        a.add("Bornes", "Bounds",
              {with_rule(ptype::AnyLong, &kOneToTen), with_rule(ptype::AnyReal, &kHalfToOne)},
              gives_syntax);                                                                       // 0x060D
        a.add("NonVide", "NotEmpty", {with_rule(ptype::Text, &kNotEmpty)}, gives_syntax);         // 0x060E
        // The last argument ties the function to library 7 although library 6 declares it.
        a.add("Emprunte", "Borrows", {syntax({}, kind::Long)}, gives_syntax, 7);                   // 0x060F
        int error = 0;
        ASSERT_TRUE(QRINTERF_bChargeLibrairie(fake_module(0).c_str(), &error)) << error;
    }
    // Runs even when set-up stopped at a failed assertion, hence the test for a null context.
    // Frame and arguments go first, then the library table, then the context, and the interpreter
    // last.
    void TearDown() override {
        release();
        QRINTERF_vTermineTable();
        if (ctx)
            VM_bRelacheContexte(ctx);
        fake_reset();
        VmTest::TearDown();
    }
    // Frees the arguments and the frame of the last call and forgets them, so it can be called
    // again with nothing left to free.
    void release() {
        for (void* p : storage)
            win::arena::free(p);
        storage.clear();
        if (frame)
            QRINTERF_vLibereCadre(frame);
        frame = nullptr;
    }
    // Calls function `code` with the arguments; answers the raised message
    // id (0 when none).
    std::uint32_t call(std::uint16_t code, const std::vector<Arg>& args) {
        // Ends the previous frame: pointers read from it, and results not yet checked, are lost
        // from here on.
        release();
        // The context keeps its error object between calls; without the reset, a successful call
        // would answer the id of the previous failure.
        if (ctx->error)
            ctx->error->Reinitialise();
        frame = QRINTERF_pCreeCadre(static_cast<std::uint16_t>(args.size()));
        EXPECT_TRUE(frame);
        for (std::size_t i = 0; i < args.size(); ++i) {
            // Conversions happen in place and may need more room than the value came with: a
            // 2-byte I16 becomes a 4-byte I32. The size passed below is still that of the value,
            // not of the storage.
            void* p = win::arena::alloc(std::max<std::size_t>(64, args[i].bytes.size()));
            std::memcpy(p, args[i].bytes.data(), args[i].bytes.size());
            storage.push_back(p);
            QRINTERF_bSetParametre(frame, static_cast<int>(i + 1), p, args[i].type,
                                   static_cast<std::uint16_t>(args[i].bytes.size()));
        }
        // The frame names its context by id, not by pointer; errors raised during the call land in
        // that context.
        cadre_set_u32(frame, cadre::Context, ctx->own_frame_id());
        QRINTERF_vAppelleFonction(code, frame);
        return ctx->error ? ctx->error->message_id : 0;
    }
    std::string message() { return ctx->error ? ctx->error->pszMessage() : ""; }
    int find_kind(const char* name) { return QRINTERF_nChercheNom(table, name, nullptr, nullptr, nullptr); }
    // Also checks that the slot was typed and marked as written, so a stale value cannot pass for
    // a result.
    std::int32_t result_long() {
        EXPECT_EQ(QRINTERF_nTypeParametre(frame, 0), type::I32);
        EXPECT_EQ(QRINTERF_cMarqueParametre(frame, 0), cadre::Written);
        return bytes::get_i32(QRINTERF_pParametre(frame, 0));
    }

    TABLELIB* table = nullptr;
    VMCONTEXTE* ctx = nullptr;
    CADREAPPEL* frame = nullptr;
    std::vector<void*> storage;
};

TEST_F(Calls, TheFirstSyntaxThatFitsIsTaken) {
    EXPECT_EQ(call(0x0601, {arg_i16(7)}), 0u);
    EXPECT_EQ(result_long(), 1);
    EXPECT_EQ(seen.types, (std::vector<std::uint8_t>{type::I32})); // converted in place
    EXPECT_EQ(seen.integers[0], 7);
    EXPECT_EQ(call(0x0601, {arg_text("abc")}), 0u);
    EXPECT_EQ(result_long(), 0);
    EXPECT_EQ(seen.text1, "abc");
    const int calls = seen.calls;
    // A structure fits neither text nor number, so both syntaxes fail and the message blames
    // argument 1.
    EXPECT_EQ(call(0x0601, {arg_structure()}), 2719u);
    EXPECT_EQ(seen.calls, calls); // never called after a refusal
    EXPECT_EQ(message(), "M\xe9lange de types incompatibles (TexteOuNombre/TextOrNumber, param\xe8tre 1)");
    EXPECT_EQ(ctx->error->during, "l'appel d'une fonction standard");
}

TEST_F(Calls, TextsOfEveryKindBecomeTerminatedTexts) {
    // Created as not temporary, so the test keeps it through the calls and frees it at the end.
    // The argument itself is a 4-byte slot that refers to the string, not its characters.
    char* dyn = VAL_pChaineAlloue(nullptr, "dyn", 3, false);
    Arg dynamic{type::DynString, std::vector<std::uint8_t>(4)};
    VAL_vChaineVersSlot(dynamic.bytes.data(), dyn);
    Arg fixed{type::Fixed, {'f', 'i', 'x', 'e'}};
    // The first byte is the length, 3, so the trailing x lies outside the text and must not reach
    // the handler. The fixed text above has no terminator and ends with its size.
    Arg led{type::LenLed, {3, 'l', 'e', 'd', 'x'}};
    for (const auto& [arg, want] : {std::pair{dynamic, "dyn"}, std::pair{fixed, "fixe"}, std::pair{led, "led"}}) {
        EXPECT_EQ(call(0x0601, {arg}), 0u) << want;
        EXPECT_EQ(result_long(), 0) << want;
        EXPECT_EQ(seen.text1, want);
    }
    // A number syntax reads the text as a number.
    EXPECT_EQ(call(0x060D, {Arg{type::LenLed, {1, '7'}}}), 0u);
    EXPECT_EQ(seen.integers[0], 7);
    VAL_vChaineLibere(dyn);
}

TEST_F(Calls, ArgumentCountsOutsideEverySyntax) {
    // The syntaxes take one or two arguments, so three is above the largest count and none is
    // below the smallest.
    EXPECT_EQ(call(0x0602, {arg_i16(1), arg_i16(2), arg_i16(3)}), 2714u);
    EXPECT_EQ(message(), "Trop de param\xe8tres envoy\xe9s (UnOuDeux/OneOrTwo)");
    EXPECT_EQ(call(0x0602, {}), 2715u);
    EXPECT_EQ(message(), "Pas assez de param\xe8tres envoy\xe9s (UnOuDeux/OneOrTwo)");
    EXPECT_EQ(call(0x0602, {arg_i16(1), arg_r8(2)}), 0u);
    EXPECT_EQ(result_long(), 1);
    // A gap between the counts: no syntax fits and no argument failed.
    EXPECT_EQ(call(0x060A, {arg_i16(1), arg_i16(2)}), 2719u);
    // Argument number 0 says that no argument is to blame.
    EXPECT_EQ(message(), "M\xe9lange de types incompatibles (Trou/Gap, param\xe8tre 0)");
}

TEST_F(Calls, FurtherArgumentsAreNeitherCheckedNorConverted) {
    // Only the first two arguments are declared, so 2.5 is converted to the long 2, while the last
    // three, including the final real, arrive with the types they were sent with.
    EXPECT_EQ(call(0x0603, {arg_i16(1), arg_r8(2.5), arg_text("x"), arg_structure(), arg_r8(4)}), 0u);
    EXPECT_EQ(seen.types, (std::vector<std::uint8_t>{type::I32, type::I32, type::ZText, type::Struct, type::R8}));
    EXPECT_EQ(seen.integers[1], 2);
    // An open syntax still demands its declared arguments, here two.
    EXPECT_EQ(call(0x0603, {arg_i16(1)}), 2715u);
    EXPECT_EQ(call(0x0603, {arg_text("a"), arg_i16(1)}), 2719u);
    EXPECT_EQ(message(), "M\xe9lange de types incompatibles (Suite/Sequence, param\xe8tre 1)");
    // Beyond the largest declared count, a refused open syntax reports the count.
    EXPECT_EQ(call(0x0603, {arg_text("a"), arg_i16(1), arg_i16(2)}), 2714u);
}

TEST_F(Calls, ValueRules) {
    struct Case {
        std::uint16_t code;
        Arg arg;
        bool accepted;
    } cases[] = {
        {0x0604, arg_i16(0), true},      {0x0604, arg_i16(5), false},     {0x0604, arg_r8(0.4), true}, // truncated to 0
        {0x060D, arg_i32(1), true},      {0x060D, arg_i32(10), true},     {0x060D, arg_i32(11), false},
        {0x060D, arg_i32(0), false},     {0x060E, arg_text("a"), true},   {0x060E, arg_text(""), false},
    };
    for (auto& c : cases) {
        const std::uint32_t id = call(c.code, {c.arg});
        EXPECT_EQ(id, c.accepted ? 0u : 2718u) << c.code;
        if (!c.accepted) {
            // Only the fixed parts of the message are compared, because the function name between
            // them changes with the case.
            EXPECT_NE(message().find("Valeur du param\xe8tre incorrecte ("), std::string::npos);
            EXPECT_NE(message().find(", param\xe8tre 1)"), std::string::npos);
        }
    }
}

TEST_F(Calls, RealRulesReadRealBounds) {
    // This library is loaded directly beside library 6, so its first function has code 0x0701.
    fake(1).number = 7;
    fake(1).add("Reel", "Real", {with_rule(ptype::AnyReal, &kHalfToOne)}, gives_syntax);
    int error = 0;
    ASSERT_TRUE(QRINTERF_bChargeLibrairie(fake_module(1).c_str(), &error));
    EXPECT_EQ(call(0x0701, {arg_r8(0.75)}), 0u);
    // The integer 1 is converted to 1.0 and accepted, so the upper bound is included; the text "2"
    // below is read as 2.0 and lies above it.
    EXPECT_EQ(call(0x0701, {arg_i16(1)}), 0u);
    EXPECT_EQ(call(0x0701, {arg_r8(0.25)}), 2718u);
    EXPECT_EQ(call(0x0701, {arg_text("2")}), 2718u);
}

TEST_F(Calls, HandlerFailuresAndLibraryErrors) {
    // One argument selects the second syntax. Its index is 1, but the message counts from 1 and so
    // says 2.
    EXPECT_EQ(call(0x0605, {arg_i16(1)}), 2720u);
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the 2 would become part of the character code.
    EXPECT_EQ(message(), "Refus/Refuse, syntaxe n\xb0" "2 non trait\xe9" "e");
    EXPECT_EQ(call(0x0606, {}), 6u * 65536 + 12);
    EXPECT_EQ(ctx->error->message_id & 0xFFFF, 12u);
    EXPECT_EQ(ctx->error->during, "Erreur/Error");
    // The handler gave only a number, so the text must be the runtime's own message 12, loaded
    // here for comparison.
    char runtime_text[200];
    MSG_nChargeMessage(12, runtime_text, sizeof runtime_text);
    EXPECT_EQ(message(), runtime_text);
    // A handler's own text is taken literally, and the library frees it.
    EXPECT_EQ(call(0x0607, {}), 6u * 65536 + 3);
    EXPECT_EQ(message(), "Le fichier 100% plein");
    EXPECT_EQ(fake(0).count(libcmd::FreeErrorTexts), 1);
    // The freed list must also leave the frame, or a later reader would follow pointers to
    // released texts.
    EXPECT_EQ(QRINTERF_GetListeTextes(frame).count, 0);
    // A list whose records cannot be read.
    TEXTEID broken[] = {{1, nullptr}};
    // Raising is called directly here, so the test fills in the fields that identify the call:
    // context, library 6, function 7 and the library's slot. The message takes the function's
    // names from them.
    CADREAPPEL* f = QRINTERF_pCreeCadre(0);
    cadre_set_u32(f, cadre::Context, ctx->own_frame_id());
    cadre_set_u16(f, cadre::Library, 6);
    cadre_set_u16(f, cadre::Function, 7);
    cadre_set_u32(f, cadre::LibrarySlot, frame_object_id(QRINTERF_pGetLibrairie(6)));
    cadre_set_u32(f, cadre::Error, 5);
    QRINTERF_vSetListeTextes(f, 1, broken);
    QRINTERF_nDeclencheErreur(f);
    EXPECT_EQ(message(), "stError erron\xe9" "e (fonction Textes/Texts)");
    QRINTERF_vLibereCadre(f);
}

TEST_F(Calls, ErrorsInEnglish) {
    // The language is a global setting, so it is put back at the end; the checks between are
    // EXPECTs, which do not return early and skip that step.
    MSG_Init(0, win::TRUE);
    EXPECT_EQ(call(0x0601, {arg_structure()}), 2719u);
    EXPECT_EQ(message(), "Mix of incompatible types (TexteOuNombre/TextOrNumber, parameter 1)");
    EXPECT_EQ(ctx->error->during, "the call of a standard function");
    EXPECT_EQ(call(0x0605, {}), 2720u);
    EXPECT_EQ(message(), "Refus/Refuse, syntax #1 not processed");
    MSG_Init(0, win::FALSE);
}

TEST_F(Calls, ResultsAndWrittenArguments) {
    EXPECT_EQ(call(0x0608, {}), 0u);
    EXPECT_EQ(QRINTERF_nTypeParametre(frame, 0), type::DynString);
    EXPECT_EQ(QRINTERF_cMarqueParametre(frame, 0), cadre::Written);
    // The slot holds a reference to the string, which has to be turned into a pointer first. The
    // string is temporary and not freed with the frame, so the test frees it.
    char* s = VAL_pChaineDeSlot(QRINTERF_pParametre(frame, 0));
    ASSERT_TRUE(s);
    EXPECT_EQ(std::string(s, VAL_nChaineLongueur(s)), "r\xe9sultat");
    EXPECT_TRUE(VAL_bChaineTemporaire(s));
    VAL_vChaineLibere(s);
    EXPECT_EQ(call(0x0609, {arg_i16(3)}), 0u);
    EXPECT_EQ(QRINTERF_cMarqueParametre(frame, 1), cadre::Written);
    EXPECT_EQ(bytes::get_i32(QRINTERF_pParametre(frame, 1)), 77);
    EXPECT_EQ(QRINTERF_cMarqueParametre(frame, 0), cadre::Untouched); // no result kind
}

TEST_F(Calls, ResultKindsBecomeTypes) {
    // Gives each result kind with the type it stores and the answer of the store step. Nothing
    // stored is not always a failure: None and AnyOrNone answer 0, while AnyResult answers 4.
    struct Case {
        std::uint8_t kind;
        std::uint8_t type; // 0: nothing stored
        int answer;
    } cases[] = {
        {kind::Short, type::I16, 0},   {kind::Boolean, type::I16, 0}, {kind::Long, type::I32, 0},
        {kind::Handle, type::I32, 0},  {kind::Real, type::R8, 0},     {kind::Value, type::Memo, 0},
        {kind::Currency, type::Currency, 0}, {kind::EngineValue, type::Auto, 0}, {12, type::TempAuto, 0},
        {kind::AnyOrNone, 0, 0},           {kind::AnyResult, 0, 4},            {13, 0, 4},
        {kind::None, 0, 0},
    };
    for (const auto& c : cases) {
        CADREAPPEL* f = QRINTERF_pCreeCadre(0);
        // No function runs: the kind is written straight into the frame and the result buffer is
        // filled by hand, so only the step that types and marks the result is tested.
        f->b[cadre::ResultKind] = c.kind;
        std::uint32_t capacity = 0;
        std::memset(QRINTERF_pGetBufferResultat(f, &capacity), 0x11, 10);
        EXPECT_EQ(QRINTERF_nRenvoieResultat(f), c.answer) << int(c.kind);
        EXPECT_EQ(QRINTERF_nTypeParametre(f, 0), c.type) << int(c.kind);
        // The mark must follow the type: a kind that stores nothing leaves the slot untouched
        // although its buffer was filled.
        EXPECT_EQ(QRINTERF_cMarqueParametre(f, 0), c.type ? cadre::Written : cadre::Untouched) << int(c.kind);
        QRINTERF_vLibereCadre(f);
    }
}

TEST_F(Calls, ExtensionTypesAreTheLibrarys) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> conversions;
    // The library reads the wanted conversion from its slot: the argument's number and the target
    // type. The single pair {1, 100} shows it was asked once, for argument 1. This function refers
    // to a local vector, and is replaced below before that vector goes away.
    fake(0).convert = [&](CADREAPPEL*, LIBRAIRIE* slot) {
        conversions.emplace_back(slot->conversion_argument, slot->conversion_type);
        return true;
    };
    EXPECT_EQ(call(0x060B, {arg_i16(1)}), 0u);
    EXPECT_EQ(result_long(), 0);
    EXPECT_EQ(conversions, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{1, 100}}));
    EXPECT_GE(fake(0).count(libcmd::CheckType), 1);
    fake(0).known_types.clear();
    // A type the library does not know makes the syntax unfit, 2719. A known type whose conversion
    // fails is a wrong value instead, 2718.
    EXPECT_EQ(call(0x060B, {arg_i16(1)}), 2719u);
    fake(0).known_types = {100};
    fake(0).convert = [](CADREAPPEL*, LIBRAIRIE*) { return false; };
    EXPECT_EQ(call(0x060B, {arg_i16(1)}), 2718u);
}

TEST_F(Calls, AFileArgumentBecomesADescriptorBlock) {
    // Directory c under the data directory is drive C: for the program.
    std::filesystem::create_directories(data_dir + "/c");
    std::ofstream(data_dir + "/c/DONNEES.TXT", std::ios::binary) << "12345";
    struct Case {
        // A missing file is not an error: its block has the same layout with size 0. The block
        // starts with a zero long, then the file size at offset 4 and the terminated path at
        // offset 8.
        const char* name;
        std::uint32_t size;
    } cases[] = {{"C:\\DONNEES.TXT", 5}, {"C:\\ABSENT.TXT", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(call(0x060C, {arg_text(c.name)}), 0u);
        ASSERT_NE(seen.block, 0u);
        EXPECT_EQ(seen.types[0], type::I32);
        auto* p = static_cast<const std::uint8_t*>(win::GlobalLock(seen.block));
        ASSERT_TRUE(p);
        EXPECT_EQ(win::GlobalSize(seen.block), 269u);
        EXPECT_EQ(bytes::get_u32(p, 0), 0u);
        EXPECT_EQ(bytes::get_u32(p, 4), c.size) << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(p + 8), c.name);
        win::GlobalUnlock(seen.block);
        win::GlobalFree(seen.block); // the handler owns it
    }
}

TEST_F(Calls, LibrariesAreMadeReadyBeforeTheCall) {
    // A function that needs library 7 first gets that library's context.
    fake(1).number = 7;
    // The library is only registered here; the check of its module below shows that the call
    // loaded it.
    QRINTERF_AddLibrary(fake_module(1).c_str(), 7, 0);
    EXPECT_EQ(call(0x060F, {}), 0u);
    EXPECT_EQ(seen.library_context, &fake(1).context);
    EXPECT_NE(QRINTERF_pGetLibrairie(7)->module, 0u);
    EXPECT_EQ(call(0x0601, {arg_i16(1)}), 0u);
    EXPECT_EQ(seen.library_context, &fake(0).context);
    // A library that cannot be loaded is reported before anything else.
    QRINTERF_AddLibrary("QX553PRN.DLL", 9, 0);
    // Library 9 has no function table to consult, so the message can name only the file and the
    // number.
    EXPECT_EQ(call(0x0901, {}), 2700u);
    EXPECT_EQ(message(), "Dll composante QX553PRN.DLL (n\xb0" "9) non trouv\xe9" "e");
    // Codes outside a library's table do nothing.
    const int calls = seen.calls;
    // Function 64 lies beyond the fifteen declared ones, and 0 lies before the first, as positions
    // start at 1.
    EXPECT_EQ(call(0x0640, {}), 0u);
    EXPECT_EQ(call(0x0600, {}), 0u);
    EXPECT_EQ(seen.calls, calls);
    // With a null frame there is nothing to inspect; the test passes if the call returns.
    QRINTERF_vAppelleFonction(0x0601, nullptr);
}

TEST_F(Calls, ASmallFrameIsRefused) {
    CADREAPPEL* f = QRINTERF_pCreeCadre(0);
    // Only the size field is lowered, the frame itself keeps its storage. The refusal comes back
    // as an answer code, not as an error raised in a context.
    cadre_set_u16(f, cadre::Size, 60);
    EXPECT_EQ(VM_bAppelAvecSyntaxe(QRINTERF_pGetFonction(0x0606), f), 7);
    QRINTERF_vLibereCadre(f);
}

// ---- The database engine ------------------------------------------------------------

struct FakeEngine {
    int loads = 0, unloads = 0, calls = 0;
    std::vector<int> answers;           // answer of each call (0 when none left)
    std::vector<std::uint16_t> status;  // status left by each call
    std::uint32_t instance_seen = 0;
    bool texts = false;                 // each call leaves an id-to-text list
};
FakeEngine engine;

win::HMODULE engine_load(const char* file) {
    ++engine.loads;
    return win::LoadLibraryA(file);
}
std::uint32_t engine_init(std::uint32_t) { return 0x5150; }
void engine_unload(win::HMODULE) { ++engine.unloads; }
int engine_call(std::uint32_t instance, CADREAPPEL* f) {
    engine.instance_seen = instance;
    const std::size_t i = static_cast<std::size_t>(engine.calls++);
    // Set on every call, also to 0, so a request left by the previous call does not repeat itself.
    QRINTERF_bSetStatut(f, i < engine.status.size() ? engine.status[i] : 0);
    if (engine.texts)
        QRINTERF_vSetListeTextes(f, 1, error_texts);
    return i < engine.answers.size() ? engine.answers[i] : 0;
}
const char* engine_procedure(std::uint32_t) { return "PROC_MOTEUR"; }
// Must keep static storage, because the library holds on to its address after set-up.
const ACCESMOTEUR kEngine{engine_load, engine_init, engine_unload, engine_call, engine_procedure};

// Adds library 2, whose calls go to the scripted engine and not to the handler given in add(). The
// access functions must be set before that library is loaded, as loading it without them fails.
class EngineCalls : public Calls {
protected:
    void SetUp() override {
        Calls::SetUp();
        engine = FakeEngine{};
        QRINTERF_pSetAccesMoteur(&kEngine);
        fake(2).number = 2;
        fake(2).add("HLitPremier", "HReadFirst", {syntax({})}, gives_syntax);
        // Registers the library's entry point under the file name, so that the ordinary module
        // loader finds it.
        win::register_export("QX553NF.DLL", "DLL_bCommande", reinterpret_cast<void*>(fake_entry(2)));
        QRINTERF_AddLibrary("QX553NF.DLL", 2, slotflag::LoadAtStart);
    }
    void TearDown() override {
        // The library table ends first, so the engine's functions are still there if an unload
        // needs them.
        Calls::TearDown();
        QRINTERF_pSetAccesMoteur(nullptr);
    }
};

TEST_F(EngineCalls, TheEngineLoadsAsLibraryTwoAndRunsItsCalls) {
    int error = 0;
    // The name differs in case from the registered one and must still find slot 2.
    ASSERT_TRUE(QRINTERF_bChargeLibrairie("qx553nf.dll", &error)) << error;
    EXPECT_EQ(engine.loads, 1);
    EXPECT_EQ(QRINTERF_nInstanceMoteur(), 0x5150u);
    // The library context is the engine's instance number itself, carried in a pointer; it must
    // not be dereferenced.
    EXPECT_EQ(QRINTERF_pGetContexteLibrairie(2), reinterpret_cast<void*>(std::uintptr_t{0x5150}));
    EXPECT_EQ(find_kind("HReadFirst"), namekind::Function);

    engine.answers = {0};
    EXPECT_EQ(call(0x0201, {}), 0u);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(engine.instance_seen, 0x5150u);
    // An engine error is raised as the library's error.
    engine = FakeEngine{};
    engine.answers = {31};
    // The engine's answer 31 is combined with library number 2: 2 * 65536 + 31 = 131103.
    EXPECT_EQ(call(0x0201, {}), 2u * 65536 + 31);
    EXPECT_EQ(ctx->error->during, "HLitPremier/HReadFirst");
    // With its own text, which the engine's library frees.
    engine = FakeEngine{};
    engine.answers = {31};
    engine.texts = true;
    EXPECT_EQ(call(0x0201, {}), 2u * 65536 + 31);
    EXPECT_EQ(message(), "Le fichier 100% plein");
    EXPECT_EQ(fake(2).count(libcmd::FreeErrorTexts), 1);
    // The engine asks for a project procedure, then to be called again.
    store.add(".proc PROC_MOTEUR\n END\n.end\n");
    engine = FakeEngine{};
    // The first status asks for the procedure, which has just been added to the store. The second
    // is 0 and ends the exchange, so the engine is called twice.
    engine.status = {0x400, 0};
    EXPECT_EQ(call(0x0201, {}), 0u);
    EXPECT_EQ(engine.calls, 2);
    engine = FakeEngine{};
    // This status does not lead to a second engine call, and the frame's status is 0 again
    // afterwards.
    engine.status = {0x401};
    EXPECT_EQ(call(0x0201, {}), 0u);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(QRINTERF_nGetStatut(frame), 0);

    EXPECT_TRUE(QRINTERF_bLibereLibrairie(table, 2));
    EXPECT_EQ(engine.unloads, 1);
    EXPECT_EQ(QRINTERF_nInstanceMoteur(), 0u);
}

TEST_F(EngineCalls, AnUnknownProcedureIsRaised) {
    int error = 0;
    ASSERT_TRUE(QRINTERF_bChargeLibrairie("QX553NF.DLL", &error));
    // The store is empty in this test, so the procedure the engine asks for is not found and the
    // error names it.
    engine.status = {0x400};
    EXPECT_EQ(call(0x0201, {}), 2701u);
    EXPECT_NE(message().find("PROC_MOTEUR"), std::string::npos);
}

TEST_F(EngineCalls, WithoutEngineAccessLibraryTwoStaysAbsent) {
    QRINTERF_pSetAccesMoteur(nullptr);
    int error = 0;
    EXPECT_FALSE(QRINTERF_bChargeLibrairie("QX553NF.DLL", &error));
    EXPECT_EQ(error, liberr::NotLoaded);
    // The slot survives the failed load with its file name, and a module of 0 marks it as not
    // loaded.
    EXPECT_EQ(QRINTERF_pGetLibrairie(2)->module, 0u);
    EXPECT_STREQ(QRINTERF_pGetLibrairie(2)->file, "QX553NF.DLL");
}

} // namespace
} // namespace qx::test
