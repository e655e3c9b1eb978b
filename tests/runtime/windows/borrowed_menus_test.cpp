// A window taking its menu bar from another description: the lent bar in
// place of the old one (whose menu goes with the lender's description), a
// window without a menu, a lender without a menu, and the refusals (no
// file, no window description, no such destination, a dialog frame) that
// change nothing.
#include "kit.h"
#include "build.h"

#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/borrowed_menus.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/menus.h"
#include "windows/window_loading.h"
#include "windows/window_record.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// Each string serves as the entry's name and as its caption in both languages, so bar() reads the
// same text whichever language is current. The strings go into the TOML unescaped, so a quote or
// backslash in one would break the source.
std::string menu(const char* name, std::initializer_list<const char*> captions) {
    std::string out = std::string("[[menu]]\nname = \"") + name + "\"\n";
    for (const char* c : captions)
        out += std::string("[[menu.entry]]\nname = \"") + c + "\"\ncaption = { fr = \"" + c + "\", en = \"" + c + "\" }\n";
    return out;
}

// A null menu_name leaves the menu key out altogether, which is how a window without a menu is
// described. Otherwise the name has to match a [[menu]] block that the caller appends, as "MAIN"
// does for DEST.
std::string window(const char* name, const char* frame, const char* menu_name) {
    std::string out = std::string("[window]\nname = \"") + name + "\"\nframe = \"" + frame + "\"\n";
    if (menu_name) out += std::string("menu = \"") + menu_name + "\"\n";
    return out;
}

class BorrowedMenus : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        // The process number in the folder name keeps two runs going at once from sharing files.
        dir = fs::temp_directory_path() / ("qx-menus-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        // The project is started just when the entry lookup gives null, so a library that is
        // already up is not started a second time.
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        win::msgbox::clear_journal();
        // Its first entry runs a procedure of its own.
        std::string lender = window("LENDER", "sizing", "OTHER") + menu("OTHER", {"Edition", "Aide"}) +
                             "[[procedure]]\nlisting = '''\n.proc EDITER\n.notfunc\n END\n.end\n'''\n";
        // The first "caption" in the text belongs to the entry "Edition", so the code key lands
        // there and "Aide" stays without one. This relies on no earlier name or key containing
        // that word.
        lender.insert(lender.find("caption"), "code = \"EDITER\"\n");
        build("LENDER", lender);
        build("BARE", window("BARE", "sizing", nullptr));
        // A real description file without a window in it, used for the PasFenetre refusal.
        build("PROJ", "[project]\nname = \"PROJ\"\n");
        std::ofstream(dir / "NOTADESC.QXW") << "not a library";
        dest = open_described(dir.string(), "DEST", window("DEST", "sizing", "MAIN") + menu("MAIN", {"Fichier"}));
        ASSERT_TRUE(dest);
        FEN_nSetIndexCourant(table(), dest->table_index); // the menus work on the current window
    }
    void TearDown() override {
        // Windows are closed while the drive and the folder still exist; the mapping goes next and
        // the files last.
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    void build(const std::string& name, const std::string& toml) {
        const std::string source = (dir / (name + ".toml")).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before qxpack reads it.
        std::ofstream(source) << toml;
        std::string out, err;
        // A failed ASSERT returns from this helper alone; the calling SetUp carries on after it.
        ASSERT_EQ(qxpack::build({{source}, dir.string(), ""}, &out, &err), 0) << err;
    }
    // A null w means the destination. A window with no menu gives an empty list, because the count
    // is then taken as 0. Captions longer than 63 characters would be cut by the buffer.
    std::vector<std::string> bar(const FENCONTEXTE* w = nullptr) const {
        std::vector<std::string> out;
        const win::HMENU m = win::GetMenu((w ? w : dest)->handle);
        for (int i = 0, n = m ? win::GetMenuItemCount(m) : 0; i < n; ++i) {
            char text[64] = {};
            win::GetMenuStringA(m, static_cast<win::UINT>(i), text, sizeof text, win::MF_BYPOSITION);
            out.push_back(text);
        }
        return out;
    }
    // The destination's menu store and menu number as its description has them.
    std::pair<std::uint32_t, std::uint16_t> described_menu() const {
        // The current record depends on which description is selected, so the destination's is
        // selected first. Its numbers are read from dest at each call, and the selection stays
        // changed afterwards.
        FEN_vSelectionneDescription(dest->description_number, dest->description_part);
        const std::uint8_t* r = FEN_pGetEnregistrementCourant();
        return {bytes::get_u32(r, descfen::StockMenus), bytes::get_u16(r, descfen::Menu)};
    }
    fs::path dir;
    FENCONTEXTE* dest = nullptr;
};

TEST_F(BorrowedMenus, TheLentBarReplacesTheOldOne) {
    const auto before = described_menu();
    ASSERT_NE(before.second, 0);
    ASSERT_EQ(bar(), std::vector<std::string>{"Fichier"});
    const win::HMENU old_bar = win::GetMenu(dest->handle);
    auto get = reinterpret_cast<qxw_entry::GetObj>(FEN_pEntreeDescription("QXQXW_pGetObj"));
    // The lookup has to succeed before the loan, otherwise its failure further down would prove
    // nothing.
    ASSERT_TRUE(get(before.first, before.second));
    win::msgbox::clear_journal();
    // The last argument is the silent flag. With FALSE a refusal would put a box in the journal,
    // so the empty journal checked below has meaning.
    EXPECT_EQ(MENU_bChargeMenu("T:\\LENDER", "DEST", win::FALSE), menu_charge::Fait);
    EXPECT_FALSE(win::IsMenu(old_bar)) << "the old bar is destroyed";
    EXPECT_FALSE(get(before.first, before.second)) << "the old menu went with the lender's description";
    // The element [0] is evaluated just when the expectation fails, that is when the journal has
    // an entry.
    EXPECT_TRUE(win::msgbox::journal().empty()) << win::msgbox::journal()[0].text;
    EXPECT_EQ(bar(), (std::vector<std::string>{"Edition", "Aide"}));
    const auto after = described_menu();
    EXPECT_NE(after.first, before.first) << "the destination holds the lent store";
    EXPECT_NE(after.second, 0);
    // The lender's procedure went with it: the option keeps no code.
    const MENUFEN* mf = MENU_pGetMenuFenetre(MENU_pGetMenuCourant(), dest->handle);
    // Each pointer is checked before the next is followed: window menu, first popup list, first
    // option.
    ASSERT_TRUE(mf && mf->first && mf->first->first);
    EXPECT_STREQ(mf->first->first->caption, "Edition");
    EXPECT_EQ(mf->first->first->code, 0);
}

TEST_F(BorrowedMenus, AWindowWithoutAMenuTakesTheLentBar) {
    FENCONTEXTE* bare = open_described(dir.string(), "PLAIN", window("PLAIN", "sizing", nullptr));
    ASSERT_TRUE(bare);
    ASSERT_TRUE(bar(bare).empty());
    EXPECT_EQ(MENU_bChargeMenu("T:\\LENDER", "PLAIN", win::TRUE), menu_charge::Fait);
    EXPECT_EQ(bar(bare), (std::vector<std::string>{"Edition", "Aide"}));
    // DEST is open as well, so this shows that the destination is picked by its name.
    EXPECT_EQ(bar(), std::vector<std::string>{"Fichier"}) << "another window keeps its bar";
}

TEST_F(BorrowedMenus, ALenderWithoutAMenuLeavesNoBar) {
    // A lender with no menu is a success, not a refusal: the answer is Fait, the menu number in
    // the destination's record becomes 0 and the old bar "Fichier" goes.
    EXPECT_EQ(MENU_bChargeMenu("T:\\BARE", "DEST", win::TRUE), menu_charge::Fait);
    EXPECT_EQ(described_menu().second, 0);
    EXPECT_TRUE(bar().empty());
}

TEST_F(BorrowedMenus, RefusalsChangeNothing) {
    // BOX is really open, so its refusal comes from the dialog frame and not from an unknown name.
    ASSERT_TRUE(open_described(dir.string(), "BOX", window("BOX", "dialog", "MAIN") + menu("MAIN", {"Fichier"})));
    // The first three rows fail on the file while DEST is a good destination; the last two use the
    // good lender and fail on the destination.
    struct Case {
        const char* file;
        const char* destination;
        std::uint16_t answer;
        const char* message; // the start of the box's text when not silent
    } cases[] = {
        {"T:\\NOFILE", "DEST", menu_charge::PasMeta, "Erreur interne. MENU : Ce nom de fichier"},
        {"T:\\NOTADESC", "DEST", menu_charge::PasMeta, "Erreur interne. MENU : Ce nom de fichier"},
        {"T:\\PROJ.QXP", "DEST", menu_charge::PasFenetre, "Erreur interne. MENU : Ce m\xe9ta fichier"},
        {"T:\\LENDER", "NOWHERE", menu_charge::DestinationAbsente, "Erreur interne. MENU : Le nom de la fen"},
        {"T:\\LENDER", "BOX", menu_charge::CadreDialogue, "Erreur interne. MENU : Le nom de la fen"},
    };
    // One snapshot serves all the rows, so a change left behind by any row also fails the rows
    // after it.
    const auto before = described_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.destination);
        win::msgbox::clear_journal();
        // Each refusal is run twice, silent and then with its box, and has to give the same answer
        // both times.
        EXPECT_EQ(MENU_bChargeMenu(c.file, c.destination, win::TRUE), c.answer);
        EXPECT_TRUE(win::msgbox::journal().empty()) << "silent";
        EXPECT_EQ(MENU_bChargeMenu(c.file, c.destination, win::FALSE), c.answer);
        ASSERT_EQ(win::msgbox::journal().size(), 1u);
        // rfind with position 0 can match just at the start, so this is a prefix test.
        EXPECT_EQ(win::msgbox::journal()[0].text.rfind(c.message, 0), 0u) << win::msgbox::journal()[0].text;
        // The pair compares the menu store and the menu number together.
        EXPECT_EQ(described_menu(), before);
        EXPECT_EQ(bar(), std::vector<std::string>{"Fichier"});
    }
}

} // namespace
} // namespace qx::test
