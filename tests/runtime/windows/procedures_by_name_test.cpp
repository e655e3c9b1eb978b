// The code of a window opened from its description: its procedures and event
// processes found from the texts that name them (the message ids of what is
// not found, none when silent), fields found by their control window, and the
// pending events that run a field's processes or close the window.
#include "support/test_libs.h"
#include "kit.h"

#include "build.h"
#include "fields/field_object.h"
#include "language/classes/class_layer.h"
#include "language/registry/library_registry.h"
#include "language/vm/procedure.h"
#include "language/vm/procedures_by_name.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/module.h"
#include "win/window.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/event_runner.h"
#include "windows/pending_events.h"
#include "windows/pending.h"
#include "windows/process_runs.h"
#include "windows/resumable_calls.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// Opens the window ONE with two code blocks: ONE_END, its FEF process, is block 1 and HELLO is
// block 2. HELLO calls the trace library with the text RUN, so a trace of "RUN:ONE;" proves that
// it ran, once, on this window.
class ProceduresByName : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = fs::temp_directory_path() / ("qx-names-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        // The trace library is loaded from this directory, so the path must be set before the
        // load. TearDown resets it, as the setting would otherwise outlive the test.
        win::modules::set_search_directories({::test::test_lib_dir()});
        int error = 0;
        TraceLibrary lib;
        ASSERT_TRUE(load_trace_library(&lib, &error)) << error;
        trace = lib.log;
        one = open_described(dir.string(), "ONE",
                             "[window]\nname = \"ONE\"\nprocesses = { FEF = \"ONE_END\" }\n"
                             "[[procedure]]\nlisting = \".proc ONE_END\\n.notfunc\\nPUSHSTR \\\"FEF\\\"\\nCALLF 3329, 1\\nEND\\n.end\\n\"\n"
                             "[[procedure]]\nlisting = \".proc HELLO\\n.notfunc\\nPUSHSTR \\\"RUN\\\"\\nCALLF 3329, 1\\nEND\\n.end\\n\"\n");
        ASSERT_TRUE(one);
    }
    void TearDown() override {
        // The windows are closed while drive T: and its files still exist; the mapping and the
        // directory go afterwards.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
        win::modules::set_search_directories({});
    }
    // Runs the event through its step on the window.
    static bool carry_out(FENCONTEXTE* w, std::uint16_t code, void* object) {
        // The inner call turns the event into a step and fills r; the outer one carries that step
        // to its end with the same r. The answer is false when the window did not survive the run.
        EVENEMENT e{code, object};
        APPELDIFFERE r{};
        return FEN_nAppelleSynchrone(w, FEN_nAppelleEvenementFocus(w, &e, win::FALSE, win::FALSE, 0, &r), win::TRUE,
                                     &r) != win::FALSE;
    }
    fs::path dir;
    FENCONTEXTE* one = nullptr;
    const char* (*trace)() = nullptr;
};

TEST_F(ProceduresByName, TextsResolveToTheirBlockOrAMessageId) {
    int position = -1;
    // The position tells three cases apart: 1 or more is the number of the block found, 0 is a
    // window event that has no code here, and -1 is a text that names no window event.
    void* end = VM_pCodeEvenement(one, nullptr, "FEF", &position);
    ASSERT_TRUE(end) << "the window's closing process";
    EXPECT_EQ(position, 1);
    EXPECT_EQ(VM_pCodeEvenement(one, nullptr, "INF", &position), nullptr) << "no code for it";
    EXPECT_EQ(position, 0);
    EXPECT_EQ(VM_pCodeEvenement(one, nullptr, "SOR", &position), nullptr);
    EXPECT_EQ(position, -1) << "not a window event";
    void* hello = VM_pTrouveProcedureFenetre(one, "HELLO");
    ASSERT_TRUE(hello);

    // Each text is looked up without a calling context. On success the window must be ONE; on
    // failure it must be null.
    struct Case {
        const char* text;
        void* block;
        // A null block with id 0 is the silent failure that a leading @ asks for:
        // NOWINDOW.FIELD.SOR gives FenetreAbsente, while @NOWINDOW.FIELD.SOR gives no id.
        std::uint32_t id;
        // The text as the lookup must leave it; an empty string means it is not checked.
        const char* rewritten;
    } cases[] = {
        {"hello", hello, 0, "HELLO"},
        {"ONE.HELLO", hello, 0, "HELLO"},
        {"one..fermeture", nullptr, msg_procedure::Syntaxe, "ONE..FERMETURE"},
        {"ONE.FEF", end, 0, "ONE.FEF"},
        {"ONE..FEF", end, 0, "ONE.FEF"},
        {"ONE.INF", nullptr, msg_procedure::Syntaxe, "ONE.INF"},
        {"NOTHING", nullptr, msg_procedure::FonctionAbsente, "NOTHING"},
        {"ONE.NOTHING", nullptr, msg_procedure::ProcedureAbsente, "NOTHING"},
        {"NOWINDOW.FIELD.SOR", nullptr, msg_procedure::FenetreAbsente, ""},
        {"@NOWINDOW.FIELD.SOR", nullptr, 0, ""},
        {"@NOTHING", nullptr, 0, ""},
        {"ONE.FIELD.XYZ", nullptr, msg_procedure::Syntaxe, ""},
        {"", nullptr, msg_procedure::Syntaxe, ""},
    };
    for (const Case& c : cases) {
        char text[400];
        // The lookup changes the text in place, so it needs a writable copy: "ONE.HELLO" comes
        // back as "HELLO" and "ONE..FEF" as "ONE.FEF".
        std::snprintf(text, sizeof text, "%s", c.text);
        FENCONTEXTE* w = nullptr;
        CHAMPOBJET* f = nullptr;
        // Both start at 99, so the checks for 0 prove that the lookup writes them and does not
        // leave them as they were.
        std::uint32_t id = 99, object = 99;
        EXPECT_EQ(VM_pTrouveProcedure(nullptr, text, &w, &f, &id, &object), c.block) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
        EXPECT_EQ(w, c.block ? one : nullptr) << c.text;
        EXPECT_EQ(f, nullptr) << c.text;
        EXPECT_EQ(object, 0u) << c.text;
        if (*c.rewritten) {
            EXPECT_STREQ(text, c.rewritten) << c.text;
        }
    }
    char simple[] = "hello";
    EXPECT_EQ(VM_pTrouveProcedureSimple(nullptr, simple), hello);
}

TEST_F(ProceduresByName, AMethodNameGivesTheMethodsCodeItsObjectAndTheCallersWindow) {
    // A class whose method is HELLO's code.
    const auto* hello = static_cast<const std::uint8_t*>(FEN_pCodeTraitement(one, 2));
    ASSERT_TRUE(hello);
    ASSERT_GT(FEN_nTailleCode(hello), 0u);
    CodeBlock greet;
    // The method gets a copy of HELLO's bytes at another address. Finding the address of the copy
    // below therefore proves that the method was resolved, not the window's procedure.
    greet.bytes.assign(hello, hello + FEN_nTailleCode(hello));
    CLASSE* k = CLASSE_pCree("GREETER");
    ASSERT_TRUE(k);
    CLASSE_pAjouteMethode(k, "GREET", 0, 0x3F)->block = &greet;
    VMCONTEXTE* ctx = VM_pNouveauContexte(nullptr, nullptr, nullptr);
    ASSERT_TRUE(ctx);
    // The class is organised once its method is in place and before the first object is made from
    // it.
    CLASSE_vOrganise(ctx, k);
    std::uint8_t* object = CLASSE_pNouvelObjet(k);
    ASSERT_TRUE(object);
    VM_vConstruitObjet(ctx, object, k, k);
    // The context names its current object by arena slot, not by pointer. A text that starts with
    // a colon is looked up in the class of this object, whatever the case of its letters.
    ctx->current_object = win::arena::slot_of(object);

    char text[] = ":greet";
    FENCONTEXTE* w = nullptr;
    CHAMPOBJET* f = nullptr;
    std::uint32_t id = 99, on = 0;
    void* code = VM_pTrouveProcedure(ctx, text, &w, &f, &id, &on);
    ASSERT_EQ(code, greet.bytes.data());
    EXPECT_EQ(w, one) << "the current window, the caller having none";
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(on, win::arena::slot_of(object));
    APPELDIFFERE r{};
    // The method's code runs like a procedure of the window the lookup returned, which is why the
    // trace names ONE.
    const std::int16_t step = FEN_nExecuteTraitement(w, nullptr, code, 0, 0, nullptr, 0, &r);
    ASSERT_EQ(step, pas::SousEtape);
    EXPECT_TRUE(FEN_nAppelleSynchrone(w, step, win::TRUE, &r));
    EXPECT_STREQ(trace(), "RUN:ONE;") << "the method's code runs";

    // A method the object does not have is looked for as a procedure name,
    // which a colon makes wrong: no error is raised, a message id is given.
    char unknown[] = ":NOTHING";
    EXPECT_EQ(VM_pTrouveProcedure(ctx, unknown, &w, &f, &id, &on), nullptr);
    EXPECT_NE(id, 0u);
    // The object found by the earlier lookup must not remain after a failed one, or a caller could
    // run code on it by mistake.
    EXPECT_EQ(on, 0u);
    // Without a calling context no method is looked for.
    char again[] = ":GREET";
    EXPECT_EQ(VM_pTrouveProcedure(nullptr, again, &w, &f, &id, &on), nullptr);
    // The context lets go of the object before it is freed, so it does not hold the slot of a
    // released object while it is itself released.
    ctx->current_object = 0;
    CLASSE_vLibereObjet(ctx, object);
    VM_bRelacheContexte(ctx);
}

TEST_F(ProceduresByName, AFieldIsFoundByItsControlWindow) {
    CHAMPOBJET* f = field(one, "NAME");
    const win::HWND control = make_window("control");
    // The registration is what ties the control to the field; a window that was not registered is
    // not found.
    ASSERT_TRUE(CHAMP_bEnregistreControle(control, f));
    FENCONTEXTE* w = nullptr;
    EXPECT_EQ(FEN_pTrouveChampControle(control, &w), f);
    EXPECT_EQ(w, one);
    EXPECT_EQ(FEN_pTrouveChampControle(make_window("other"), &w), nullptr);
    // The previous lookup had left ONE in w, so this shows that a failed lookup clears it.
    EXPECT_EQ(w, nullptr);
    // A zero handle and a null place for the window are both accepted.
    EXPECT_EQ(FEN_pTrouveChampControle(0, nullptr), nullptr);
}

TEST_F(ProceduresByName, FieldEventsRunTheFieldsProcessOfTheirKind) {
    CHAMPOBJET* f = field(one, "NAME");
    void* hello = VM_pTrouveProcedureFenetre(one, "HELLO");
    ASSERT_TRUE(hello);
    // The field's process slots hold block numbers counted from 1, so the 2 stored below stands
    // for HELLO.
    ASSERT_EQ(FEN_pCodeTraitement(one, 2), hello) << "HELLO is the second block";
    APPELDIFFERE r{};
    EXPECT_EQ(CHAMP_nExecuteTraitement(f, genre_traitement::CLI, 0, &r), 0) << "a slot without code runs nothing";
    EXPECT_EQ(CHAMP_nExecuteTraitement(f, 200, 0, &r), 0) << "a kind without a slot";
    // Pairs an event code with the index of the process slot it must run; for instance, event 41
    // runs the block whose number is in slot 9.
    struct Case {
        std::uint16_t code;
        int slot;
    } cases[] = {{38, 12}, {39, 13}, {40, 14}, {41, 9}, {42, 8}, {20, 3}};
    for (const Case& c : cases) {
        // All the slots are emptied and one is filled, so HELLO can run only if the event reads
        // exactly that slot. Any other slot would leave the trace empty.
        std::memset(f->processes, 0, sizeof f->processes);
        f->processes[c.slot] = 2;
        EXPECT_TRUE(carry_out(one, c.code, f)) << c.code;
        EXPECT_STREQ(trace(), "RUN:ONE;") << "event " << c.code;
        // The trace is emptied through the library's own entry, so that a later case cannot pass
        // on the text of an earlier one and the last check can expect nothing.
        reinterpret_cast<void (*)()>(win::GetProcAddress(QRINTERF_pGetLibrairie(13)->module, "qxtrace_clear"))();
    }
    // The slot of the last case still holds HELLO, so the empty trace shows that code 19 ran
    // nothing, although the run counts as successful.
    EXPECT_TRUE(carry_out(one, 19, f)) << "a code the runner does not know ends at once";
    EXPECT_STREQ(trace(), "");
}

TEST_F(ProceduresByName, ALengthIsForgottenWhenItsDescriptionIsFreed) {
    // Freed code's address can be handed out again for another block: a
    // length kept for it would cut that block short or let a run read past.
    const void* code = FEN_pCodeTraitement(one, 2);
    ASSERT_TRUE(code);
    ASSERT_GT(FEN_nTailleCode(code), 0u);
    // Closing the windows frees the description that holds the block. From here on the address is
    // a key to look up and must not be read through.
    FEN_vFermeToutes(table());
    EXPECT_EQ(FEN_nTailleCode(code), 0u);
}

TEST_F(ProceduresByName, DamagedCodeIsRefusedWithinTheLengthTheLibraryGave) {
    auto* code = static_cast<std::uint8_t*>(FEN_pCodeTraitement(one, 2));
    ASSERT_TRUE(code);
    const std::uint32_t size = FEN_nTailleCode(code);
    ASSERT_GT(size, header::MinSize) << "the length came with the code";
    // Both are 16-bit offsets from the start of the block. They must not be 0, because the third
    // case writes at code_at and would otherwise damage the header instead of the area's length.
    const std::uint16_t names = bytes::get_u16(code, header::Names);
    const std::uint16_t code_at = bytes::get_u16(code, header::Code);
    ASSERT_TRUE(names && code_at);
    // Each case overwrites one 16-bit word. For a block of 60 bytes the first would place the area
    // at 160, and the second at 59, where its two-byte length would need a byte past the end. The
    // third claims a length of 65520.
    struct Case {
        const char* what;
        std::size_t at;
        std::uint16_t value;
    } cases[] = {
        {"an area that starts past the end", header::Names, static_cast<std::uint16_t>(size + 100)},
        {"an area whose length word is the last byte", header::Names, static_cast<std::uint16_t>(size - 1)},
        {"an area whose length runs past the end", static_cast<std::size_t>(code_at), 0xFFF0},
    };
    for (const Case& c : cases) {
        // The damage is done in the window's own block, not in a copy, so the old word is put back
        // before the next case. Each refusal then comes from a single damaged word.
        const std::uint16_t before = bytes::get_u16(code, c.at);
        bytes::put_u16(code, c.at, c.value);
        APPELDIFFERE r{};
        // The refusal comes while the run is being prepared, before any step is handed out to
        // carry out.
        EXPECT_EQ(FEN_nExecuteTraitement(one, nullptr, FEN_pCodeTraitement(one, 2), 0, 0, nullptr, 0, &r), pas::Echec)
            << c.what;
        bytes::put_u16(code, c.at, before);
    }
    APPELDIFFERE r{};
    // The same call succeeds once the words are restored, so the refusals above were due to the
    // damage alone.
    const std::int16_t filled = FEN_nExecuteTraitement(one, nullptr, FEN_pCodeTraitement(one, 2), 0, 0, nullptr, 0, &r);
    ASSERT_EQ(filled, pas::SousEtape) << "the mended block runs";
    EXPECT_TRUE(FEN_nAppelleSynchrone(one, filled, win::TRUE, &r));
    EXPECT_STREQ(trace(), "RUN:ONE;");
}

TEST_F(ProceduresByName, ACloseRequestWithoutCancelButtonClosesTheWindow) {
    FENCONTEXTE* two = bound_window("TWO");
    ASSERT_TRUE(two);
    // The handle is kept because two cannot be read after the close, and it is needed to check
    // that the window and its table entry are gone.
    const win::HWND h = two->handle;
    EXPECT_FALSE(carry_out(two, evt::Fenetre, two)) << "the run ends with its window gone";
    EXPECT_FALSE(win::IsWindow(h));
    EXPECT_EQ(FEN_pTrouveCle(table(), std::uint32_t(h)), nullptr);
    // The address in two is stale by now and is passed without being read here. The run takes
    // place on ONE, which survives it, hence the true answer.
    EXPECT_TRUE(carry_out(one, evt::Fenetre, two)) << "a window that is gone asks nothing";
}

} // namespace
} // namespace qx::test
