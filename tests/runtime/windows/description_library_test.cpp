// The runtime's side of the window-description library: its start without
// the optional entries, its refusal without a mandatory one, and the text
// and code wrappers over a description built by qxpack build.
#include "build.h"
#include "support/temp_data_dir.h"

#include "layer/bytes.h"
#include "foundation/file_system.h"
#include "layer/drive_map.h"
#include "win/module.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace e = qxw_entry;
namespace fs = std::filesystem;

// The load succeeds although two entries are absent, and their look-up then gives null. Code that
// uses either of them therefore has to test the pointer first. Ending the library empties the
// whole table, mandatory entries included.
TEST(DescriptionLibrary, StartsWithoutItsTwoOptionalEntries) {
    ASSERT_EQ(qx::FEN_bChargeModuleDescription("QXNOOPTW.DLL"), win::TRUE);
    EXPECT_NE(qx::FEN_pEntreeDescription("QXQXW_pGetObj"), nullptr);
    EXPECT_EQ(qx::FEN_pEntreeDescription("QXQXW_CASP_InitAspectFlou"), nullptr);
    EXPECT_EQ(qx::FEN_pEntreeDescription("QXQXW_FEN_nMenuFenetreSuivante"), nullptr);
    qx::FEN_vFinDescription();
    EXPECT_EQ(qx::FEN_pEntreeDescription("QXQXW_pGetObj"), nullptr);
}

// A failed load must leave nothing behind: no entry can be looked up, and the module handle is
// gone, so a later load starts from a clean state.
TEST(DescriptionLibrary, AMissingMandatoryEntryOrModuleFailsTheLoad) {
    EXPECT_EQ(qx::FEN_bChargeModuleDescription("QXNOMANDW.DLL"), win::FALSE);
    EXPECT_EQ(qx::FEN_pEntreeDescription("QXQXW_pGetObj"), nullptr);
    EXPECT_EQ(win::GetModuleHandleA("QXNOMANDW.DLL"), 0u) << "the module is freed again";
    EXPECT_EQ(qx::FEN_bChargeModuleDescription("QXNONE.DLL"), win::FALSE);
}

// Builds one window and one project, loads both through the library's own entries, and keeps the
// record addresses that the text and code wrappers need.
class Wrappers : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        dir = root;
        ASSERT_TRUE(win::map_drive('T', dir));
        // The third message has 12000 characters so that it exceeds the 10000 a text buffer holds.
        // The title differs by language, which separates the current-language text from the first
        // one.
        std::ofstream(dir + "/w.toml") << "[window]\nname = \"W\"\ntitle = { fr = \"Titre\", en = \"Title\" }\n"
                                          "messages = [\"one\", \"two\", \"" + std::string(12000, 'x') + "\"]\n"
                                          "[[procedure]]\nlisting = \".proc W_PROC\\nEND\\n.end\\n\"\n";
        std::ofstream(dir + "/p.toml") << "[project]\nname = \"P\"\n"
                                          "[[procedure]]\nlisting = \".proc P_PROC\\nEND\\n.end\\n\"\n";
        std::string out, err;
        ASSERT_EQ(qxpack::build({{dir + "/w.toml", dir + "/p.toml"}, dir, ""}, &out, &err), 0) << err;
        ASSERT_EQ(qx::FEN_bChargeModuleDescription("QX553QXW.DLL"), win::TRUE);
        e::u32 h = 0;
        e::u16 p = 0;
        auto charge = reinterpret_cast<e::Charge>(qx::FEN_pEntreeDescription("QXQXW_FEN_nChargeQXW"));
        ASSERT_EQ(charge(1, "T:\\W.QXW", &h, &p), 0);
        // The address must be taken now, because the project's load below reuses h and p and
        // overwrites the window's values.
        window = static_cast<std::uint8_t*>(get()(h, p));
        charge = reinterpret_cast<e::Charge>(qx::FEN_pEntreeDescription("QXQXW_FEN_nChargeQXP"));
        ASSERT_EQ(charge(1, "T:\\P.QXP", &h, &p), 0);
        project = static_cast<std::uint8_t*>(get()(h, p));
        // This value from the window record identifies its texts. It is the first argument of the
        // text wrappers and of the object look-up in message().
        texts = bytes::get_u32(window, 1460);
    }
    void TearDown() override {
        qx::FEN_vFinDescription();
        win::unmap_drive('T');
        TempDataDir::TearDown();
    }
    // Looked up on each use instead of being kept, since FEN_vFinDescription empties the entry
    // table. It must not be called after that.
    static e::GetObj get() { return reinterpret_cast<e::GetObj>(qx::FEN_pEntreeDescription("QXQXW_pGetObj")); }
    void language(int n) {
        reinterpret_cast<e::SetLangage>(qx::FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(0, n);
    }
    // The text number of message i of the window's table.
    e::u16 message(int i) {
        // The table holds 16-bit text numbers, so message 2 is read at byte 4.
        const auto* table = static_cast<const std::uint8_t*>(get()(texts, bytes::get_u16(window, 1506)));
        return bytes::get_u16(table, 2 * i);
    }
    std::string dir;
    std::uint8_t* window = nullptr;
    std::uint8_t* project = nullptr;
    e::u32 texts = 0;
};

// A returned pointer is good only until the second text call after it. The third call here lands
// in the first buffer, so a changes from "Title" to "one" while b keeps "Titre"; callers that need
// a text for longer must copy it.
TEST_F(Wrappers, TextsComeInTwoBuffersUsedInTurn) {
    language(1);
    const e::u16 title = bytes::get_u16(window, 1077);
    const char* a = qx::FEN_pszTexteLangueCourante(texts, title);
    const char* b = qx::FEN_pszPremierTexte(texts, title);
    EXPECT_STREQ(a, "Title");
    EXPECT_STREQ(b, "Titre");
    EXPECT_NE(a, b);
    const char* c = qx::FEN_pszTexteObjet(get()(texts, message(0)));
    EXPECT_EQ(c, a) << "the third text overwrites the first";
    EXPECT_STREQ(a, "one");
    EXPECT_STREQ(b, "Titre");
    EXPECT_STREQ(qx::FEN_pszTexteLangueCourante(texts, 0), "");
    EXPECT_STREQ(qx::FEN_pszTexteObjet(nullptr), "");
    // A text longer than a buffer is cut at 10000 characters.
    EXPECT_EQ(std::strlen(qx::FEN_pszTexteLangueCourante(texts, message(2))), 10000u);
}

// One look-up covers the window's procedures and the project's, and ignores case: p_proc finds
// P_PROC. The returned object carries its name from its second byte on, hence the + 1. An unknown
// or null name gives null.
TEST_F(Wrappers, CodeObjectsOfTheWindowOrTheProject) {
    auto* w = static_cast<char*>(qx::FEN_pDescriptionObjet("W_PROC", window, project));
    auto* p = static_cast<char*>(qx::FEN_pDescriptionObjet("p_proc", window, project));
    ASSERT_TRUE(w && p);
    EXPECT_STREQ(w + 1, "W_PROC");
    EXPECT_STREQ(p + 1, "P_PROC");
    EXPECT_EQ(qx::FEN_pDescriptionObjet("NONE", window, project), nullptr);
    EXPECT_EQ(qx::FEN_pDescriptionObjet(nullptr, window, project), nullptr);
    // After the end, the wrappers must answer null or an empty text instead of calling an entry
    // that is gone. TearDown ends the library once more, so a second end has to work too.
    qx::FEN_vFinDescription();
    EXPECT_EQ(qx::FEN_pDescriptionObjet("W_PROC", window, project), nullptr);
    EXPECT_STREQ(qx::FEN_pszTexteLangueCourante(texts, 1), "");
}

} // namespace
