// Windows of the example application, loaded headless with the real field
// factory: their fields exist with their kinds, child windows of the right
// classes, texts and rectangles, painted at their places.
#include "built_window_kit.h"
#include "drawing/field_descriptions.h"
#include "drawing/image_desc.h"
#include "drawing/images.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "layer/bytes.h"
#include "fields/field_classes.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_images.h"
#include "fields/field_messages.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "language/identity_texts.h"
#include "layer/backend.h"
#include "layer/drive_map.h"
#include "win/lstr.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/event_runner.h"
#include "windows/field_names.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/resumable_calls.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"

#include "lists/tab_strip.h"
#include "windows/field_links.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

std::string text_of(win::HWND hwnd) {
    char text[128] = {};
    win::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

class ExampleWindow : public BuiltWindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        start("qx-example-");
        open_example("list", "LIST");
    }
    // Builds a window of the example application and opens it with its fields.
    void open_example(const std::string& source, const std::string& name) {
        open_built(std::string(QX_EXAMPLES_DIR) + "/contacts/" + source + ".toml", name);
    }
};

TEST_F(ExampleWindow, EveryFieldExistsWithItsControlAtItsPlace) {
    struct Case {
        const char* name;
        std::int16_t kind;
        const char* control_class;
        const char* text;
        win::RECT field; // x, y, right, bottom in the window's client area
    };
    const Case cases[] = {
        {"SEARCH", 3, "EDIT", "", {10, 10, 210, 32}},
        {"PEOPLE", 10, "LISTBOX", "", {10, 40, 310, 160}},
        {"STATUS", 3, "EDIT", "", {10, 200, 120, 222}},
        {"SINCE", 3, "EDIT", "", {10, 170, 110, 192}},
        {"OPEN", 8, "BUTTON", "&Ouvrir", {130, 200, 210, 220}},
        {"QUIT", 8, "BUTTON", "&Quitter", {220, 200, 300, 220}},
        {"DESK", 8, "BUTTON", "&Bureau", {220, 10, 300, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHAMPOBJET* f = named(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.kind);
        EXPECT_EQ(f->window, w);
        ASSERT_TRUE(win::IsWindow(f->handle));
        EXPECT_EQ(class_of(f->handle), c.control_class);
        EXPECT_EQ(text_of(f->handle), c.text);
        EXPECT_EQ(win::GetParent(f->handle), w->handle);
        EXPECT_EQ(FEN_pTrouveIdent(f->handle, w), f);
        // The field keeps the rectangle of its description; its control lies
        // inside it.
        EXPECT_EQ(f->x, c.field.left);
        EXPECT_EQ(f->y, c.field.top);
        EXPECT_EQ(f->x + f->width, c.field.right);
        EXPECT_EQ(f->y + f->height, c.field.bottom);
        const win::RECT r = placed(f->handle);
        EXPECT_GE(r.left, c.field.left);
        EXPECT_GE(r.top, c.field.top);
        EXPECT_LE(r.right, c.field.right);
        EXPECT_LE(r.bottom, c.field.bottom);
        EXPECT_NE(win::GetWindowLongA(f->handle, win::GWL_STYLE) & win::WS_VISIBLE, 0u);
    }
    // Edits and lists have their caption STATIC under the control.
    for (const char* name : {"SEARCH", "PEOPLE"}) {
        CHAMPOBJET* f = named(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(class_of(f->main_window), "STATIC") << name;
        EXPECT_NE(f->main_window, f->handle) << name;
    }
    // The tab order is the description's order, the tab strip made first
    // (the window's menu object, skipped by the tab order, is on the ring
    // too).
    std::string order;
    for (CHAMPOBJET* f = w->fields->next; f != w->fields; f = f->next)
        if (f != w->menu_object) order += std::string(f->name) + " ";
    EXPECT_EQ(order, "PAGES SEARCH PEOPLE STATUS SINCE OPEN QUIT SUN HILL BOARD DESK TOWN REMARK ");
    // The tab strip's two panes once they are built: the first one's field
    // shown.
    ASSERT_EQ(ONGLET_bCreeVolets(w->fields, 1), win::TRUE);
    CHAMPOBJET* pages = named("PAGES");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->type, 23);
    EXPECT_EQ(ONGLET_nNbItems(pages), 2);
    EXPECT_STREQ(ONGLET_pItem(pages, 1)->caption, "Re&marques");
    EXPECT_EQ(named("TOWN")->owner, pages);
    EXPECT_NE(win::GetWindowLongA(named("TOWN")->handle, win::GWL_STYLE) & win::WS_VISIBLE, 0u);
    EXPECT_EQ(win::GetWindowLongA(named("REMARK")->handle, win::GWL_STYLE) & win::WS_VISIBLE, 0u);
}

// The number of a text of the window's description.
std::uint16_t text_number(FENCONTEXTE* w, const char* text) {
    for (std::uint16_t n = 1; n < 200; ++n)
        if (std::string(FEN_pszPremierTexte(w->params.texts, n)) == text) return n;
    ADD_FAILURE() << "no text " << text;
    return 0;
}

TEST_F(ExampleWindow, AFieldsAssociatedTextIsItsCaptionInTheCurrentLanguage) {
    CHAMPOBJET* search = named("SEARCH");
    ASSERT_NE(search, nullptr);
    EXPECT_STREQ(CHAMP_pszGetTexteAssocie(search), "&Chercher");
    EXPECT_STREQ(CHAMP_pszGetTexteAssocie(named("PEOPLE")), "") << "no caption: the empty text";
    EXPECT_STREQ(CHAMP_pszGetTexteAssocie(nullptr), "");
    // A window whose description is gone.
    const std::uint32_t description = w->description_number;
    w->description_number = 0;
    EXPECT_STREQ(CHAMP_pszGetTexteAssocie(search), "");
    w->description_number = description;
    void* parameters = search->parameters;
    search->parameters = nullptr;
    EXPECT_STREQ(CHAMP_pszGetTexteAssocie(search), "");
    search->parameters = parameters;
}

TEST_F(ExampleWindow, F1ShowsTheFieldsMessageOrTheNextHelpButtons) {
    CHAMPOBJET* search = named("SEARCH");
    CHAMPOBJET* quit = named("QUIT");
    ASSERT_TRUE(search && quit);
    w->focus_fields[focus::Courant] = search;
    // No message and no help button: no box.
    CHAMP_AfficheMessageFocus(w);
    EXPECT_TRUE(win::msgbox::journal().empty());
    // A help button later in the tab order, with a message and a title.
    static_cast<std::uint8_t*>(quit->descriptor)[genre_bouton::Octet] = genre_bouton::Aide;
    quit->message_id = text_number(w, "&Quitter");
    quit->title_id = text_number(w, "Contacts");
    CHAMP_AfficheMessageFocus(w);
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    EXPECT_EQ(win::msgbox::journal().back().text, "&Quitter");
    EXPECT_EQ(win::msgbox::journal().back().caption, "Contacts");
    EXPECT_NE(win::msgbox::journal().back().flags & win::MB_ICONINFORMATION, 0u);
    // The field's own message first.
    search->message_id = text_number(w, "&Ouvrir");
    CHAMP_AfficheMessageFocus(w);
    ASSERT_EQ(win::msgbox::journal().size(), 2u);
    EXPECT_EQ(win::msgbox::journal().back().text, "&Ouvrir");
    EXPECT_EQ(win::msgbox::journal().back().caption, "");
    std::uint32_t store = 0;
    const char* text = nullptr;
    std::uint16_t id = 0;
    char title[8] = "x";
    EXPECT_TRUE(CHAMP_bGetMessage(search, &store, &text, &id, title, sizeof title));
    EXPECT_EQ(store, w->params.texts);
    EXPECT_EQ(id, search->message_id);
    EXPECT_STREQ(text, "&Ouvrir");
    EXPECT_STREQ(title, "");
}

TEST_F(ExampleWindow, AHelpButtonShowsTheCurrentFieldsMessageElseItsOwn) {
    CHAMPOBJET* search = named("SEARCH");
    CHAMPOBJET* quit = named("QUIT");
    ASSERT_TRUE(search && quit);
    static_cast<std::uint8_t*>(quit->descriptor)[genre_bouton::Octet] = genre_bouton::Aide;
    quit->message_id = text_number(w, "&Quitter");
    w->focus_fields[focus::Courant] = search;
    APPELDIFFERE r{};
    EXPECT_EQ(CHAMP_nExecuteTraitement(quit, genre_traitement::CLI, 0, &r), 0) << "its own process does not run";
    ASSERT_EQ(win::msgbox::journal().size(), 1u);
    EXPECT_EQ(win::msgbox::journal().back().text, "&Quitter") << "the current field has none";
    search->message_id = text_number(w, "&Ouvrir");
    CHAMP_nExecuteTraitement(quit, genre_traitement::CLI, 0, &r);
    ASSERT_EQ(win::msgbox::journal().size(), 2u);
    EXPECT_EQ(win::msgbox::journal().back().text, "&Ouvrir");
}

TEST_F(ExampleWindow, AFieldsMessageIsInTheMessageBarWhileItHasTheFocus) {
    // The window's own status bar, along the bottom of its client area.
    ASSERT_EQ(w->message_bars.count, 1);
    CHAMPOBJET* bar = w->message_bars.items[0];
    ASSERT_TRUE(bar && win::IsWindow(bar->main_window));
    win::RECT client{};
    win::GetClientRect(w->handle, &client);
    const win::RECT at = placed(bar->main_window);
    EXPECT_EQ(at.left, -1);
    EXPECT_EQ(at.right, client.right + 1);
    EXPECT_EQ(at.bottom, client.bottom + 1);
    EXPECT_GT(at.top, named("QUIT")->y + named("QUIT")->height) << "below the fields";
    const auto shown = [&] {
        return std::string(reinterpret_cast<const char*>(static_cast<std::uint8_t*>(bar->descriptor) +
                                                         descbarremessage::Cellules + descbarremessage::TexteCellule));
    };
    CHAMPOBJET* search = named("SEARCH");
    CHAMPOBJET* people = named("PEOPLE");
    ASSERT_TRUE(search && people);
    search->message_id = text_number(w, "&Ouvrir");
    const auto move = [&](CHAMPOBJET* target) {
        w->focus_fields[focus::Cible] = target;
        w->focus_fields[focus::Suivant] = target;
        APPELDIFFERE record{};
        const std::int16_t filled = FOCUS_nLance(w, focus::Quitte, 0, &record);
        ASSERT_EQ(filled, pas::SousEtape);
        EXPECT_TRUE(FEN_nAppelleSynchrone(w, filled, win::TRUE, &record));
    };
    move(search);
    ASSERT_EQ(w->focus_fields[focus::Courant], search);
    EXPECT_EQ(shown(), " &Ouvrir") << "shown on entering";
    move(people);
    ASSERT_EQ(w->focus_fields[focus::Courant], people);
    EXPECT_EQ(shown(), " ") << "taken away on leaving; the list has no message";
}

// The screen's 0xRRGGBB of a system colour.
std::uint32_t screen_rgb(int index) {
    const std::uint32_t c = win::GetSysColor(index);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The screen pixel at a point of the window's client area.
std::uint32_t pixel(win::HWND window, int x, int y) {
    win::POINT p{x, y};
    win::ClientToScreen(window, &p);
    return win::backend::screen_pixel(p.x, p.y);
}

// The pixels of a rectangle of the window's client area in the text colour.
int text_pixels(win::HWND window, const win::RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pixel(window, x, y) == screen_rgb(win::COLOR_WINDOWTEXT)) ++n;
    return n;
}

TEST_F(ExampleWindow, TheFieldsShowOnTheHeadlessScreen) {
    const win::HWND h = w->handle;
    CHAMPOBJET* search = named("SEARCH");
    ASSERT_NE(search, nullptr);
    win::SetWindowTextA(search->handle, "Dupont");
    win::ShowWindow(h, win::SW_SHOW);
    win::UpdateWindow(h);
    win::POINT origin{0, 0};
    win::ClientToScreen(h, &origin);
    // The buttons show their face and a raised edge.
    for (const char* name : {"OPEN", "QUIT"}) {
        CHAMPOBJET* b = named(name);
        ASSERT_NE(b, nullptr);
        const win::RECT r = placed(b->handle);
        EXPECT_EQ(win::backend::screen_pixel(origin.x + r.left + 3, origin.y + r.top + 3), screen_rgb(win::COLOR_BTNFACE))
            << name;
        EXPECT_NE(win::backend::screen_pixel(origin.x + r.right - 1, origin.y + r.bottom - 1),
                  screen_rgb(win::COLOR_BTNFACE))
            << name;
    }
    // The edit field shows its text: some pixel of its first line has the
    // text colour.
    const win::RECT e = placed(search->handle);
    EXPECT_GT(text_pixels(h, {e.left, e.top, e.left + 60, e.bottom}), 10);
    // Its caption is drawn on its left, the sunken frame of its style around
    // the control, on the window's button-face background.
    EXPECT_GT(text_pixels(h, {search->x, search->y, e.left - 2, search->y + search->height}), 10);
    EXPECT_EQ(pixel(h, e.left - 2, e.top + 5), screen_rgb(win::COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(h, e.right, e.top + 5), screen_rgb(win::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pixel(h, 4, 4), screen_rgb(win::COLOR_BTNFACE));
    // The list shows its frame too.
    CHAMPOBJET* people = named("PEOPLE");
    ASSERT_NE(people, nullptr);
    const win::RECT l = placed(people->handle);
    EXPECT_EQ(pixel(h, l.left - 1, l.top + 5), screen_rgb(win::COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(h, l.left + 5, l.top + 5), screen_rgb(win::COLOR_WINDOW));
}

// Each channel of two 0xRRGGBB colours within `tolerance` of the other.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

TEST_F(ExampleWindow, ThePicturesOfItsDescriptionFileShowInTheImageFields) {
    win::ShowWindow(w->handle, win::SW_SHOW);
    win::UpdateWindow(w->handle);
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    const struct {
        const char* name;
        std::int16_t kind; // of the image library
        int tolerance;     // JPEG is lossy
        std::vector<Probe> probes;
    } cases[] = {
        {"SUN", 12, 0, {{20, 14, 0xFFC800}, {1, 1, 0x286EDC}, {38, 26, 0x286EDC}}},
        {"HILL", 10, 12, {{20, 4, 0x96D2FF}, {20, 24, 0x1E8C28}}},
        {"BOARD", 11, 0, {{2, 2, 0xDC0000}, {10, 2, 0xFFFFFF}, {10, 10, 0xDC0000}, {33, 25, 0xFFFFFF}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHAMPOBJET* f = named(c.name);
        ASSERT_NE(f, nullptr);
        const IMAGEDESC* image = CHAMP_pGetZoneImage(f);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(bytes::get_i16(image->b, imagedesc::Genre), c.kind);
        EXPECT_NE(IMAGE_pChargee(image), nullptr) << "the member was read";
        EXPECT_EQ(bytes::get_i32(image->b, imagedesc::Largeur), 40);
        EXPECT_EQ(bytes::get_i32(image->b, imagedesc::Hauteur), 28);
        for (const Probe& p : c.probes)
            EXPECT_PRED3(near_colour, pixel(w->handle, f->x + p.x, f->y + p.y), p.rgb, c.tolerance)
                << p.x << "," << p.y;
    }
    // The description file was open as a library only while the window
    // loaded: its members are out of reach again, the search as it was.
    BIBCONTEXTE* context = EXE_pGetBibContexte();
    EXPECT_FALSE(BIB_bExiste(context, "SUN.PNG"));
    EXPECT_EQ(context->bibli_d_abord, 1u);
    for (int n = BIB_PREMIER_NUMERO; n < BIB_PREMIER_NUMERO + BIB_NB_BIBLIS; ++n)
        EXPECT_EQ(bib::slot_of_number(context, n), nullptr) << n;
}

TEST_F(ExampleWindow, ALabelTakesAWrittenCaptionAndItsResetGivesBackTheDescriptions) {
    open_example("card", "CARD");
    CHAMPOBJET* label = named("NAME_LABEL");
    ASSERT_NE(label, nullptr);
    const auto request = [&](std::int16_t code, const char* text, std::string* read = nullptr) {
        char buffer[64] = "";
        std::strcpy(buffer, text);
        REQPROPRIETE r{};
        r.code = code;
        r.index = -1;
        r.buffer = buffer;
        r.buffer_capacity = sizeof buffer;
        EXPECT_EQ(PROP_nTraiteChamp(label, &r, nullptr), reponse_prop::Servi);
        if (read) *read = buffer;
    };
    std::string read;
    request(requete::LitTexte, "", &read);
    EXPECT_EQ(read, "Nom :");
    request(requete::Ecrit, "Nom de famille :");
    request(requete::LitTexte, "", &read);
    EXPECT_EQ(read, "Nom de famille :");
    request(requete::Raz, "");
    request(requete::LitTexte, "", &read);
    EXPECT_EQ(read, "Nom :") << "the caption of the description, in the current language";
}

TEST_F(ExampleWindow, TheCardOpensWithItsLabelEditsAndButtonAtTheirPlaces) {
    open_example("card", "CARD");
    win::ShowWindow(w->handle, win::SW_SHOW);
    win::UpdateWindow(w->handle);
    // The window's child list, in creation order: the label's STATIC, each
    // edit's caption STATIC under its EDIT, the button.
    struct Child {
        std::string control_class, text;
        win::RECT place;
    };
    const Child expected[] = {
        {"STATIC", "", {10, 12, 80, 32}},   {"STATIC", "", {90, 10, 250, 30}}, {"EDIT", "", {90, 10, 250, 30}},
        {"STATIC", "", {90, 40, 250, 60}},  {"EDIT", "", {90, 40, 250, 60}},   {"BUTTON", "OK", {170, 80, 250, 100}},
    };
    std::vector<Child> children;
    for (win::HWND c = win::GetWindow(w->handle, win::GW_CHILD); c; c = win::GetWindow(c, win::GW_HWNDNEXT)) {
        // The window's menu object, a 1 x 1 control outside the client area.
        if (w->menu_object && (c == w->menu_object->handle || c == w->menu_object->main_window)) continue;
        children.push_back({class_of(c), text_of(c), placed(c)});
        EXPECT_TRUE(win::IsWindowVisible(c)) << class_of(c);
    }
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i].control_class, expected[i].control_class);
        EXPECT_EQ(children[i].text, expected[i].text);
        EXPECT_EQ(children[i].place.left, expected[i].place.left);
        EXPECT_EQ(children[i].place.top, expected[i].place.top);
        EXPECT_EQ(children[i].place.right, expected[i].place.right);
        EXPECT_EQ(children[i].place.bottom, expected[i].place.bottom);
    }
    // Each field's control is its own and is registered for it.
    for (const char* name : {"NAME_LABEL", "NAME", "PHONE", "OK"}) {
        CHAMPOBJET* f = named(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(FEN_pTrouveIdent(f->handle, w), f) << name;
    }
    EXPECT_EQ(class_of(named("PHONE")->handle), "EDIT");

    // On the screen: the label's caption is drawn in its place, and nothing
    // below it.
    const std::uint32_t background = pixel(w->handle, 40, 70);
    EXPECT_GT(text_pixels(w->handle, {10, 12, 80, 32}), 10);
    EXPECT_EQ(text_pixels(w->handle, {10, 32, 80, 40}), 0);
    EXPECT_EQ(pixel(w->handle, 45, 36), background);
    // The button shows its outline and light edge, and inside them what lies
    // under it (its creator leaves the face colour undefined).
    EXPECT_EQ(pixel(w->handle, 180, 80), screen_rgb(win::COLOR_WINDOWFRAME));
    EXPECT_EQ(pixel(w->handle, 180, 82), screen_rgb(win::COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pixel(w->handle, 175, 85), background);
    // A text given to an edit is drawn inside it.
    const win::RECT name_area{90, 10, 250, 30}, phone_area{90, 40, 250, 60};
    EXPECT_EQ(text_pixels(w->handle, name_area), 0);
    win::SetWindowTextA(named("NAME")->handle, "Dupont");
    win::UpdateWindow(w->handle);
    EXPECT_GT(text_pixels(w->handle, name_area), 10);
    EXPECT_EQ(text_pixels(w->handle, phone_area), 0);
}

} // namespace
} // namespace qx::test
