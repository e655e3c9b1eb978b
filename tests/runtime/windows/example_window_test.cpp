// The first window of the example application, loaded headless with the
// real field factory: its fields exist with their kinds, child windows of
// the right classes, texts and rectangles.
#include "kit.h"
#include "build.h"
#include "fields/field_classes.h"
#include "fields/field_messages.h"
#include "fields/field_object.h"
#include "layer/backend.h"
#include "layer/drive_map.h"
#include "win/lstr.h"
#include "win/paint.h"
#include "win/syscolors.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/field_names.h"
#include "windows/focus_machine.h"
#include "windows/focus_order.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

std::string text_of(win::HWND hwnd) {
    char text[128] = {};
    win::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

class ExampleWindow : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = fs::temp_directory_path() / ("qx-example-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        reinterpret_cast<qxw_entry::SetLangage>(FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(0, 5);
        std::string out, err;
        const std::string list = std::string(QX_EXAMPLES_DIR) + "/contacts/list.toml";
        ASSERT_EQ(qxpack::build({{list}, dir.string(), ""}, &out, &err), 0) << err;
        CHARGEFENETRE q{};
        q.x = q.y = -1;
        ASSERT_EQ(FEN_bChargeFenetre("T:\\LIST", &q), 0);
        w = q.window;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(FEN_bCreeContenu(w), win::TRUE);
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    CHAMPOBJET* named(const char* name) {
        int count = 0;
        return FEN_pChercheChamp(w, name, &count);
    }
    fs::path dir;
    FENCONTEXTE* w = nullptr;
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
        {"PEOPLE", 10, "LISTBOX", "", {10, 40, 310, 190}},
        {"OPEN", 8, "BUTTON", "&Ouvrir", {130, 200, 210, 220}},
        {"QUIT", 8, "BUTTON", "&Quitter", {220, 200, 300, 220}},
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
    // The tab order is the description's order.
    std::string order;
    for (CHAMPOBJET* f = w->fields->next; f != w->fields; f = f->next) order += std::string(f->name) + " ";
    EXPECT_EQ(order, "SEARCH PEOPLE OPEN QUIT ");
}

// The number of a text of the window's description.
std::uint16_t text_number(FENCONTEXTE* w, const char* text) {
    for (std::uint16_t n = 1; n < 200; ++n)
        if (std::string(FEN_pszPremierTexte(w->params.texts, n)) == text) return n;
    ADD_FAILURE() << "no text " << text;
    return 0;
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

// The screen's 0xRRGGBB of a system colour.
std::uint32_t screen_rgb(int index) {
    const std::uint32_t c = win::GetSysColor(index);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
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
    int text_pixels = 0;
    for (int y = e.top; y < e.bottom; ++y)
        for (int x = e.left; x < e.left + 60; ++x)
            if (win::backend::screen_pixel(origin.x + x, origin.y + y) == screen_rgb(win::COLOR_WINDOWTEXT)) ++text_pixels;
    EXPECT_GT(text_pixels, 10);
}

} // namespace
} // namespace qx::test
