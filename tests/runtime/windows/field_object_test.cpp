// Field objects: allocation and rings, the base style, child windows made
// from the class table (registered, subclassed, their standard procedure
// kept once), the control table, the caption layout and colour records.
#include "kit.h"

#include "drawing/frames.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "foundation/system_utils.h"
#include "fields/field_geometry.h"
#include "fields/field_object.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/edit.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/handle_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qx::test {
namespace {

// Fixture for tests that need a live window: SetUp binds one to w, make allocates fields on it
// through CHAMP_pAlloue, and ring reads back the order in which they were linked. Child windows
// are then made from those fields with CHAMP_hCreeFenetre. The layout and colour tests use plain
// TEST because they work on records alone.
class FieldObject : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("FIELDS");
        // A fatal failure here makes the framework skip the test body, so the tests use w without
        // checking it again.
        ASSERT_NE(w, nullptr);
    }
    // Builds an 8-byte source record whose bytes 4 to 7 hold the caption's slot, or zero when
    // there is no caption. The 4 passed on tells the allocator where that slot lies, -1 that there
    // is none, and 32 is the size of the descriptor's fixed part.
    CHAMPOBJET* make(std::int16_t kind, const char* caption = nullptr, bool with_text = true) {
        std::uint8_t source[8] = {};
        if (caption) bytes::put_u32(source, 4, win::arena::slot_of(low_text(caption)));
        return CHAMP_pAlloue(kind, w, POSCHAMP{5, 6, 70, 20}, source, sizeof source, 0, with_text ? 4 : -1, 32,
                             nullptr);
    }
    // A text in low memory, as descriptions hold them.
    char* low_text(const char* text) {
        // The record holds a 32-bit slot rather than a pointer, so the text has to come from the
        // arena. One byte is added for the terminator.
        auto* p = static_cast<char*>(MEM_pAlloue(static_cast<std::uint32_t>(std::strlen(text) + 1), gmem::FixedZero));
        std::strcpy(p, text);
        texts.push_back(p);
        return p;
    }
    void TearDown() override {
        // The texts outlive every make call of the test and are freed before the base class takes
        // the window down. Fields keep their own copy of the caption, so they don't depend on
        // these blocks.
        for (char* t : texts) MEM_Libere(t);
        WindowKit::TearDown();
    }
    // Walks one ring from the window's sentinel, which is not listed itself, until it comes back
    // to it or meets null. The pointer to member lets one walker serve several rings. The result
    // holds the addresses of the name arrays, so comparing two lists compares the fields
    // themselves, not the spelling of their names.
    std::vector<char*> ring(CHAMPOBJET* CHAMPOBJET::* next) {
        std::vector<char*> names;
        for (CHAMPOBJET* f = w->fields->*next; f && f != w->fields; f = f->*next) names.push_back(f->name);
        return names;
    }
    FENCONTEXTE* w = nullptr;
    std::vector<char*> texts;
};

TEST_F(FieldObject, AllocationCopiesTheRecordAndTheCaptionAndLinksTheRings) {
    CHAMPOBJET* edit = make(genre_champ::Saisie, "&Nom");
    ASSERT_NE(edit, nullptr);
    std::strcpy(edit->name, "A");
    EXPECT_EQ(edit->x, 5);
    EXPECT_EQ(edit->height, 20);
    EXPECT_EQ(edit->window, w);
    EXPECT_EQ(edit->owner, nullptr);
    // The caption is copied after the descriptor's fixed part and its slot points at the copy.
    auto* d = static_cast<std::uint8_t*>(edit->descriptor);
    const char* copy = win::arena::ptr_as<const char>(bytes::get_u32(d, 4));
    // The copy starts at offset 32 because that is the fixed size make asks for; the slot at
    // offset 4 must no longer lead to the source text.
    EXPECT_EQ(copy, reinterpret_cast<const char*>(d + 32));
    EXPECT_STREQ(copy, "&Nom");
    EXPECT_EQ(edit->flags & drapeau_champ::SansLibelle, 0);

    CHAMPOBJET* bar = make(genre_champ::BarreMessage);
    std::strcpy(bar->name, "BAR");
    CHAMPOBJET* blank = make(genre_champ::Saisie);
    std::strcpy(blank->name, "B");
    // An edit field without caption text is marked as having none.
    EXPECT_NE(blank->flags & drapeau_champ::SansLibelle, 0);
    // A message bar is on the all-fields ring only.
    EXPECT_EQ(ring(&CHAMPOBJET::next), (std::vector<char*>{edit->name, blank->name}));
    EXPECT_EQ(ring(&CHAMPOBJET::creation_next), (std::vector<char*>{edit->name, bar->name, blank->name}));
    // In a ring it has not joined, a field points at itself, not at null.
    EXPECT_EQ(bar->next, bar);
    EXPECT_EQ(bar->editor_next, bar);
    EXPECT_EQ(edit->group_next, edit);
    EXPECT_EQ(edit->pane_next, edit);
}

TEST_F(FieldObject, FieldsOfAContainerGoOnItsChildRing) {
    CHAMPOBJET* icons = make(genre_champ::BarreIcones);
    // The child sentinel is read at icons + 1, so the allocation for a container must hold two
    // objects in a row.
    ASSERT_NE(icons, nullptr);
    // The second half of a container's object is its child sentinel.
    CHAMPOBJET* children = icons + 1;
    // An empty ring is a sentinel whose links all lead to itself. The test closes these rings by
    // hand before any child is allocated.
    children->next = children->previous = children->creation_next = children->creation_previous = children;
    children->editor_next = children->editor_previous = children;
    icons->children = children;
    // While in_container is set, the allocator takes w->container as owner and links new fields on
    // its children ring instead of the window's.
    w->in_container = 1;
    w->container = icons;
    CHAMPOBJET* inside = make(genre_champ::Bouton);
    w->in_container = 0;
    EXPECT_EQ(inside->owner, icons);
    EXPECT_EQ(children->next, inside);
    EXPECT_EQ(children->creation_next, inside);
    // The container itself stays on the window's ring, and its child does not appear there.
    EXPECT_EQ(w->fields->next, icons);
    // Freeing the only child must unlink it, which leaves the sentinel pointing at itself again.
    CHAMP_vLibereObjet(inside);
    EXPECT_EQ(children->next, children);
}

// WS_VISIBLE goes when the field is invisible or the window hides its fields; WS_DISABLED comes
// with the greyed and inactive states. Read-only changes nothing in the style. One field serves
// all the cases because the style is worked out from the current state at each call.
TEST_F(FieldObject, BaseStyleFollowsTheStateAndTheHiddenOption) {
    CHAMPOBJET* f = make(genre_champ::Libelle);
    struct Case {
        std::uint8_t state;
        std::uint8_t hidden;
        win::DWORD style;
    } cases[] = {
        {0, 0, win::WS_CHILD | win::WS_VISIBLE},
        {etat_champ::Invisible, 0, win::WS_CHILD},
        {etat_champ::Grise, 0, win::WS_CHILD | win::WS_VISIBLE | win::WS_DISABLED},
        {etat_champ::Inactif, 1, win::WS_CHILD | win::WS_DISABLED},
        {etat_champ::LectureSeule, 0, win::WS_CHILD | win::WS_VISIBLE},
    };
    for (const Case& c : cases) {
        f->state = c.state;
        w->fields_hidden = c.hidden;
        EXPECT_EQ(CHAMP_dwStyle(f), c.style) << int(c.state) << " " << int(c.hidden);
    }
}

TEST_F(FieldObject, ChildWindowsAreRegisteredSubclassedAndKeepTheStandardProcedureOnce) {
    CHAMPOBJET* f = make(genre_champ::Saisie, "Nom");
    // The order of these two declarations matters: each FEN_nIdSuivant call hands out the next
    // identifier, so the label gets 1 and the edit control 2, as checked below.
    const CREECHAMP caption{classe_champ::Static, FEN_nIdSuivant(w), 5, 6, 30, 20, CHAMP_dwStyle(f), 246, 0, "Nom"};
    const CREECHAMP edit{classe_champ::Edit, FEN_nIdSuivant(w), 40, 6, 35, 20, CHAMP_dwStyle(f), 245, 0, ""};
    const win::HWND label = CHAMP_hCreeFenetre(f, caption);
    const win::HWND control = CHAMP_hCreeFenetre(f, edit);
    ASSERT_TRUE(label && control);
    // The first child window made becomes main_window, and the second does not replace it.
    EXPECT_EQ(f->main_window, label);
    EXPECT_EQ(win::GetParent(control), w->handle);
    EXPECT_EQ(win::GetDlgCtrlID(label), 1);
    EXPECT_EQ(win::GetDlgCtrlID(control), 2);
    // Both windows lead back to the same field, whether through the handle alone or through the
    // window's control table.
    EXPECT_EQ(FEN_pGetObjetHwnd(control), f);
    EXPECT_EQ(FEN_pTrouveIdent(control, w), f);
    EXPECT_EQ(FEN_pTrouveIdent(label, w), f);
    // The control runs the field kind's procedure; the class's own is kept in the slot.
    const win::WNDPROC standard = CHAMP_pProcedureStandard(classe_champ::Edit);
    ASSERT_NE(standard, nullptr);
    // If these were equal, the control would not be subclassed and its messages would bypass the
    // field.
    EXPECT_NE(reinterpret_cast<win::WNDPROC>(win::GetWindowLongPtrA(control, win::GWLP_WNDPROC)), standard);
    CHAMPOBJET* g = make(genre_champ::Saisie, "Autre");
    // The second control reuses the same description, identifier included, so that only the effect
    // on the kept procedure is tested.
    const win::HWND second = CHAMP_hCreeFenetre(g, edit);
    // The slot must still hold the class's own procedure. Were it replaced by the subclass
    // procedure, passing a message on would lead back to the caller.
    EXPECT_EQ(CHAMP_pProcedureStandard(classe_champ::Edit), standard);
    // Plain edit behaviour passes through the subclass.
    win::SetWindowTextA(second, "abc");
    char text[8] = {};
    win::GetWindowTextA(second, text, sizeof text);
    EXPECT_STREQ(text, "abc");
}

TEST_F(FieldObject, AChildWindowThatCannotBeMadeShowsTheBoxAndMessage52) {
    CHAMPOBJET* f = make(genre_champ::Libelle);
    const CREECHAMP bad{classe_champ::BarreMessage, 1, 0, 0, 10, 10, win::WS_CHILD, 254, 0, ""};
    // Failure gives a null handle and two boxes in a fixed order: first the one naming the class,
    // then the numbered message.
    EXPECT_EQ(CHAMP_hCreeFenetre(f, bad), 0u);
    const auto& boxes = win::msgbox::journal();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Erreur");
    // rfind from position 0 succeeds only at the very start, so this checks a prefix and leaves
    // the rest of the text free.
    EXPECT_EQ(boxes[0].text.rfind("Erreur création BARMESS 4000", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("barre de message"), std::string::npos) << boxes[1].text;
}

TEST_F(FieldObject, TheControlTableKeepsOneRowPerHandleAndGrowsBy100) {
    CHAMPOBJET* f = make(genre_champ::Libelle);
    CHAMPOBJET* g = make(genre_champ::Libelle);
    // These handles are plain numbers with no window behind them; registering and finding a row
    // needs no more.
    const win::HWND some = 0x5000;
    ASSERT_TRUE(CHAMP_bEnregistreControle(some, f));
    // Registering a known handle again replaces its field: the count stays at 1 and the lookup
    // gives g.
    ASSERT_TRUE(CHAMP_bEnregistreControle(some, g));
    EXPECT_EQ(w->controls.count, 1);
    EXPECT_EQ(FEN_pTrouveIdent(some, w), g);
    // Adds 0x6064 down to 0x6001, which makes 101 rows with the first one. The row past 100 forces
    // a second step of 100, hence the capacity of 200.
    for (win::HWND h = 0x6000 + 100; h > 0x6000; --h) ASSERT_TRUE(CHAMP_bEnregistreControle(h, f));
    EXPECT_EQ(w->controls.count, 101);
    EXPECT_EQ(w->controls.capacity, 200);
    EXPECT_EQ(FEN_pTrouveIdent(0x6001, w), f);
    EXPECT_EQ(FEN_pTrouveIdent(0x6100, w), nullptr);
    // Without a window there is no table to search, so even a registered handle finds nothing.
    EXPECT_EQ(FEN_pTrouveIdent(some, nullptr), nullptr);
    // Each made-up handle is taken out again, so none stays registered to this test's fields.
    for (win::HWND h = 0x6000 + 100; h > 0x6000; --h) FEN_bRetireHwnd(h);
    FEN_bRetireHwnd(some);
}

// Each row gives the kind and overflow expected from the choice flags, insets and caption.
// Overflow is inset plus caption size minus the room left: 10 + 90 - 96 = 4 across, 30 + 10 - 36 =
// 4 down. It is negative when the caption fits, as in 1 + 10 - 36 = -25. Rows whose kind is
// settled without that sum expect 0.
TEST(FieldLayout, KindsChosenFromTheTemplate) {
    struct Case {
        const char* what;
        CHOIXGABARIT choice;
        std::int16_t insets[4];
        std::int16_t caption[4];
        std::uint8_t kind;
        std::int16_t overflow;
    } cases[] = {
        {"no label", {false, false, false, false}, {0, 0, 0, 0}, {0, 0, 0, 0}, 7, 0},
        {"no label, negative inset", {false, false, false, false}, {0, -1, 0, 0}, {0, 0, 0, 0}, 0, 0},
        {"label only", {true, false, false, false}, {0, 0, 0, 0}, {0, 0, 0, 0}, 8, 0},
        {"label only, second layout, text", {true, false, true, true}, {0, 0, 0, 0}, {0, 0, 0, 0}, 10, 0},
        {"label only, second layout, no text", {true, false, true, false}, {0, 0, 0, 0}, {0, 0, 0, 0}, 8, 0},
        {"label only, second layout, low caption", {true, false, true, false}, {0, 0, 0, 0}, {0, 9, 0, 4}, 10, 0},
        // Field 100 x 40, margins 2 each way: W = 96, H = 36.
        {"caption as wide as W", {true, true, false, false}, {0, 0, 0, 0}, {0, 0, 96, 10}, 6, 0},
        {"caption pushed over W", {true, true, false, false}, {10, 0, 0, 0}, {0, 0, 90, 10}, 2, 4},
        {"caption inside, insets within", {true, true, false, false}, {1, 1, 1, 1}, {0, 0, 40, 10}, 9, -25},
        {"caption inside, inset outside", {true, true, false, false}, {1, 20, 1, 1}, {0, 0, 40, 10}, 3, -6},
        {"caption as high as H", {true, true, false, false}, {0, 0, 0, 0}, {0, 0, 40, 36}, 4, 0},
        {"caption over H, y >= 0", {true, true, false, false}, {0, 30, 0, 0}, {0, 0, 40, 10}, 5, 4},
        {"caption over H, y < 0", {true, true, false, false}, {0, 30, 0, 0}, {0, -3, 40, 10}, 3, 4},
        {"top inset below H", {true, true, false, false}, {0, 40, 0, 0}, {0, 0, 40, 10}, 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh zeroed record for each row keeps the kind and overflow of the row before from
        // passing as results.
        GABARITCHAMP g{};
        g.width = 100;
        g.height = 40;
        for (auto& m : g.margins) m = 2;
        std::memcpy(g.insets, c.insets, sizeof g.insets);
        std::memcpy(g.caption, c.caption, sizeof g.caption);
        EXPECT_EQ(CHAMP_nChoisitGabarit(&g, c.choice), c.kind) << c.what;
        // The kind is both returned and stored in the record, and the two must agree.
        EXPECT_EQ(g.kind, c.kind) << c.what;
        EXPECT_EQ(g.overflow, c.overflow) << c.what;
    }
}

TEST_F(FieldObject, AGivenTemplateIsTakenAndAnUnknownOneRefused) {
    GABARITCHAMP given{};
    given.kind = 4;
    given.caption[2] = 33;
    CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Libelle, w, POSCHAMP{0, 0, 10, 10}, nullptr, 0, 0, -1, 8, &given);
    ASSERT_NE(f, nullptr);
    // A given template is copied into the field's layout, caption included, instead of being
    // chosen by CHAMP_nChoisitGabarit.
    EXPECT_EQ(f->layout.kind, 4);
    EXPECT_EQ(f->layout.caption[2], 33);
    // The same record with kind 12 is refused: null comes back, a box is shown, and the ring still
    // holds only the first field.
    given.kind = 12;
    EXPECT_EQ(CHAMP_pAlloue(genre_champ::Libelle, w, POSCHAMP{0, 0, 10, 10}, nullptr, 0, 0, -1, 8, &given), nullptr);
    ASSERT_FALSE(win::msgbox::journal().empty());
    EXPECT_NE(win::msgbox::journal().back().text.find("Type de cadre inconnu"), std::string::npos);
    EXPECT_EQ(ring(&CHAMPOBJET::next).size(), 1u);
}

TEST_F(FieldObject, SmallUtilities) {
    CHAMPOBJET* f = make(genre_champ::Libelle, "caption");
    auto* d = static_cast<std::uint8_t*>(f->descriptor);
    // A marker byte to show that growing the descriptor keeps its content. After the call d may
    // point at freed memory, so the checks go through grown.
    d[3] = 0x5A;
    void* grown = CHAMP_pRealloueDesc(f, 200);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(f->descriptor, grown);
    EXPECT_EQ(win::arena::size_of(grown), 200u);
    EXPECT_EQ(static_cast<std::uint8_t*>(grown)[3], 0x5A) << "the content is kept";
    EXPECT_EQ(static_cast<std::uint8_t*>(grown)[199], 0) << "new bytes are zero";
    EXPECT_EQ(CHAMP_pRealloueDesc(nullptr, 10), nullptr);
    // Both calls only have to return: one frees a moveable block, the other is given null and must
    // do nothing.
    FEN_vLibereListe(MEM_pAlloue(16, gmem::MoveableZero));
    FEN_vLibereListe(nullptr);
    EXPECT_EQ(EXE_hGetModuleProcessus(), win::GetModuleHandleA(nullptr));
    int width = 0, height = 0;
    UTIL_vTailleEcran(&width, &height);
    EXPECT_EQ(width, win::GetSystemMetrics(win::SM_CXSCREEN));
    EXPECT_EQ(height, win::GetSystemMetrics(win::SM_CYSCREEN));
    // The result is true only when WS_SYSMENU comes with a minimize or a maximize box. The system
    // menu alone, or both boxes without it, give false.
    struct Style {
        win::DWORD style;
        win::BOOL bit19;
    } styles[] = {{win::WS_SYSMENU | win::WS_MAXIMIZEBOX, win::TRUE}, {win::WS_SYSMENU | win::WS_MINIMIZEBOX, win::TRUE},
                  {win::WS_SYSMENU, win::FALSE}, {win::WS_MAXIMIZEBOX | win::WS_MINIMIZEBOX, win::FALSE}};
    for (const Style& s : styles) EXPECT_EQ(UTIL_bBitStyle19(s.style), s.bit19) << std::hex << s.style;
}

TEST_F(FieldObject, ANativeBorderIsTheInsetOfAPlainFrame) {
    std::uint8_t plain[sizeof(CADRE)] = {}, fancy[sizeof(CADRE)] = {};
    plain[cadre::Presente1] = 1;
    // A plain frame here is a single border one pixel wide, with its light and dark colours both
    // set to the system's window frame colour. The colour byte holds the system index plus one.
    bytes::put_i16(plain, cadre::Bordure1 + bordure::Largeur, 1);
    plain[cadre::Bordure1 + bordure::Claire + 4] = win::COLOR_WINDOWFRAME + 1;
    plain[cadre::Bordure1 + bordure::Foncee + 4] = win::COLOR_WINDOWFRAME + 1;
    // With a second border present the frame no longer counts as standard.
    fancy[cadre::Presente1] = fancy[cadre::Presente2] = 1;
    // These come first because the cases below rest on one frame being standard and the other not.
    ASSERT_TRUE(GDI_bCadreStandard(plain));
    ASSERT_FALSE(GDI_bCadreStandard(fancy));
    // The inset of -1 needs both the WS_BORDER style and a standard frame; when either is missing,
    // or there is no frame at all, it is 0.
    EXPECT_EQ(CHAMP_nCadreNatif(win::WS_CHILD | win::WS_BORDER, plain), -1);
    EXPECT_EQ(CHAMP_nCadreNatif(win::WS_CHILD, plain), 0) << "no native border";
    EXPECT_EQ(CHAMP_nCadreNatif(win::WS_BORDER, fancy), 0) << "a frame of the runtime's own";
    EXPECT_EQ(CHAMP_nCadreNatif(win::WS_BORDER, nullptr), 0);
}

// Values from 0 up are RGB colours and negative ones are codes: -1 leaves the record unset, -2
// picks a system colour that differs between background (16) and text (9), and -3 takes the
// default passed in. In these rows byte 5 becomes 1 only for a background that has a colour.
TEST(FieldColours, RecordsFromLanguageValues) {
    COULEURCHAMP def = COULEUR_Rgb(0x112233);
    struct Case {
        bool background;
        std::int32_t value;
        std::uint32_t rgb;
        std::uint8_t system, set;
    } cases[] = {
        {true, 0x00FF00, 0x00FF00, 0, 1},  {true, -1, 0xFFFFFFFF, 0, 0},
        {true, -2, 0xFFFFFFFE, 16, 1},     {true, -3, 0x112233, 0, 1},
        {false, -2, 0xFFFFFFFE, 9, 0},     {false, -3, 0x112233, 0, 0},
    };
    for (const Case& c : cases) {
        COULEURCHAMP r{};
        CHAMP_vPrepareCouleur(&r, c.background, c.value, &def);
        EXPECT_EQ(COULEUR_dwRGB(&r), c.rgb) << c.value;
        EXPECT_EQ(COULEUR_nIndexSysteme(&r), c.system) << c.value;
        EXPECT_EQ(r.b[5], c.set) << c.value;
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// For an edit the size becomes its text limit, and a longer text is cut to it: 5 turns "abcdefgh"
// into "abcde". Zero, negative values and values above 32767 all give 32767. For a scroll bar the
// same call sets the page.
TEST_F(FieldObject, TextSizeLimitsAnEditAndCutsItsTextAndSetsAScrollBarsPage) {
    struct Case {
        std::int32_t n;
        const char* before;
        std::uint16_t limit;
        const char* after;
    };
    const Case cases[] = {
        {5, "abcdefgh", 5, "abcde"}, {20, "abcdefgh", 20, "abcdefgh"}, {8, "abcdefgh", 8, "abcdefgh"},
        {0, "abc", 32767, "abc"},    {40000, "abc", 32767, "abc"},     {-3, "abc", 32767, "abc"},
    };
    for (const Case& c : cases) {
        // A new field for each case, so no limit or text carries over. The 171-byte descriptor
        // leaves room for the 16-bit limit read at offset 86.
        CHAMPOBJET* f = CHAMP_pAlloue(genre_champ::Saisie, w, POSCHAMP{5, 6, 70, 20}, nullptr, 0, 0, -1, 171, nullptr);
        ASSERT_NE(f, nullptr);
        const CREECHAMP edit{classe_champ::Edit, FEN_nIdSuivant(w), 40, 6, 35, 20, CHAMP_dwStyle(f), 245, 0, ""};
        // The test stores the returned handle in the field itself.
        f->handle = CHAMP_hCreeFenetre(f, edit);
        ASSERT_TRUE(f->handle);
        win::SetWindowTextA(f->handle, c.before);
        EXPECT_EQ(CHAMP_bSetTailleTexte(f, c.n), win::TRUE);
        char text[64] = {};
        win::GetWindowTextA(f->handle, text, sizeof text);
        EXPECT_STREQ(text, c.after) << c.n;
        EXPECT_EQ(win::SendMessageA(f->handle, win::EM_GETLIMITTEXT, 0, 0), c.limit) << c.n;
        // The limit is kept in the descriptor as well as in the control, and the two must agree.
        EXPECT_EQ(bytes::get_u16(static_cast<std::uint8_t*>(f->descriptor), 86), c.limit) << c.n;
    }
    CHAMPOBJET* bar = CHAMP_pAlloue(genre_champ::Ascenseur, w, POSCHAMP{5, 40, 100, 16}, nullptr, 0, 0, -1, 32, nullptr);
    ASSERT_NE(bar, nullptr);
    const CREECHAMP scroll{classe_champ::Ascenseur, FEN_nIdSuivant(w), 5, 40, 100, 16, CHAMP_dwStyle(bar), 247, 0, ""};
    bar->handle = CHAMP_hCreeFenetre(bar, scroll);
    ASSERT_TRUE(bar->handle);
    win::SCROLLINFO range{};
    range.cbSize = sizeof range;
    range.fMask = win::SIF_RANGE;
    range.nMax = 100;
    // The range must be set first: Windows holds the page within the range, so an empty one would
    // cut 12 down.
    win::SetScrollInfo(bar->handle, win::SB_CTL, &range, win::FALSE);
    EXPECT_EQ(CHAMP_bSetTailleTexte(bar, 12), win::TRUE);
    win::SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = win::SIF_PAGE;
    ASSERT_TRUE(win::GetScrollInfo(bar->handle, win::SB_CTL, &si));
    EXPECT_EQ(si.nPage, 12u);
    // This label has no child window, so the call must succeed without one.
    CHAMPOBJET* label = CHAMP_pAlloue(genre_champ::Libelle, w, POSCHAMP{5, 60, 50, 16}, nullptr, 0, 0, -1, 64, nullptr);
    EXPECT_EQ(CHAMP_bSetTailleTexte(label, 3), win::TRUE) << "other kinds: nothing";
    EXPECT_EQ(CHAMP_bSetTailleTexte(nullptr, 3), win::TRUE);
}

} // namespace
} // namespace qx::test
