// Opening and closing a window that holds a field of every kind the factory
// makes, many times over, leaves nothing behind: the arena's live blocks,
// the platform's live handles and the runtime's handle registry come back
// to where they were after the first round.
#include "kit.h"
#include "build.h"

#include "../drawing/image_files.h"

#include "drawing/images.h"
#include "fields/field_images.h"
#include "layer/arena.h"
#include "layer/drive_map.h"
#include "layer/handle_table.h"
#include "win/window.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/handle_registry.h"
#include "windows/window_contents.h"
#include "windows/window_loading.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qx::test {
namespace {

namespace fs = std::filesystem;

// One field of each kind of description the factory makes from a window's
// description.
constexpr const char* kFields = R"(
[window]
name = "ALL"
width = 400
height = 500

[[field]]
name = "LABEL"
kind = "label"
y = 0
caption = "Label"

[[field]]
name = "EDIT"
kind = "edit"
y = 25
caption = "Edit"

[[field]]
name = "DATE"
kind = "date"
y = 50

[[field]]
name = "NUMBER"
kind = "numeric"
y = 75

[[field]]
name = "RADIO"
kind = "radio"
y = 100
height = 60
caption = "Radio"
options = { items = "&One\nTwo\nThree" }

[[field]]
name = "CHECK"
kind = "check"
y = 165
height = 60
options = { items = "Left\nRight", option_2 = 2 }

[[field]]
name = "BUTTON"
kind = "button"
y = 230
caption = "&Button"

[[field]]
name = "LIST"
kind = "list"
y = 255
height = 60

[[field]]
name = "COMBO"
kind = "combo"
y = 320

[[field]]
name = "BAR"
kind = "scroll_bar"
y = 345

[[field]]
name = "IMAGE"
kind = "image"
y = 370

[[field]]
name = "PICTURE"
kind = "image_button"
y = 400

[[field]]
name = "TABS"
kind = "tab"
y = 430
width = 300
height = 60
options = { items = "ONE\n\n\n\n&One\nThe first\tTWO\nG\n\n\nTwo" }

[[field]]
name = "PANED"
kind = "button"
y = 460
caption = "On two"
tab_pane = "TABS,TWO"
)";

// Fields that show a picture: an image and an image button (and a button
// that names one).
constexpr const char* kPictures = R"(
[window]
name = "PICTURES"
width = 200
height = 200

[[field]]
name = "IMAGE"
kind = "image"
options = { file = 'T:\PIC.BMP' }

[[field]]
name = "PICTURE"
kind = "image_button"
y = 50
options = { file = 'T:\PIC.BMP' }

[[field]]
name = "BUTTON"
kind = "button"
y = 100
options = { picture = 'T:\PIC.BMP' }
)";

class ReleaseCycles : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        dir = fs::temp_directory_path() / ("qx-cycles-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        ASSERT_TRUE(win::map_drive('T', dir.string()));
        if (!FEN_pEntreeDescription("QXQXW_pGetObj")) {
            ASSERT_EQ(FEN_bDebutProjetDescription(win::GetModuleHandleA(nullptr), win::FALSE), win::TRUE);
        }
        reinterpret_cast<qxw_entry::SetLangage>(FEN_pEntreeDescription("QXQXW_MULTI_vSetLangage"))(0, 5);
        std::ofstream(dir / "ALL.toml") << kFields;
        std::ofstream(dir / "PICTURES.toml") << kPictures;
        image_files::Bmp picture;
        picture.data = image_files::pattern(8);
        const image_files::Bytes file = image_files::bmp(picture);
        std::ofstream(dir / "PIC.BMP", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        std::string out, err;
        ASSERT_EQ(qxpack::build({{(dir / "ALL.toml").string(), (dir / "PICTURES.toml").string()}, dir.string(), ""},
                                &out, &err),
                  0)
            << err;
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
        win::unmap_drive('T');
        fs::remove_all(dir);
    }
    // Opens the window with its fields and closes it; the fields it had, as
    // "name:kind" words in creation order (":shown" after a field showing
    // an image).
    std::string cycle(const char* window = "T:\\ALL") {
        CHARGEFENETRE q{};
        q.x = q.y = -1;
        EXPECT_EQ(FEN_bChargeFenetre(window, &q), 0);
        FENCONTEXTE* w = q.window;
        if (!w) return "";
        EXPECT_EQ(FEN_bCreeContenu(w), win::TRUE);
        std::string made;
        for (CHAMPOBJET* f = w->fields->creation_next; f && f != w->fields; f = f->creation_next)
            made += std::string(f->name) + ":" + std::to_string(f->type) +
                    (IMAGE_pChargee(CHAMP_pGetZoneImage(f)) ? ":shown " : " ");
        FEN_nFermeUne(w);
        return made;
    }
    fs::path dir;
};

TEST_F(ReleaseCycles, AThousandOpeningsAndClosingsLeaveNothingBehind) {
    // The first round pays what is made once (classes registered on first
    // use, cached fonts and brushes).
    const std::string first = cycle();
    for (const char* field : {"LABEL:2", "EDIT:3", "DATE:3", "NUMBER:3", "RADIO:16", "CHECK:16", "BUTTON:8",
                              "LIST:10", "COMBO:11", "BAR:9", "IMAGE:15", "PICTURE:13", "TABS:23", "PANED:8"})
        ASSERT_NE(first.find(field), std::string::npos) << field << " in " << first;
    const std::size_t blocks = win::arena::stats().live_blocks;
    const std::size_t handles = win::live_handle_count();
    const int registered = FEN_nNbHwnd();
    for (int i = 1; i < 1000; ++i) ASSERT_EQ(cycle(), first) << "round " << i;
    EXPECT_EQ(win::arena::stats().live_blocks, blocks);
    EXPECT_EQ(win::live_handle_count(), handles);
    EXPECT_EQ(FEN_nNbHwnd(), registered);
}

TEST_F(ReleaseCycles, FieldsShowingPicturesGiveThemBack) {
    const std::string first = cycle("T:\\PICTURES");
    for (const char* field : {"IMAGE:15:shown", "PICTURE:13:shown"})
        ASSERT_NE(first.find(field), std::string::npos) << field << " in " << first;
    const int images = IMAGE_nImagesListe();
    const std::size_t blocks = win::arena::stats().live_blocks;
    const std::size_t handles = win::live_handle_count();
    for (int i = 1; i < 100; ++i) ASSERT_EQ(cycle("T:\\PICTURES"), first) << "round " << i;
    EXPECT_EQ(IMAGE_nImagesListe(), images);
    EXPECT_EQ(win::arena::stats().live_blocks, blocks);
    EXPECT_EQ(win::live_handle_count(), handles);
}

} // namespace
} // namespace qx::test
