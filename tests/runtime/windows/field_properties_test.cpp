// The property engine on headless fields: requests routed by kind, the
// generic handler's writes and captions, state changes seen on the windows
// and on the screen, the focus leaving a field that became unusable, the
// modified flag through tables, groups and containers, the state a field has
// through its containers, and the preparation of a request.
#include "kit.h"
#include "support/frame_kit.h"

#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/messages.h"
#include "layer/arena.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/static.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

constexpr std::int16_t kPropServi = reponse_prop::Servi, kPropNonGere = reponse_prop::NonGere;

class FieldProperties : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("PROPS");
        ASSERT_NE(w, nullptr);
        CHAMP_bSetSansEspace(win::TRUE);
    }
    void TearDown() override {
        for (void* b : blocks) MEM_Libere(b);
        WindowKit::TearDown();
    }
    void* block(std::uint32_t size) {
        void* b = MEM_pAlloue(size, gmem::MoveableZero);
        blocks.push_back(b);
        return b;
    }
    // The field's descriptor, freed with the field when its window goes.
    std::uint8_t* descriptor(CHAMPOBJET* f, std::uint32_t size) {
        f->descriptor = MEM_pAlloue(size, gmem::MoveableZero);
        return static_cast<std::uint8_t*>(f->descriptor);
    }
    std::uint32_t text_slot(const std::string& text) {
        auto* p = static_cast<char*>(block(static_cast<std::uint32_t>(text.size() + 1)));
        std::memcpy(p, text.c_str(), text.size() + 1);
        return win::arena::slot_of(p);
    }
    win::HWND child(const char* cls, const char* text, int x, int y, win::DWORD style = 0) {
        return win::CreateWindowExA(0, cls, text, win::WS_CHILD | win::WS_VISIBLE | style, x, y, 40, 16, w->handle, 0,
                                    win::GetModuleHandleA(nullptr), nullptr);
    }
    // An edit field: its caption STATIC is the field window, the EDIT its
    // control window.
    CHAMPOBJET* edit(const char* name, int y = 10) {
        CHAMPOBJET* f = field(w, name, genre_champ::Saisie);
        f->main_window = child("STATIC", "Caption", 0, y);
        f->handle = child("EDIT", "", 50, y);
        return f;
    }
    // A static text: one STATIC window, both field and control window.
    CHAMPOBJET* label(const char* name, win::DWORD style = 0) {
        CHAMPOBJET* f = field(w, name, genre_champ::Libelle);
        f->main_window = f->handle = child("STATIC", "Label", 100, 60, style);
        return f;
    }
    static std::string text_of(win::HWND h) {
        char buffer[128] = "";
        win::SendMessageA(h, win::WM_GETTEXT, sizeof buffer, reinterpret_cast<win::LPARAM>(buffer));
        return buffer;
    }
    static bool invalidated(win::HWND h) {
        win::RECT r;
        return win::GetUpdateRect(h, &r, win::FALSE) != 0;
    }
    std::int16_t request(CHAMPOBJET* f, std::int16_t code, const char* text = nullptr, std::uint8_t mode = 0,
                         CADREAPPEL* frame = nullptr) {
        char buffer[128] = "";
        if (text) std::strcpy(buffer, text);
        REQPROPRIETE r{};
        r.code = code;
        r.index = -1;
        r.mode = mode;
        r.buffer = buffer;
        return PROP_nTraiteChamp(f, &r, frame);
    }
    // A state request; the current bits are the field's own unless given.
    std::int16_t state(CHAMPOBJET* f, std::uint8_t bits, std::uint16_t flags, int current = -1) {
        REQPROPRIETE r{};
        r.code = requete::Etat;
        r.index = -1;
        r.mode = bits;
        r.current_state = static_cast<std::uint8_t>(current >= 0 ? current : f->state & kMasqueEtat);
        r.flags = flags;
        return PROP_nTraiteChamp(f, &r, nullptr);
    }

    FENCONTEXTE* w = nullptr;
    std::vector<void*> blocks;
};

TEST_F(FieldProperties, RequestsAreRoutedByKind) {
    struct Row {
        std::int16_t kind;
        std::int16_t code;
        std::uint8_t mode;
        std::int16_t answer;
        std::uint32_t message; // 280 when the kind is refused
    };
    const Row rows[] = {
        {0, requete::Lit, 0, kPropNonGere, 0},                                 // a ring's sentinel
        {genre_champ::Libelle, requete::Occurrence, 0, kPropServi, 0},         // generic code
        {genre_champ::Saisie, requete::Positionne, 0, kPropServi, 0},          // code the generic ignores
        {genre_champ::Liste, requete::Selection, 0, kPropServi, 0},
        {genre_champ::Tableau, requete::Reaffiche, 0, kPropServi, 0},
        {genre_champ::Arbre, requete::ArbreTri, 0, kPropServi, 0},
        {genre_champ::Ole, requete::Lit, 0, kPropServi, 0},
        {genre_champ::Spin, requete::Lit, 0, kPropServi, 0},
        {genre_champ::Ombre, requete::Libelle, 0, kPropServi, 0},
        {genre_champ::ActiveX, requete::LitTexte, 0, kPropServi, 0},
        // A binary image block goes to images and image buttons only.
        {genre_champ::Saisie, requete::Ecrit, mode_prop::BlocBinaire, kPropNonGere, 0},
        {genre_champ::Bouton, requete::Ecrit, mode_prop::BlocBinaire, kPropNonGere, 0},
        {genre_champ::Image, requete::Ecrit, mode_prop::BlocBinaire, kPropServi, 0},
        {genre_champ::BoutonImage, requete::Ecrit, mode_prop::BlocBinaire, kPropServi, 0},
        // Kinds no handler serves are refused with message 280.
        {genre_champ::BarreMessage, requete::Lit, 0, kPropNonGere, 280},
        {genre_champ::BarreIcones, requete::Etat, 0, kPropNonGere, 280},
        {1, requete::Lit, 0, kPropNonGere, 280},
        {32, requete::Lit, 0, kPropNonGere, 280},
    };
    for (const Row& row : rows) {
        CHAMPOBJET* f = field(w, "F", row.kind);
        MSG_nSetDernier("", 0);
        EXPECT_EQ(request(f, row.code, "", row.mode), row.answer) << "kind " << row.kind << " code " << row.code;
        EXPECT_EQ(MSG_nGetDernierId(), row.message) << "kind " << row.kind << " code " << row.code;
    }
    EXPECT_EQ(PROP_nStatut(kPropServi), 0);
    EXPECT_EQ(PROP_nStatut(kPropNonGere), 32);
    EXPECT_EQ(PROP_nStatut(reponse_prop::Echec), 2);
    // A null field or request is not for any kind.
    EXPECT_EQ(PROP_nTraiteChamp(nullptr, nullptr, nullptr), kPropNonGere);
}

TEST_F(FieldProperties, GenericWritesGoThroughTheTextSetter) {
    CHAMPOBJET* f = edit("E");
    EXPECT_EQ(request(f, requete::Ecrit, "abc  "), kPropServi);
    EXPECT_EQ(text_of(f->handle), "abc") << "trailing blanks dropped";
    EXPECT_TRUE(CHAMP_bModifiable(f)) << "restored after the write";
    CHAMP_bSetSansEspace(win::FALSE);
    request(f, requete::Ajoute, "abc  ");
    EXPECT_EQ(text_of(f->handle), "abc  ");
    request(f, requete::Supprime, "ignored");
    EXPECT_EQ(text_of(f->handle), "");
    request(f, requete::Masque);
    EXPECT_EQ(text_of(f->handle), "**********");
    request(f, requete::SupprimeTout, "x");
    EXPECT_EQ(text_of(f->handle), "");
    // The descriptor's maximum length cuts a written text.
    bytes::put_u16(descriptor(f, 171), 86, 4);
    request(f, requete::Modifie, "abcdefgh");
    EXPECT_EQ(text_of(f->handle), "abcd");
    // A binary block offered to an edit field changes nothing.
    EXPECT_EQ(request(f, requete::Ecrit, "zz", mode_prop::BlocBinaire), kPropNonGere);
    EXPECT_EQ(text_of(f->handle), "abcd");
}

TEST_F(FieldProperties, CaptionsByKind) {
    struct Row {
        std::int16_t kind;
        std::size_t at;     // where the caption's slot is
        std::string stored; // the caption as the descriptor holds it
        std::int16_t index;
        std::string read;
        bool graphic = false;
    };
    const std::string esc(1, '\x1b');
    const Row rows[] = {
        {genre_champ::Libelle, 12, "Title", -1, "Title"},
        {genre_champ::Saisie, 12, "Name", -1, "Name"},
        {genre_champ::Liste, 12, "Items", -1, "Items"},
        {genre_champ::Combo, 12, "Choice", -1, "Choice"},
        {genre_champ::Bouton, 77, "OK", -1, "OK"},
        {genre_champ::Image, 93, "PHOTO.PNG", -1, "PHOTO.PNG"},
        {genre_champ::BoutonImage, 93, "ICON.BMP", -1, "ICON.BMP"},
        // Graphic-string captions read as their plain text.
        {genre_champ::Libelle, 12, esc + "TRred &text", -1, "red text", true},
        // Kinds whose captions are kept elsewhere read empty.
        {genre_champ::Ascenseur, 12, "Bar", -1, ""},
        {genre_champ::Tableau, 12, "Table", -1, ""},
    };
    for (const Row& row : rows) {
        CHAMPOBJET* f = field(w, "C", row.kind);
        bytes::put_u32(descriptor(f, 460), row.at, text_slot(row.stored));
        if (row.graphic) f->flags |= drapeau_champ::ChaineGraphique;
        Frame frame(0, 0, kind::AnyResult);
        char buffer[64] = "";
        REQPROPRIETE r{};
        r.code = requete::Libelle;
        r.index = row.index;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        EXPECT_EQ(PROP_nTraiteChamp(f, &r, frame.f), kPropServi);
        EXPECT_EQ(frame.result_text(), row.read) << "kind " << row.kind;
        EXPECT_STREQ(buffer, row.read.c_str()) << "kind " << row.kind;
    }
}

TEST_F(FieldProperties, OptionGroupCaptions) {
    CHAMPOBJET* g = field(w, "G", genre_champ::GroupeOptions);
    std::uint8_t* d = descriptor(g, 214 + 2 * 31);
    // The caption block belongs to the group: its release frees it.
    auto* caption = static_cast<char*>(MEM_pAlloue(80, gmem::MoveableZero));
    std::strcpy(caption + 64, "Colours");
    bytes::put_u32(d, 178, win::arena::slot_of(caption));
    bytes::put_i16(d, 156, 2);
    bytes::put_u32(d, 184, win::arena::slot_of(d + 214));
    bytes::put_u32(d, 214, text_slot("Red"));
    bytes::put_u32(d, 214 + 31, text_slot("Blue"));
    const struct {
        std::int16_t index;
        const char* read;
    } cases[] = {{-1, "Colours"}, {0, "Red"}, {1, "Blue"}, {2, ""}, {-5, ""}};
    for (const auto& c : cases) {
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE r{};
        r.code = requete::Libelle;
        r.index = c.index;
        EXPECT_EQ(PROP_nTraiteChamp(g, &r, frame.f), kPropServi);
        EXPECT_EQ(frame.result_text(), c.read) << "index " << c.index;
    }
    // An option count larger than the descriptor holds reads nothing past it.
    bytes::put_i16(d, 156, 50);
    {
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE r{};
        r.code = requete::Libelle;
        r.index = 10;
        EXPECT_EQ(PROP_nTraiteChamp(g, &r, frame.f), kPropServi);
        EXPECT_EQ(frame.result_text(), "");
        g->state = etat_vue::Grise;
        EXPECT_EQ(CHAMP_nGetEtat(g, 11), etat_vue::Grise) << "the group's own state";
        g->state = 0;
    }
    bytes::put_i16(d, 156, 2);
    // The caption is cut to the request's buffer.
    char small[4] = "";
    Frame frame(0, 0, kind::AnyResult);
    REQPROPRIETE r{};
    r.code = requete::Libelle;
    r.index = -1;
    r.buffer = small;
    r.buffer_capacity = sizeof small;
    PROP_nTraiteChamp(g, &r, frame.f);
    EXPECT_STREQ(small, "Col");
    EXPECT_EQ(frame.result_text(), "Colours");
}

// The state matrix on a two-window edit field: what each flag combination
// does to the windows and to the stored state.
TEST_F(FieldProperties, StateRequestsOnTwoWindows) {
    using namespace drapeau_prop;
    struct Row {
        std::uint8_t bits;
        std::uint16_t flags;
        bool caption_visible, control_visible, control_enabled;
        std::uint8_t stored; // the state bits after the request
    };
    const Row rows[] = {
        {etat_vue::Cache, Fenetres | Stocke, false, false, false, etat_vue::Cache},
        {etat_vue::Grise, Fenetres | Stocke, true, true, false, etat_vue::Grise},
        // Edit fields keep their control enabled when display only, for its
        // selection and scrolling: their handler adds the flag.
        {etat_vue::Inactif, Fenetres | Stocke, true, true, true, etat_vue::Inactif},
        {etat_vue::Inactif, Fenetres | Stocke | GardeActif, true, true, true, etat_vue::Inactif},
        // Storing without the windows, and the windows without storing.
        {etat_vue::Cache, Stocke, true, true, true, etat_vue::Cache},
        {etat_vue::Cache, Fenetres, false, false, false, 0},
        // The forced hidden look whatever the bits.
        {etat_vue::Grise, ForceCache | Stocke, false, false, false, etat_vue::Grise},
        // Leaving the windows alone: shown or hidden, never enabled or disabled.
        {etat_vue::Grise, Fenetres | Stocke | SansFocus, true, true, true, 0},
        // Switch value 3 changes no window.
        {3, Fenetres | Stocke, true, true, true, 3},
    };
    for (const Row& row : rows) {
        CHAMPOBJET* f = edit("E");
        f->state = etat_champ::Modifie; // kept by every state request
        EXPECT_EQ(state(f, row.bits, row.flags), kPropServi);
        const std::string where = "bits " + std::to_string(row.bits) + " flags " + std::to_string(row.flags);
        EXPECT_EQ(win::IsWindowVisible(f->main_window) != 0, row.caption_visible) << where;
        EXPECT_EQ(win::IsWindowVisible(f->handle) != 0, row.control_visible) << where;
        EXPECT_EQ(win::IsWindowEnabled(f->handle) != 0, row.control_enabled) << where;
        EXPECT_EQ(f->state, row.stored | etat_champ::Modifie) << where;
        // Active again: both shown and enabled.
        state(f, etat_vue::Actif, Fenetres | Stocke, row.bits);
        EXPECT_TRUE(win::IsWindowVisible(f->main_window) && win::IsWindowVisible(f->handle)) << where;
        EXPECT_TRUE(win::IsWindowEnabled(f->handle)) << where;
    }
}

TEST_F(FieldProperties, StaticWindowsAreOnlyInvalidated) {
    CHAMPOBJET* f = label("L");
    win::UpdateWindow(f->handle);
    ASSERT_FALSE(invalidated(f->handle));
    state(f, etat_vue::Grise, drapeau_prop::Fenetres | drapeau_prop::Stocke);
    EXPECT_TRUE(win::IsWindowEnabled(f->handle)) << "a STATIC is not disabled";
    EXPECT_TRUE(invalidated(f->handle));
    // The same bits again, outside any container: nothing to do, nothing repainted.
    win::UpdateWindow(f->handle);
    EXPECT_EQ(state(f, etat_vue::Grise, drapeau_prop::Fenetres | drapeau_prop::Stocke), kPropServi);
    EXPECT_FALSE(invalidated(f->handle));
}

// One window that is not a STATIC: greyed or display only, it is disabled,
// whatever the keep-enabled flag (which is for a second, control window).
TEST_F(FieldProperties, SingleWindowsAreDisabled) {
    CHAMPOBJET* f = field(w, "B", genre_champ::Bouton);
    f->main_window = f->handle = child("BUTTON", "OK", 100, 60);
    for (std::uint8_t bits : {etat_vue::Grise, etat_vue::Inactif}) {
        state(f, bits, drapeau_prop::Fenetres | drapeau_prop::Stocke | drapeau_prop::GardeActif);
        EXPECT_TRUE(win::IsWindowVisible(f->handle)) << int(bits);
        EXPECT_FALSE(win::IsWindowEnabled(f->handle)) << int(bits);
        state(f, etat_vue::Actif, drapeau_prop::Fenetres | drapeau_prop::Stocke);
        EXPECT_TRUE(win::IsWindowEnabled(f->handle)) << int(bits);
    }
}

TEST_F(FieldProperties, DeferredPositioningShowsAtTheEndOfTheBatch) {
    CHAMPOBJET* f = edit("E");
    win::HDWP batch = win::BeginDeferWindowPos(2);
    REQPROPRIETE r{};
    r.code = requete::Etat;
    r.index = -1;
    r.mode = etat_vue::Cache;
    r.flags = drapeau_prop::Fenetres | drapeau_prop::Stocke;
    r.deferred = batch;
    PROP_nTraiteChamp(f, &r, nullptr);
    EXPECT_TRUE(win::IsWindowVisible(f->handle)) << "not before the batch ends";
    ASSERT_TRUE(r.deferred);
    win::EndDeferWindowPos(r.deferred);
    EXPECT_FALSE(win::IsWindowVisible(f->handle));
    EXPECT_FALSE(win::IsWindowVisible(f->main_window));
}

TEST_F(FieldProperties, HideShowGreyAndEnableOnTheScreen) {
    // A white panel under a dark static field.
    const win::HWND panel = child("STATIC", "", 90, 50, win::SS_WHITERECT);
    CHAMPOBJET* f = field(w, "L", genre_champ::Libelle);
    f->main_window = f->handle =
        win::CreateWindowExA(0, "STATIC", "", win::WS_CHILD | win::WS_VISIBLE | win::SS_BLACKRECT, 10, 4, 20, 8,
                             panel, 0, win::GetModuleHandleA(nullptr), nullptr);
    CHAMPOBJET* e = edit("E", 30);
    const win::POINT inside = win::backend::client_to_screen(f->handle, 5, 4);
    const win::POINT beside = win::backend::client_to_screen(panel, 2, 2);
    const std::uint32_t background = win::backend::screen_pixel(beside.x, beside.y);
    const std::uint32_t shown = win::backend::screen_pixel(inside.x, inside.y);
    ASSERT_NE(shown, background);
    state(f, etat_vue::Cache, drapeau_prop::Fenetres | drapeau_prop::Stocke);
    EXPECT_EQ(win::backend::screen_pixel(inside.x, inside.y), background);
    state(f, etat_vue::Actif, drapeau_prop::Fenetres | drapeau_prop::Stocke);
    EXPECT_EQ(win::backend::screen_pixel(inside.x, inside.y), shown);
    // A greyed edit control paints its disabled face; enabled again, its own.
    const win::POINT box = win::backend::client_to_screen(e->handle, 20, 8);
    const std::uint32_t enabled = win::backend::screen_pixel(box.x, box.y);
    state(e, etat_vue::Grise, drapeau_prop::Fenetres | drapeau_prop::Stocke);
    EXPECT_NE(win::backend::screen_pixel(box.x, box.y), enabled);
    state(e, etat_vue::Actif, drapeau_prop::Fenetres | drapeau_prop::Stocke);
    EXPECT_EQ(win::backend::screen_pixel(box.x, box.y), enabled);
}

TEST_F(FieldProperties, AFocusedFieldThatBecomesGreyedPassesTheFocusOn) {
    CHAMPOBJET* a = edit("A", 10);
    CHAMPOBJET* b = edit("B", 30);
    win::SetFocus(a->handle);
    w->focus_fields[focus::Courant] = w->focus_fields[focus::Cible] = a;
    EXPECT_EQ(PROP_nAppliqueAvecFocus(a, 0, etat_vue::Grise, -1, drapeau_prop::Fenetres | drapeau_prop::Stocke,
                                      nullptr, nullptr),
              1u);
    EXPECT_EQ(a->state & kMasqueEtat, etat_vue::Grise);
    EXPECT_EQ(w->focus_fields[focus::Cible], b);
    EXPECT_TRUE(w->state & etat_focus::CibleExterne);

    // Locked focus: the window is marked, the focus stays.
    w->state &= ~etat_focus::CibleExterne;
    win::SetFocus(b->handle);
    w->focus_fields[focus::Courant] = w->focus_fields[focus::Cible] = b;
    FEN_bSetBit400000(w, win::TRUE);
    PROP_nAppliqueAvecFocus(b, 0, etat_vue::Cache, -1, drapeau_prop::Fenetres | drapeau_prop::Stocke, nullptr,
                            nullptr);
    EXPECT_EQ(w->focus_fields[focus::Cible], b);
    EXPECT_TRUE(w->state & etat_focus::CibleExterne);
    FEN_bSetBit400000(w, win::FALSE);

    // Leaving the focus alone: the request's out value is the answer.
    EXPECT_EQ(PROP_nAppliqueAvecFocus(b, etat_vue::Cache, 0, -1, drapeau_prop::SansFocus | drapeau_prop::Stocke,
                                      nullptr, nullptr),
              0u);
}

TEST_F(FieldProperties, ModifiedFlagThroughTablesGroupsAndHosts) {
    CHAMPOBJET* table = field(w, "T", genre_champ::Tableau);
    CHAMPOBJET* column = field(w, "COL", genre_champ::Saisie);
    column->column = 1;
    column->owner = table;
    CHAMP_SetModifie(column, win::TRUE);
    EXPECT_TRUE(CHAMP_bModifie(table));

    // A group heads the ring of its members, a tab strip the ring of the
    // fields placed on it (their owner): each stays modified while one of
    // them is.
    struct Link {
        const char* what;
        std::int16_t head_kind;
        CHAMPOBJET* CHAMPOBJET::*ring;
        CHAMPOBJET* CHAMPOBJET::*back;
        CHAMPOBJET* CHAMPOBJET::*up;
    } links[] = {
        {"group", 0, &CHAMPOBJET::group_next, &CHAMPOBJET::group_previous, &CHAMPOBJET::group},
        {"tab strip", genre_champ::Onglet, &CHAMPOBJET::pane_next, &CHAMPOBJET::pane_previous, &CHAMPOBJET::owner},
    };
    for (const Link& l : links) {
        CHAMPOBJET* head = field(w, "HEAD", l.head_kind);
        CHAMPOBJET* m1 = field(w, "M1", genre_champ::Saisie);
        CHAMPOBJET* m2 = field(w, "M2", genre_champ::Saisie);
        CHAMPOBJET* ring[] = {head, m1, m2};
        for (int i = 0; i < 3; ++i) {
            ring[i]->*l.ring = ring[(i + 1) % 3];
            ring[i]->*l.back = ring[(i + 2) % 3];
        }
        m1->*l.up = m2->*l.up = head;
        CHAMP_SetModifie(m1, win::TRUE);
        CHAMP_SetModifie(m2, win::TRUE);
        EXPECT_TRUE(CHAMP_bModifie(head)) << l.what;
        CHAMP_SetModifie(m1, win::FALSE);
        EXPECT_TRUE(CHAMP_bModifie(head)) << l.what << ": m2 is still modified";
        CHAMP_SetModifie(m2, win::FALSE);
        EXPECT_FALSE(CHAMP_bModifie(head)) << l.what;
    }
    EXPECT_FALSE(CHAMP_bModifie(nullptr));
}

TEST_F(FieldProperties, StateThroughContainers) {
    // Option items within their group's state.
    CHAMPOBJET* g = field(w, "G", genre_champ::GroupeOptions);
    std::uint8_t* d = descriptor(g, 214 + 31);
    bytes::put_i16(d, 156, 1);
    bytes::put_u32(d, 184, win::arena::slot_of(d + 214));
    struct Option {
        std::uint8_t group, item, state;
    } options[] = {
        {0, 0, 0}, {0, 2, 2}, {1, 0, 1}, {1, 4, 1}, {2, 0, 2}, {2, 4, 2}, {2, 1, 1},
        {4, 0, 4}, {4, 2, 2},
    };
    for (const Option& o : options) {
        g->state = o.group;
        d[214 + 21] = o.item;
        EXPECT_EQ(CHAMP_nGetEtat(g, 1), o.state) << "group " << int(o.group) << " item " << int(o.item);
    }
    // An option outside the group: the group's own state.
    g->state = etat_vue::Grise;
    EXPECT_EQ(CHAMP_nGetEtat(g, 2), etat_vue::Grise);

    // A field in a container field.
    CHAMPOBJET* host = field(w, "BOX", genre_champ::Libelle);
    CHAMPOBJET* f = field(w, "F", genre_champ::Saisie);
    f->owner = host;
    struct Hosted {
        std::uint8_t host, own, state;
    } hosted[] = {
        {0, 2, 2}, {1, 0, 1}, {2, 0, 2}, {2, 1, 1}, {4, 0, 4}, {4, 2, 2}, {4, 1, 1},
    };
    for (const Hosted& h : hosted) {
        host->state = h.host;
        f->state = h.own;
        EXPECT_EQ(CHAMP_nGetEtat(f, -1), h.state) << "host " << int(h.host) << " own " << int(h.own);
    }
    // A container that is not a live field: hidden.
    CHAMPOBJET gone{};
    f->owner = &gone;
    EXPECT_EQ(CHAMP_nGetEtat(f, -1), etat_vue::Cache);
    // Bits outside the state mask are not part of the state.
    f->owner = nullptr;
    f->state = etat_champ::Modifie | etat_champ::Grise;
    EXPECT_EQ(CHAMP_nGetEtat(f, -1), etat_vue::Grise);
}

TEST_F(FieldProperties, PreparingRequests) {
    CHAMPOBJET* list = field(w, "L", genre_champ::Liste);
    struct Row {
        const char* value;
        std::int16_t index, code;    // as the language gives them
        std::int16_t code_after, index_after;
        std::int32_t first_entry;    // of the index list, -1 none
    } rows[] = {
        {"0", -1, requete::Ecrit, requete::SelectRien, 0, -1},
        {"3", -1, requete::Ecrit, requete::SelectPlus, 1, 2},
        {"x", -1, requete::Ecrit, requete::SelectRien, 0, -1},
        {"abc", 2, requete::Ecrit, requete::Modifie, 1, -1},
        {"", 4, requete::LitTexte, requete::LitTexte, -1, -1},
        {"", 4, requete::Supprime, requete::Supprime, 3, -1},
    };
    for (const Row& row : rows) {
        alignas(4) char buffer[16] = "";
        std::strcpy(buffer, row.value);
        REQPROPRIETE r{};
        r.buffer = buffer;
        EXPECT_EQ(PROP_pPrepare(list, &r, row.index, row.code), list);
        EXPECT_EQ(r.code, row.code_after) << row.value;
        EXPECT_EQ(r.index, row.index_after) << row.value;
        EXPECT_EQ(r.code == requete::SelectPlus ? PROP_nGetIndice(&r, 0) : -1, row.first_entry) << row.value;
    }

    // Edit fields: the occurrence of an array, or the current one of its name.
    CHAMPOBJET* e0 = field(w, "ARR", genre_champ::Saisie);
    CHAMPOBJET* e1 = field(w, "ARR", genre_champ::Saisie);
    e1->occurrence = 1;
    w->focus_fields[focus::Courant] = e1;
    REQPROPRIETE r{};
    EXPECT_EQ(PROP_pPrepare(e0, &r, -1, requete::Lit), e1);
    EXPECT_EQ(r.index, 1);

    // Check boxes: the current option stands for a negative index.
    CHAMPOBJET* boxes = field(w, "BOX", genre_champ::GroupeOptions);
    descriptor(boxes, 214)[150] = 1;
    boxes->current_element = 3;
    PROP_pPrepare(boxes, &r, -1, requete::Supprime);
    EXPECT_EQ(r.index, 3);
    PROP_pPrepare(boxes, &r, 2, requete::Supprime);
    EXPECT_EQ(r.index, 1);
}

TEST_F(FieldProperties, IndexListAndResultSetters) {
    std::int32_t entries[4];
    REQPROPRIETE r{};
    PROP_InitIndices(&r, entries);
    PROP_AjouteIndice(&r, 7);
    PROP_AjouteIndice(&r, 9);
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(PROP_nGetIndice(&r, 1), 9);
    EXPECT_EQ(PROP_nGetIndice(&r, 2), -1);
    EXPECT_EQ(PROP_nGetIndice(&r, -1), -1);

    {
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE q{};
        q.frame = frame.f;
        PROP_RetourneValeurTypee(&q, "123456", 4);
        EXPECT_EQ(frame.result_long(), 123456);
    }
    {
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE q{};
        q.frame = frame.f;
        PROP_RetourneValeurTypee(&q, "2.5", 5);
        EXPECT_DOUBLE_EQ(frame.result_real(), 2.5);
    }
    {
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE q{};
        q.frame = frame.f;
        PROP_RetourneValeurTypee(&q, "-12", 1);
        EXPECT_EQ(static_cast<std::int16_t>(frame.result_u16()), -12);
    }
    {
        // A currency text that does not fit: message 281, no result.
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE q{};
        q.frame = frame.f;
        MSG_bSetAffichage(win::FALSE);
        MSG_nSetDernier("", 0);
        PROP_RetourneValeurTypee(&q, "99999999999999999999999999999", 7);
        EXPECT_EQ(MSG_nGetDernierId(), 281u);
        EXPECT_EQ(frame.result_kind(), kind::AnyResult);
    }
    {
        // No result wanted.
        Frame frame(0, 0, kind::AnyResult);
        REQPROPRIETE q{};
        q.frame = frame.f;
        q.mode = mode_prop::SansResultat;
        PROP_RetourneValeur(&q, "x");
        EXPECT_EQ(frame.result_kind(), kind::AnyResult);
        q.mode = 0;
        PROP_RetourneValeur(&q, nullptr);
        EXPECT_EQ(frame.result_text(), "");
    }
}

TEST_F(FieldProperties, ModifiableAndScrollingFlags) {
    CHAMPOBJET* table = field(w, "T", genre_champ::Tableau);
    CHAMPOBJET* column = field(w, "C", genre_champ::Saisie);
    column->column = 1;
    column->owner = table;
    EXPECT_TRUE(CHAMP_bModifiable(column));
    EXPECT_TRUE(CHAMP_bSetModifiable(column, win::FALSE));
    EXPECT_FALSE(CHAMP_bModifiable(table)) << "a column's flag is its table's";
    EXPECT_EQ(column->edit_flags, 0);
    EXPECT_FALSE(CHAMP_bSetModifiable(table, win::TRUE));
    EXPECT_TRUE(CHAMP_bModifiable(column));

    EXPECT_TRUE(CHAMP_bHorsDefilement(table));
    EXPECT_EQ(CHAMP_bSetHorsDefilement(table, win::FALSE), 0);
    EXPECT_FALSE(CHAMP_bHorsDefilement(table));
    EXPECT_EQ(CHAMP_bSetHorsDefilement(table, win::TRUE), edition_champ::Defilement);
    EXPECT_TRUE(CHAMP_bHorsDefilement(table));
}

} // namespace
} // namespace qx::test
