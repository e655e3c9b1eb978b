// Procedures and event processes by name: a window's procedures and event
// processes found from the texts that name them, the message ids of what is
// not found (none when silent), and fields found by their control window.
#include "kit.h"

#include "build.h"
#include "fields/field_object.h"
#include "language/vm/procedures_by_name.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "layer/drive_map.h"
#include "win/window.h"
#include "windows/description_library.h"
#include "windows/pending.h"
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
        std::ofstream(dir / "ONE.toml") << "[window]\nname = \"ONE\"\nprocesses = { FEF = \"ONE_END\" }\n"
                                           "[[procedure]]\nlisting = \".proc ONE_END\\n.notfunc\\nEND\\n.end\\n\"\n"
                                           "[[procedure]]\nlisting = \".proc HELLO\\n.notfunc\\nEND\\n.end\\n\"\n";
        std::string out, err;
        ASSERT_EQ(qxpack::build({{(dir / "ONE.toml").string()}, dir.string(), ""}, &out, &err), 0) << err;
        std::uint8_t q[demande::Taille] = {};
        std::strcpy(reinterpret_cast<char*>(q + demande::Nom), "T:\\ONE.QXW");
        bytes::put_u16(q, demande::Options, option_ouverture::SansParent | option_ouverture::SansInit);
        APPELDIFFERE r{};
        FEN_nOuvre(nullptr, q, nullptr, &r, 0);
        one = win::arena::ptr_as<FENCONTEXTE>(bytes::get_u32(q, demande::Fenetre));
        ASSERT_TRUE(one);
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    fs::path dir;
    FENCONTEXTE* one = nullptr;
};

TEST_F(ProceduresByName, TextsResolveToTheirBlockOrAMessageId) {
    int position = -1;
    void* end = VM_pCodeEvenement(one, nullptr, "FEF", &position);
    ASSERT_TRUE(end) << "the window's closing process";
    EXPECT_EQ(position, 1);
    EXPECT_EQ(VM_pCodeEvenement(one, nullptr, "INF", &position), nullptr) << "no code for it";
    EXPECT_EQ(position, 0);
    EXPECT_EQ(VM_pCodeEvenement(one, nullptr, "SOR", &position), nullptr);
    EXPECT_EQ(position, -1) << "not a window event";
    void* hello = VM_pTrouveProcedureFenetre(one, "HELLO");
    ASSERT_TRUE(hello);

    struct Case {
        const char* text;
        void* block;
        std::uint32_t id;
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
        std::snprintf(text, sizeof text, "%s", c.text);
        FENCONTEXTE* w = nullptr;
        CHAMPOBJET* f = nullptr;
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

TEST_F(ProceduresByName, AFieldIsFoundByItsControlWindow) {
    CHAMPOBJET* f = field(one, "NAME");
    const win::HWND control = make_window("control");
    ASSERT_TRUE(CHAMP_bEnregistreControle(control, f));
    FENCONTEXTE* w = nullptr;
    EXPECT_EQ(FEN_pTrouveChampControle(control, &w), f);
    EXPECT_EQ(w, one);
    EXPECT_EQ(FEN_pTrouveChampControle(make_window("other"), &w), nullptr);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(FEN_pTrouveChampControle(0, nullptr), nullptr);
}

} // namespace
} // namespace qx::test
