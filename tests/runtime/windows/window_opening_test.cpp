// Opening a window: the request answered (built with nothing to run, the
// initialisation step chained back to the window current before, a name
// already loaded refused, an owner that is closing refused), and the
// activation flags of an opened window: which of the parent's loss of focus,
// the window's focus, the target field's focus and the parent's activation
// its opening posts, for a table of option mixes.
#include "kit.h"
#include "build.h"

#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "layer/arena.h"
#include "foundation/memory.h"
#include "windows/project_start.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/pending.h"
#include "windows/resumable_calls.h"
#include "windows/window.h"
#include "windows/window_opening.h"
#include "windows/window_table.h"
#include "windows/window_tree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace qx;
namespace o = option_ouverture;
namespace a = activation;

class Opening : public test::WindowKit {};

TEST_F(Opening, TheActivationFlagsFollowTheOptionsTheParentAndTheFocusBit) {
    FENCONTEXTE* p = bound_window("P");
    FENCONTEXTE* w = bound_window("W", p);
    FENCONTEXTE* top = bound_window("TOP");
    FENCONTEXTE* hidden = bound_window("HIDDEN", p, true, false);
    ASSERT_TRUE(p && w && top && hidden);
    struct Case {
        const char* what;
        FENCONTEXTE* window;
        std::uint16_t options;
        bool activate;
        bool focus;
        bool parent_handle;
        std::uint16_t flags;
    } cases[] = {
        {"no parent window: the parent loses the focus, the window and its field take it", w, o::SansParent,
         false, false, true, a::PerteParent | a::PriseFenetre | a::FocusChamp},
        {"a plain opening gives the field the focus", w, 0, false, false, true, a::FocusChamp},
        {"a tested parent: no focus for the field; activate-when-opened activates the parent", w, o::TesteParent,
         true, false, true, a::ActiveParent},
        {"without a parent handle the parent window is activated", w, o::TesteParent, true, false, false,
         a::ActiveParentFenetre},
        {"a disabled parent: focus taken, no activation", w, o::TesteParent | o::ParentDesactive, true, false,
         true, a::PerteParent | a::PriseFenetre | a::FocusChamp},
        {"a window beside its parent gives its field no focus", w, o::Soeur, false, false, true, 0},
        {"a top-level window without parent handle only gives its field the focus", top, o::SansParent, false,
         false, false, a::FocusChamp},
        {"a hidden window takes nothing", hidden, o::SansParent, false, false, true, 0},
        {"the focus bit set answers nothing", w, o::SansParent, true, true, true, 0},
    };
    for (const Case& c : cases) {
        // The rows share the windows, so the options and the ActiverOuverture bit are written
        // again for each row, set or cleared, while the other state bits stay as they were.
        // Without the clearing branch the Soeur row would still carry the bit from the row before
        // it.
        c.window->open_options = c.options;
        c.window->state = c.activate ? (c.window->state | etat::ActiverOuverture)
                                     : (c.window->state & ~etat::ActiverOuverture);
        // The comparison is exact, so a flag too many fails as much as one missing. With
        // TesteParent and the bit set, p's handle gives ActiveParent alone, and 0 in its place
        // gives ActiveParentFenetre.
        EXPECT_EQ(FEN_nFlagsActivation(c.window, c.focus ? win::TRUE : win::FALSE, c.parent_handle ? p->handle : 0),
                  c.flags)
            << c.what;
    }
    // When the end of the program is asked for, nothing is posted.
    w->open_options = o::SansParent;
    w->state |= etat::FinProgramme;
    EXPECT_EQ(FEN_nFlagsActivation(w, win::FALSE, p->handle), 0) << "end of program";
}

namespace fs = std::filesystem;

// Gives a test a built description of the window ONE, reachable as T:\ONE.QXW, and one request
// block. request() fills the block, FEN_nOuvre reads it and writes the window into it, and
// opened() takes the window out again, so the three go in that order.
class Requests : public test::WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = fs::temp_directory_path() / ("qx-open-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        // The stream is a temporary destroyed at the end of the statement, so the text is written
        // out and the file closed before the build below reads it.
        std::ofstream(dir / "ONE.toml") << "[window]\nname = \"ONE\"\n";
        std::string out, err;
        ASSERT_EQ(qxpack::build({{(dir / "ONE.toml").string()}, dir.string(), ""}, &out, &err), 0) << err;
    }
    void TearDown() override {
        // The windows go first, while the kit still stands, and the drive is unmapped before the
        // directory behind it is deleted. GoogleTest also calls this when a fatal assertion
        // stopped SetUp.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    // An open request for T:\ONE with the options given.
    void request(std::uint16_t options) {
        // Clearing the block also resets the Fenetre field that an earlier opening filled in. That
        // is what lets a test read a null opened() as a refusal.
        std::memset(q, 0, sizeof q);
        std::strcpy(reinterpret_cast<char*>(q + demande::Nom), "T:\\ONE.QXW");
        bytes::put_u16(q, demande::Options, options);
    }
    FENCONTEXTE* opened() const {
        return win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(q, demande::Fenetre));
    }
    fs::path dir;
    std::uint8_t q[demande::Taille] = {};
};

TEST_F(Requests, AWindowWithoutInitialisationIsBuiltWithNothingToRun) {
    request(o::SansParent | o::SansInit);
    APPELDIFFERE r{};
    ASSERT_EQ(FEN_nOuvre(nullptr, q, nullptr, &r, 0), pas::Fini);
    EXPECT_EQ(r.step, nullptr) << "no step";
    FENCONTEXTE* w = opened();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->registered_name, "ONE") << "registered under the description's name";
    EXPECT_EQ(ARBOR_pGetPremiereFenetre(), w);
    // The opening rewrites the caller's block: T:\ONE.QXW has become ONE, so opening again from
    // the same block needs a new request().
    EXPECT_STREQ(reinterpret_cast<const char*>(q + demande::Nom), "ONE") << "the file name cut to its base name";
    EXPECT_EQ(w->open_options, o::SansParent | o::SansInit);
}

TEST_F(Requests, TheInitialisationStepComesBackToTheWindowCurrentBefore) {
    FENCONTEXTE* caller = bound_window("CALLER");
    ASSERT_NE(caller, nullptr);
    // CALLER has to be current before the request is made, because the opening chains its step
    // back to the window that is current when it starts.
    FEN_nSetIndexCourant(table(), caller->table_index);
    request(o::SansParent);
    APPELDIFFERE r{};
    ASSERT_EQ(FEN_nOuvre(nullptr, q, nullptr, &r, 0), pas::SousEtape);
    ASSERT_NE(opened(), nullptr);
    EXPECT_EQ(r.step, &FEN_nEtapeInitDiffere);
    EXPECT_EQ(r.kind, appel::AvecRetour);
    EXPECT_EQ(r.chained, caller);
}

TEST_F(Requests, ANameAlreadyLoadedIsRefused) {
    request(o::SansParent | o::SansInit);
    APPELDIFFERE r{};
    ASSERT_EQ(FEN_nOuvre(nullptr, q, nullptr, &r, 0), pas::Fini);
    FENCONTEXTE* first = opened();
    win::msgbox::clear_journal();
    request(o::SansParent | o::SansInit);
    EXPECT_EQ(FEN_nOuvre(nullptr, q, nullptr, &r, 0), pas::Echec);
    // The octal escapes are single Windows-1252 bytes, 352 for e circumflex, 351 for e acute and
    // 340 for a grave, so the text does not depend on the encoding of the source file.
    EXPECT_EQ(qxtest::boxes_with("La fen\352tre ONE est d\351j\340 charg\351e avec ce nom."), 1);
    EXPECT_EQ(opened(), nullptr);
    EXPECT_EQ(ARBOR_pGetPremiereFenetre(), first);
}

TEST_F(Requests, AChildOfAClosingOwnerIsRefused) {
    FENCONTEXTE* owner = bound_window("OWNER");
    ASSERT_NE(owner, nullptr);
    owner->state |= etat::FermetureEnCours;
    win::msgbox::clear_journal();
    request(0);
    APPELDIFFERE r{};
    EXPECT_EQ(FEN_nOuvre(owner, q, nullptr, &r, 0), pas::Echec);
    EXPECT_EQ(qxtest::boxes_with("au cours du traitement de fermeture de la fen\352tre m\350re"), 1);
    EXPECT_EQ(opened(), nullptr);
    // Without a parent window the owner's closing does not matter.
    request(o::SansParent | o::SansInit);
    EXPECT_EQ(FEN_nOuvre(owner, q, nullptr, &r, 0), pas::Fini);
    EXPECT_NE(opened(), nullptr);
    // The bit was set by hand and no close is under way, so it is taken off before TearDown closes
    // the windows.
    owner->state &= ~etat::FermetureEnCours;
}

} // namespace

namespace {

TEST_F(Requests, TheHostOpensAWindowByNameWithoutParent) {
    // The window's loop hands back on an idle pass, the window left open.
    host.entry<void (*)(void (*)())>("SetonIDLECallBack")(+[] {});
    char reply[64] = {};
    ASSERT_TRUE(EXE_nOuvreFenetre(reply, nullptr, 7, 0, win::FALSE, "T:\\ONE.QXW"));
    FENCONTEXTE* w = ARBOR_pGetPremiereFenetre();
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->registered_name, "ONE");
    // Without a parent window the request has options 3.
    EXPECT_EQ(w->open_options & (o::SansParent | o::TesteParent), o::SansParent | o::TesteParent);
    // A window that does not exist is not opened.
    EXPECT_FALSE(EXE_nOuvreFenetre(reply, nullptr, 0, 0, win::FALSE, "T:\\NOWHERE.QXW"));
}

} // namespace

namespace {

// A request block in global memory, as the language posts it with event 27.
std::uint8_t* request_block(const char* name, std::uint16_t options) {
    // Zeroed, so the fields not written here stay 0. The block is handed over to
    // FEN_nOuvreDiffere, which frees it even when it refuses, so the callers keep no pointer to
    // it.
    auto* q = static_cast<std::uint8_t*>(MEM_pAlloue(demande::Taille, gmem::FixedZero));
    std::strcpy(reinterpret_cast<char*>(q + demande::Nom), name);
    bytes::put_u16(q, demande::Options, options);
    return q;
}

// Both openings are driven by hand: the call fills an APPELDIFFERE, the test pushes it on the
// root's stack and FEN_nDerouleAppels runs that stack. ONE is brought up this way first, then TWO
// is asked for in its place.
TEST_F(Requests, AReplacingOpeningClosesTheTopWindowThenOpensOnTheRoot) {
    std::ofstream(dir / "TWO.toml") << "[window]\nname = \"TWO\"\n";
    std::string out, err;
    ASSERT_EQ(qxpack::build({{(dir / "TWO.toml").string()}, dir.string(), ""}, &out, &err), 0) << err;
    struct Case {
        const char* what;
        std::uint16_t options;
        bool initialised; // the window's initialisation step ran in place of the opening
    } cases[] = {
        {"built without initialisation", o::SansParent | o::SansInit, false},
        {"its initialisation step replaces the opening", o::SansParent | o::NonModale, true},
    };
    // A loop waiting for input hands back on an idle pass.
    host.entry<void (*)(void (*)())>("SetonIDLECallBack")(+[] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The windows of the previous case are closed first. FEN_bPremiereFenetre then has to
        // succeed before the root is asked for, since the steps below are pushed on it.
        FEN_vFermeToutes(table());
        ASSERT_TRUE(FEN_bPremiereFenetre());
        FENCONTEXTE* root = ARBOR_pGetFenetreRacine();
        ASSERT_NE(root, nullptr);
        // The top-level window in place, its initialisation run.
        request(o::SansParent | o::NonModale);
        APPELDIFFERE r{};
        ASSERT_EQ(FEN_nOuvre(nullptr, q, nullptr, &r, 0), pas::SousEtape);
        FENCONTEXTE* one = opened();
        ASSERT_NE(one, nullptr);
        r.kind = appel::Etape;
        ASSERT_TRUE(FEN_bEmpileAppel(root, &r));
        FEN_nDerouleAppels(root, win::TRUE);
        ASSERT_EQ(ARBOR_pGetPremiereFenetre(), one);
        // Copied now because the object of ONE goes with its window; after the closing, the
        // pointer must not be read.
        const win::HWND one_handle = one->handle;
        APPELDIFFERE step{};
        ASSERT_EQ(FEN_nOuvreDiffere(request_block("T:\\TWO.QXW", c.options), nullptr, &step), pas::SousEtape);
        // The step is aimed at the root and not at ONE, because ONE is closed while the stack runs
        // and the stack has to outlast it.
        EXPECT_EQ(step.target, root);
        EXPECT_EQ(step.step, &FEN_nEtapeOuvreDiffere);
        step.kind = appel::Etape;
        ASSERT_TRUE(FEN_bEmpileAppel(root, &step));
        FEN_nDerouleAppels(root, win::TRUE);
        EXPECT_FALSE(win::IsWindow(one_handle)) << "the top window is closed first";
        FENCONTEXTE* two = ARBOR_pGetPremiereFenetre();
        ASSERT_NE(two, nullptr);
        EXPECT_STREQ(two->registered_name, "TWO");
        // Visibility tells the two cases apart: the SansInit window is built and left hidden, the
        // other is shown once its initialisation step has run.
        EXPECT_EQ(win::IsWindowVisible(two->handle) != 0, c.initialised);
    }
}

TEST_F(Requests, AReplacingOpeningWithoutRootFreesItsRequest) {
    // The request block is allocated inside the argument list below, so an equal count of live
    // blocks afterwards means that the refused call freed it. This test makes no root, which
    // causes the refusal; a null request is refused as well.
    const std::size_t blocks = win::arena::stats().live_blocks;
    APPELDIFFERE step{};
    EXPECT_EQ(FEN_nOuvreDiffere(request_block("T:\\ONE.QXW", o::SansParent), nullptr, &step), pas::Echec);
    EXPECT_EQ(FEN_nOuvreDiffere(nullptr, nullptr, &step), pas::Echec);
    EXPECT_EQ(win::arena::stats().live_blocks, blocks);
}

TEST_F(Requests, TheHostOpensAChildOfAWindowInAModalLoopUntilItCloses) {
    const win::HWND parent = make_window("PARENT");
    // Once the window is shown and its loop is idle, it is asked to close.
    host.entry<void (*)(void (*)())>("SetonIDLECallBack")(+[] {
        // An idle pass may come with no window open, hence the null check. The message is posted,
        // not sent, so the modal loop fetches it itself.
        if (FENCONTEXTE* w = ARBOR_pGetPremiereFenetre()) win::PostMessageA(w->handle, win::WM_CLOSE, 0, 0);
    });
    char reply[64] = {};
    ASSERT_TRUE(EXE_nOuvreFenetre(reply, nullptr, 0, parent, win::FALSE, "T:\\ONE.QXW"));
    EXPECT_EQ(ARBOR_pGetPremiereFenetre(), nullptr) << "the loop ran until the window closed";
    win::DestroyWindow(parent);
}

} // namespace
