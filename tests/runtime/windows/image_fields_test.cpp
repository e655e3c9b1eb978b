// Image fields at run time: the drawing surface made once by begin-drawing
// and released by end-drawing, showing the field's image (over the window's
// background where the field is transparent); a resize keeping
// what was drawn; the assignment of a new image (a graphic string loads
// nothing, a failed load keeps the old image, the transparent colour stays,
// a four-state button keeps its cells); saving what a field shows; the
// field's release giving back its image and its surface; animated images
// stepping through their cells on the clock.
#include "kit.h"

#include "../drawing/image_files.h"
#include "support/gdi_canvas.h"

#include "drawing/field_descriptions.h"
#include "drawing/image_fields.h"
#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "fields/button_faces.h"
#include "fields/caption_setters.h"
#include "fields/field_animation.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_images.h"
#include "fields/field_object.h"
#include "fields/field_parameters.h"
#include "fields/window_field_tables.h"
#include "layer/backend.h"
#include "layer/bytes.h"
#include "layer/handle_table.h"
#include "win/gdi.h"
#include "win/messages.h"
#include "win/time.h"
#include "win/user.h"
#include "windows/event_hooks.h"
#include "windows/object_names.h"
#include "windows/window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qx::test {
namespace {

using image_files::Bmp;
using image_files::Bytes;
namespace s = surface_image;

// Checks image fields from the outside: tests write small BMP files to the instance's drive C:,
// build fields from them, act on those by name or by pointer, then read back pixels, raw record
// words, saved files and counts of loaded images and live handles. The fixture's make fills a
// zeroed byte description, loads the picture into it and hands it to CHAMP_pCree. From then on the
// field's own record counts, and it has to be looked up again after a caption change because it
// can move. The animation tests build on the same fixture but replace the real clock with one they
// advance by hand.
constexpr win::COLORREF kRed = win::RGB(255, 0, 0), kBlue = win::RGB(0, 0, 255);

// A 24-bit BMP of one colour.
Bytes plain_bmp(int width, int height, win::COLORREF colour) {
    Bmp m;
    m.width = width;
    m.height = height;
    m.bits = 24;
    // BMP rows are padded to a multiple of 4 bytes. Width 40 gives 120 bytes with no padding,
    // while width 30 gives 90, rounded up to 92. Tests that patch pixels by hand rely on these two
    // row lengths.
    const int row = (width * 3 + 3) / 4 * 4;
    m.data.assign(static_cast<std::size_t>(row * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = m.data.data() + y * row + x * 3;
            // A 24-bit BMP stores each pixel as blue, green, red, the reverse of the order in
            // which win::RGB takes its arguments.
            p[0] = win::GetBValue(colour), p[1] = win::GetGValue(colour), p[2] = win::GetRValue(colour);
        }
    return image_files::bmp(m);
}

class ImageFields : public WindowKit {
protected:
    // The base set-up comes first because bound_window needs the kit. A failed ASSERT here also
    // keeps the test body from running with a null w.
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("IMAGES");
        ASSERT_NE(w, nullptr);
    }
    // Closes the windows while the kit still stands, so that fields and their images are released
    // before the base tear-down. Two tests have already closed everything themselves by then, so
    // this call must also cope with a table that was closed before.
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // A file on drive C: of the instance's data directory.
    std::string put(const std::string& name, const Bytes& file) {
        std::filesystem::create_directories(host.data_dir() + "/c");
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete before the caller gets its name and loads it.
        std::ofstream(host.data_dir() + "/c/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return "C:\\" + name;
    }
    // A field of `type` named `name` whose image is loaded from `file`
    // (none when empty).
    // `cells` columns of cells and the animation words `animation` and
    // `delay` are set before the load.
    CHAMPOBJET* make(std::int16_t type, const char* name, const std::string& file, POSCHAMP at = {10, 10, 40, 30},
                     std::uint16_t button_kind = 0, std::uint16_t cells = 1, std::uint16_t animation = 0,
                     std::int16_t delay = 0) {
        // Zeroed so that each word make does not set reads as 0. The buffer dies when make
        // returns, so tests must reach the description through the field and never through this
        // memory.
        std::vector<std::uint8_t> d(1024, 0);
        // A button keeps its image description at another offset than an image field does. Every
        // other type, the edit fields of some tests included, takes the image field's offset.
        const std::size_t image_at = type == genre_champ::Bouton ? descbouton::Image : descimage::Image;
        auto* image = reinterpret_cast<IMAGEDESC*>(d.data() + image_at);
        IMAGE_vInit(image, file.empty() ? nullptr : file.c_str(), -1, -1);
        bytes::put_u16(image->b, imagedesc::Colonnes, cells);
        bytes::put_u16(image->b, imagedesc::Animation, animation);
        bytes::put_i16(image->b, imagedesc::Delai, delay);
        if (!file.empty()) {
            // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
            // returning void. A failed load is reported and the field is still created.
            EXPECT_TRUE(IMAGE_bCharge(image, -1, win::FALSE, -1)) << file;
        }
        if (type == genre_champ::Bouton) bytes::put_u16(d.data(), descbouton::Dessin, button_kind);
        PARAMCHAMP p{};
        std::strcpy(p.name, name);
        return CHAMP_pCree(w, at.x, at.y, at.width, at.height, type, d.data(), nullptr, &p);
    }
    FENCONTEXTE* w = nullptr;
};

TEST_F(ImageFields, BeginDrawingMakesOneSurfaceShowingTheImageAndEndDrawingReleasesIt) {
    CHAMPOBJET* f = make(genre_champ::Image, "PIC", put("RED.BMP", plain_bmp(40, 30, kRed)));
    ASSERT_NE(f, nullptr);
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    ASSERT_NE(record, nullptr);
    // The image description is a part of the field's record, not a separate block, so whatever
    // moves the record moves it too.
    EXPECT_EQ(CHAMP_pGetZoneImage(f), reinterpret_cast<IMAGEDESC*>(record + descimage::Image));

    const win::HDC dc = DESSIN_bDebutDessin("PIC");
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(DESSIN_bDebutDessin("PIC"), dc) << "the second begin-drawing answers the same DC";
    // The surface takes the field's size, 40 by 30, which makes (39, 29) its last pixel. Finding
    // red at both corners shows that the image covers it entirely.
    EXPECT_EQ(bytes::get_i16(record, s::Largeur), 40);
    EXPECT_EQ(bytes::get_i16(record, s::Hauteur), 30);
    EXPECT_EQ(win::GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(win::GetPixel(dc, 39, 29), kRed);

    // What is drawn shows where the field is painted.
    const win::RECT blue{0, 0, 10, 10};
    const win::HBRUSH brush = win::CreateSolidBrush(kBlue);
    win::FillRect(dc, &blue, brush);
    win::DeleteObject(brush);
    // The copy lands at the origin of the target DC and not at the field's place in the window,
    // which is (10, 10). That is why (5, 5) shows the blue square drawn on the surface and (20,
    // 20) the red image around it.
    gdi_test::Canvas screen(60, 60);
    EXPECT_TRUE(DESSIN_bCopieSurface(screen.dc, f));
    EXPECT_EQ(win::GetPixel(screen.dc, 5, 5), kBlue);
    EXPECT_EQ(win::GetPixel(screen.dc, 20, 20), kRed);

    // Counted while the surface still exists, so the strict comparison after end-drawing proves
    // that handles were really freed and not just that the record's two words were zeroed.
    const std::size_t handles = win::live_handle_count();
    EXPECT_TRUE(DESSIN_bFinDessin("PIC"));
    EXPECT_EQ(bytes::get_u32(record, s::Bitmap), 0u);
    EXPECT_EQ(bytes::get_u32(record, s::Dc), 0u);
    EXPECT_LT(win::live_handle_count(), handles) << "the bitmap and the memory DC are gone";
    EXPECT_FALSE(DESSIN_bCopieSurface(screen.dc, f));
    EXPECT_TRUE(DESSIN_bFinDessin("PIC")) << "nothing left to release";
}

TEST_F(ImageFields, ATransparentFieldsSurfaceShowsTheWindowUnderIt) {
    constexpr win::COLORREF kGreen = win::RGB(0, 200, 0), kWindow = win::RGB(10, 20, 30);
    // Set before the surface is made, since the surface picks up the window's background at the
    // time it is prepared.
    w->aspect.background = COULEUR_Rgb(kWindow);
    // The left half of the picture is red, its transparent colour (rows of
    // 120 bytes after the 54-byte headers).
    Bytes file = plain_bmp(40, 30, kGreen);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) {
            // Pixel (5, 5) starts at 54 + 5 * 120 + 5 * 3 = 669. All rows are alike here, so it
            // does not matter that BMP files store them from the bottom up.
            std::uint8_t* p = file.data() + 54 + y * 120 + x * 3;
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    const std::string name = put("HALF.BMP", file);
    std::vector<std::uint8_t> d(1024, 0);
    auto* image = reinterpret_cast<IMAGEDESC*>(d.data() + descimage::Image);
    IMAGE_vInit(image, name.c_str(), -1, -1);
    // The description is built by hand in this test because make has no parameter for a
    // transparent colour, and the colour has to be in the description before the field is created
    // from it.
    IMAGE_vSetCouleurTransparente(image, kRed);
    ASSERT_TRUE(IMAGE_bCharge(image, -1, win::FALSE, -1));
    PARAMCHAMP p{};
    std::strcpy(p.name, "SEE");
    CHAMPOBJET* f = CHAMP_pCree(w, 10, 10, 40, 30, genre_champ::Image, d.data(), nullptr, &p);
    ASSERT_NE(f, nullptr);
    // Nothing in the test sets this flag: the creation derives it from the image's transparent
    // colour. Without it the surface would not show the window underneath.
    ASSERT_NE(f->flags & drapeau_champ::Transparent, 0);
    const win::HDC dc = DESSIN_bPrepareBitmap(f);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(win::GetPixel(dc, 5, 5), kWindow) << "the window's background under the transparent half";
    EXPECT_EQ(win::GetPixel(dc, 30, 5), kGreen);
}

// Separates two lookups that are easy to confuse. A button has an image description but no image
// record, and the surface lives in the record, so begin-drawing answers 0. End-drawing answers
// false here, whereas on an image field whose surface is already gone it answers true.
TEST_F(ImageFields, FieldsWithoutImageRecordHaveNoSurface) {
    ASSERT_NE(make(genre_champ::Bouton, "BUTTON", ""), nullptr);
    EXPECT_EQ(DESSIN_bDebutDessin("BUTTON"), 0u);
    EXPECT_FALSE(DESSIN_bFinDessin("BUTTON"));
    EXPECT_EQ(DESSIN_bDebutDessin("NOSUCH"), 0u);
    EXPECT_FALSE(DESSIN_bFinDessin("NOSUCH"));
    EXPECT_EQ(DESSIN_bPrepareBitmap(nullptr), 0u);
    EXPECT_FALSE(DESSIN_bLibereBitmap(nullptr));
    EXPECT_NE(CHAMP_pGetZoneImage(ARBOR_pChercheChamp("BUTTON")), nullptr) << "a button shows an image";
    EXPECT_EQ(CHAMP_pGetDescImage(ARBOR_pChercheChamp("BUTTON")), nullptr);
}

TEST_F(ImageFields, AResizedSurfaceKeepsWhatWasDrawnOnItsTopLeftPart) {
    CHAMPOBJET* f = make(genre_champ::Image, "PIC", "", {0, 0, 100, 100});
    ASSERT_NE(f, nullptr);
    // Resizing without a surface succeeds and must not be taken as a failure by callers; the
    // surface is only made by the prepare call that follows.
    EXPECT_TRUE(IMAGE_bRedimensionneSurface(f, 50, 200)) << "no surface: nothing to do";
    const win::HDC dc = DESSIN_bPrepareBitmap(f);
    ASSERT_NE(dc, 0u);
    const win::RECT all{0, 0, 100, 100};
    const win::HBRUSH brush = win::CreateSolidBrush(kRed);
    win::FillRect(dc, &all, brush);
    win::DeleteObject(brush);

    // From 100 by 100 to 50 by 200, the part common to both sizes is 50 by 100. So (49, 99) is the
    // last pixel that must keep its red, and (10, 150) lies in the area that did not exist before.
    ASSERT_TRUE(IMAGE_bRedimensionneSurface(f, 50, 200));
    const win::HDC after = bytes::get_u32(CHAMP_pGetDescImage(f), s::Dc);
    // Only the bitmap is replaced. A DC obtained earlier from begin-drawing therefore stays valid
    // across a resize, and code holding it need not ask again.
    EXPECT_EQ(after, dc) << "the memory DC stays";
    win::BITMAP size{};
    win::GetObjectA(bytes::get_u32(CHAMP_pGetDescImage(f), s::Bitmap), sizeof size, &size);
    EXPECT_EQ(size.bmWidth, 50);
    EXPECT_EQ(size.bmHeight, 200);
    EXPECT_EQ(win::GetPixel(after, 0, 0), kRed);
    EXPECT_EQ(win::GetPixel(after, 49, 99), kRed);
    EXPECT_NE(win::GetPixel(after, 10, 150), kRed) << "below the old surface: the field's background";
}

TEST_F(ImageFields, AssigningAnImage) {
    const std::string red = put("RED.BMP", plain_bmp(40, 30, kRed));
    const std::string blue = put("BLUE.BMP", plain_bmp(20, 10, kBlue));
    // Four bytes: the right signature followed by a header cut short. The file opens, so this load
    // fails later than that of a missing file.
    put("BAD.BMP", Bytes{'B', 'M', 1, 2});
    CHAMPOBJET* f = make(genre_champ::Image, "PIC", red);
    ASSERT_NE(f, nullptr);
    IMAGEDESC* image = CHAMP_pGetZoneImage(f);
    IMAGE_vSetCouleurTransparente(image, kBlue);
    // Baseline of the list of loaded images while the field holds one. A successful assignment
    // must bring the count back to this number: one image in, one out.
    const int loaded = IMAGE_nImagesListe();

    // A graphic string goes to the caption and loads nothing.
    IMAGE_bAffecteChamp(f, "\x04[C=1]", -1, -1);
    IMAGE_bAffecteChamp(f, "\x1b[C=1]", -1, -1);
    // The caption is stored behind the record, which may have moved.
    image = CHAMP_pGetZoneImage(f);
    // Still the 40 pixels of the red image: both graphic strings, the one led by code 4 and the
    // one led by the escape character, went by without touching it.
    EXPECT_EQ(bytes::get_i32(image->b, imagedesc::Largeur), 40);
    EXPECT_EQ(IMAGE_nImagesListe(), loaded);

    EXPECT_FALSE(IMAGE_bAffecteChamp(f, "C:\\NONE.BMP", -1, -1));
    EXPECT_EQ(bytes::get_i32(image->b, imagedesc::Largeur), 40) << "an unreadable name keeps the image";
    EXPECT_EQ(bytes::get_u32(image->b, imagedesc::Transparente), kBlue) << "and its transparent colour";
    EXPECT_FALSE(IMAGE_bAffecteChamp(f, "C:\\BAD.BMP", -1, -1));

    ASSERT_TRUE(IMAGE_bAffecteChamp(f, blue.c_str(), -1, -1));
    EXPECT_EQ(bytes::get_i32(image->b, imagedesc::Largeur), 20);
    EXPECT_EQ(bytes::get_u32(image->b, imagedesc::Transparente), kBlue) << "the new image has none of its own";
    EXPECT_EQ(IMAGE_nImagesListe(), loaded) << "the old image was given back";

    // An image can also come from memory. The last argument is then the block's size, where the
    // file loads pass -1.
    const image_files::Block block(plain_bmp(8, 4, kRed));
    ASSERT_TRUE(IMAGE_bAffecteChamp(f, block.data(), -1, block.size()));
    EXPECT_EQ(bytes::get_i32(image->b, imagedesc::Largeur), 8);

    EXPECT_FALSE(IMAGE_bAffecteChamp(nullptr, blue.c_str(), -1, -1));
    ASSERT_NE(make(3, "EDIT", ""), nullptr);
    EXPECT_FALSE(IMAGE_bAffecteChamp(ARBOR_pChercheChamp("EDIT"), blue.c_str(), -1, -1)) << "no image to show";
}

TEST_F(ImageFields, AFourStateButtonKeepsItsCellsWhenItsImageChanges) {
    const std::string strip = put("STRIP.BMP", plain_bmp(40, 40, kRed));
    struct Case {
        std::uint16_t button_kind;
        std::uint16_t rows, columns;
        std::int16_t index;
    };
    // Button kinds 2 and 4 keep the 2 by 2 cells and the current index 3, the last of the four
    // cells counted from 0. Kinds 0 and 1 fall back to a single cell with index 0, although the
    // same words were set on them before the assignment.
    const Case cases[] = {{2, 2, 2, 3}, {4, 2, 2, 3}, {0, 1, 1, 0}, {1, 1, 1, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "B" + std::to_string(n++);
        CHAMPOBJET* f = make(genre_champ::Bouton, name.c_str(), strip, {10, 10, 40, 40}, c.button_kind);
        ASSERT_NE(f, nullptr);
        IMAGEDESC* image = CHAMP_pGetZoneImage(f);
        // Written after the creation, straight into the field's own description, so that what is
        // read after the assignment depends only on how the assignment treats these words.
        bytes::put_u16(image->b, imagedesc::Lignes, 2);
        bytes::put_u16(image->b, imagedesc::Colonnes, 2);
        bytes::put_i16(image->b, imagedesc::Indice, 3);
        ASSERT_TRUE(IMAGE_bAffecteChamp(f, strip.c_str(), -1, -1)) << c.button_kind;
        EXPECT_EQ(bytes::get_u16(image->b, imagedesc::Lignes), c.rows) << c.button_kind;
        EXPECT_EQ(bytes::get_u16(image->b, imagedesc::Colonnes), c.columns) << c.button_kind;
        EXPECT_EQ(bytes::get_i16(image->b, imagedesc::Indice), c.index) << c.button_kind;
    }
}

TEST_F(ImageFields, ReleasingTheFieldsGivesBackTheirImagesAndSurfaces) {
    const std::string red = put("RED.BMP", plain_bmp(40, 30, kRed));
    const int before = IMAGE_nImagesListe();
    const std::size_t handles = win::live_handle_count();
    for (std::int16_t type : {genre_champ::Image, genre_champ::BoutonImage, genre_champ::Bouton}) {
        CHAMPOBJET* f = make(type, ("F" + std::to_string(type)).c_str(), red);
        ASSERT_NE(f, nullptr);
        // A plain button has no image record and so cannot be given a surface; it only contributes
        // its image.
        if (type != genre_champ::Bouton) {
            ASSERT_NE(DESSIN_bPrepareBitmap(f), 0u);
        }
    }
    EXPECT_GT(IMAGE_nImagesListe(), before);
    FEN_vFermeToutes(table());
    EXPECT_EQ(IMAGE_nImagesListe(), before);
    // The window existed when the baseline was taken and is closed along with its fields, so the
    // count may end below the baseline but must not end above it.
    EXPECT_LE(win::live_handle_count(), handles);
}

TEST_F(ImageFields, SavingAFieldWritesWhatItShows) {
    struct Case {
        win::COLORREF colour;
        int colours;
        std::uint32_t offset;
        std::uint16_t bits;
        std::uint8_t first; // first byte of the bits
    };
    // Without a palette the bits begin at 14 + 40 = 54; sixteen palette entries of 4 bytes move
    // them to 118. At 4 bits one byte holds two pixels, so 0x77 is index 7 twice and 0x99 is index
    // 9 twice. Grey 100 is not in the palette and comes out with the same index as grey 128.
    const Case cases[] = {{win::RGB(128, 128, 128), 0, 54, 24, 128},
                          {win::RGB(128, 128, 128), 16, 118, 4, 0x77},
                          {win::RGB(100, 100, 100), 16, 118, 4, 0x77},
                          {kRed, 16, 118, 4, 0x99}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "S" + std::to_string(n++);
        CHAMPOBJET* f = make(genre_champ::Image, name.c_str(), put(name + ".BMP", plain_bmp(8, 4, c.colour)),
                             {0, 0, 8, 4});
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(bSauveImage(name.c_str(), ("C:\\" + name + ".OUT").c_str(), format_image::Bmp, c.colours, 0));
        // The save needs a surface to read from and makes one when the field has none. It must
        // then remove it, or saving would leave the field with a surface the application never
        // asked for.
        EXPECT_EQ(bytes::get_u32(CHAMP_pGetDescImage(f), s::Bitmap), 0u) << "the surface made for the save is gone";
        std::ifstream in(host.data_dir() + "/c/" + name + ".OUT", std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(file.size(), 60u) << name;
        EXPECT_EQ(bytes::get_u32(file.data(), 10), c.offset) << name;
        EXPECT_EQ(bytes::get_u16(file.data(), 14 + 14), c.bits) << name;
        EXPECT_EQ(file[c.offset], c.first) << name;
        // Eight pixels take 24 bytes at 24 bits and 4 bytes at 4 bits, both already multiples of
        // 4. With four rows the files measure 54 + 96 = 150 and 118 + 16 = 134 bytes.
        EXPECT_EQ(file.size(), c.offset + (c.bits == 24 ? 24u * 4 : 4u * 4)) << name; // 8 pixels a row
    }
    // A surface the application made stays after the save.
    CHAMPOBJET* f = make(genre_champ::Image, "KEPT", put("KEPT.BMP", plain_bmp(8, 4, kRed)), {0, 0, 8, 4});
    ASSERT_NE(DESSIN_bPrepareBitmap(f), 0u);
    EXPECT_TRUE(bSauveImage("KEPT", "C:\\KEPT.OUT", format_image::Bmp, 0, 0));
    EXPECT_NE(bytes::get_u32(CHAMP_pGetDescImage(f), s::Bitmap), 0u);
    EXPECT_FALSE(bSauveImage("KEPT", "C:\\KEPT3.OUT", 3, 0, 0)) << "a runtime kind is no save format";
    EXPECT_FALSE(bSauveImage("NOSUCH", "C:\\NO.OUT", format_image::Bmp, 0, 0));
    EXPECT_FALSE(bSauveImage("KEPT", nullptr, format_image::Bmp, 0, 0));
    EXPECT_FALSE(std::filesystem::exists(host.data_dir() + "/c/KEPT3.OUT"));
}

// The bounding box of the dark pixels of a loaded image 4 pixels or more
// inside its edges (left, top, right, bottom; right < left when none).
win::RECT dark_box(const std::uint8_t* image) {
    const int w = static_cast<int>(image_files::head(image, bih::Largeur));
    const int h = static_cast<int>(image_files::head(image, bih::Hauteur));
    // Starts inside out, so that the first dark pixel sets all four sides. When there is none,
    // right stays at -1, which is how callers tell that nothing was drawn.
    win::RECT box{w, h, -1, -1};
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) {
            const std::uint32_t c = image_files::colour_at(image, x, y);
            // Dark means that the three channels add up to 240 at most. A pixel of (80, 80, 80)
            // still counts and (81, 80, 80) does not. Averaging them tolerates the colour noise
            // that JPEG leaves around letters.
            if ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) > 3 * 80) continue;
            box.left = std::min<int>(box.left, x), box.top = std::min<int>(box.top, y);
            box.right = std::max<int>(box.right, x), box.bottom = std::max<int>(box.bottom, y);
        }
    return box;
}

// Allows 12 steps per channel because the saved files are JPEG, which does not keep exact colours.
// The two arguments are packed differently: got has red in its high byte, while a COLORREF has it
// in the low one.
bool near(std::uint32_t got, win::COLORREF want) {
    const int r = win::GetRValue(want), g = win::GetGValue(want), b = win::GetBValue(want);
    return std::abs(int(got >> 16 & 0xFF) - r) <= 12 && std::abs(int(got >> 8 & 0xFF) - g) <= 12 &&
           std::abs(int(got & 0xFF) - b) <= 12;
}

TEST_F(ImageFields, SavingAButtonPaintsItWithTheGivenDescriptionThenPutsItsOwnBack) {
    CHAMPOBJET* f = make(genre_champ::Bouton, "PUSH", "", {10, 10, 60, 30});
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(CHAMP_bSetLibelle(f, "III"));
    auto* own = static_cast<std::uint8_t*>(f->descriptor);
    // A byte copy and not a pointer, since the save swaps the description in place. Each later
    // check compares the live bytes with this copy.
    const std::vector<std::uint8_t> before(own, own + kTailleDescBouton);
    // The default description: a raised border on the button face, the
    // caption centred inside insets of the border's thickness.
    std::uint8_t given[kTailleDescBouton];
    CHAMP_vInitDescBouton(given);
    // Slots of blocks the button does not own are not followed.
    bytes::put_u32(given, descbouton::Texte, 0xDEADBEEF);
    bytes::put_u32(given, descbouton::Police, 0xDEADBEEF);
    const win::COLORREF magenta = win::RGB(255, 0, 255);
    // Saves, checks that the button has its own bytes back, then loads the file again for
    // inspection. The description it returns holds a loaded image that the caller must release,
    // which the loop over the four results does further down.
    const auto save = [&](const char* name, int offset, const std::uint8_t* description) {
        qx::IMAGEDESC back{};
        EXPECT_TRUE(bSauveImageBouton("PUSH", offset, magenta, description, (std::string("C:\\") + name).c_str()));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), own)) << "the button's own description is back";
        IMAGE_vInit(&back, (std::string("C:\\") + name).c_str(), -1, -1);
        EXPECT_TRUE(IMAGE_bCharge(&back, -1, win::TRUE, -1)) << name;
        return back;
    };
    qx::IMAGEDESC plain = save("PLAIN.JPG", 0, given);
    const std::uint8_t* image = IMAGE_pChargee(&plain);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image_files::head(image, bih::Largeur), 60u);
    EXPECT_EQ(image_files::head(image, bih::Hauteur), 30u);
    EXPECT_TRUE(near(image_files::colour_at(image, 8, 15), win::GetSysColor(win::COLOR_BTNFACE)));
    const win::RECT caption = dark_box(image);
    ASSERT_LT(caption.left, caption.right) << "the caption is drawn";
    // The caption is narrow and centred in 60 pixels, so it has to lie within the middle half,
    // between 15 and 45.
    EXPECT_GT(caption.left, 15);
    EXPECT_LT(caption.right, 45);
    // Moved by the offset.
    qx::IMAGEDESC moved = save("MOVED.JPG", 5, given);
    ASSERT_NE(IMAGE_pChargee(&moved), nullptr);
    const win::RECT shifted = dark_box(IMAGE_pChargee(&moved));
    // The offset moves the caption by 5 both ways. One pixel of slack is left because JPEG blurs
    // the edges from which the box is measured.
    EXPECT_NEAR(shifted.left, caption.left + 5, 1);
    EXPECT_NEAR(shifted.top, caption.top + 5, 1);
    // A border without background leaves the given colour.
    std::uint8_t bare[kTailleDescBouton] = {};
    qx::IMAGEDESC see_through = save("BARE.JPG", 0, bare);
    ASSERT_NE(IMAGE_pChargee(&see_through), nullptr);
    EXPECT_TRUE(near(image_files::colour_at(IMAGE_pChargee(&see_through), 4, 4), magenta));
    // An image named in the description is loaded for the save and
    // released after; a loaded image the description claims is not the
    // button's to release.
    const int images = IMAGE_nImagesListe();
    std::uint8_t pictured[kTailleDescBouton];
    std::memcpy(pictured, bare, sizeof bare);
    auto* picture = reinterpret_cast<IMAGEDESC*>(pictured + descbouton::Image);
    IMAGE_vInit(picture, put("RED.BMP", plain_bmp(60, 30, kRed)).c_str(), -1, -1);
    // Pretends that an image is already loaded. The save has to ignore this value and load from
    // the name; using or releasing it would reach memory that does not exist.
    bytes::put_u32(picture->b, imagedesc::Chargee, 0xDEADBEEF);
    qx::IMAGEDESC red = save("RED.JPG", 0, pictured);
    ASSERT_NE(IMAGE_pChargee(&red), nullptr);
    EXPECT_TRUE(near(image_files::colour_at(IMAGE_pChargee(&red), 30, 4), kRed));
    // The baseline already counts the three files read back earlier. The save loaded RED.BMP for
    // its own use, so a rise of more than 1 would mean that it kept that image.
    EXPECT_EQ(IMAGE_nImagesListe(), images + 1) << "only the file read back stays loaded";
    for (qx::IMAGEDESC* d : {&plain, &moved, &see_through, &red}) IMAGE_vLibere(d);

    // Not a button, no description, no name: nothing written.
    make(genre_champ::Image, "PICTURE", "");
    EXPECT_FALSE(bSauveImageBouton("PICTURE", 0, magenta, given, "C:\\P.JPG"));
    EXPECT_FALSE(bSauveImageBouton("PUSH", 0, magenta, nullptr, "C:\\N.JPG"));
    EXPECT_FALSE(bSauveImageBouton("PUSH", 0, magenta, given, nullptr));
    EXPECT_FALSE(bSauveImageBouton("NOSUCH", 0, magenta, given, "C:\\X.JPG"));
    EXPECT_FALSE(bSauveImageBouton("PUSH", 0, magenta, given, "C:\\NOWHERE\\X.JPG"));
    // Checked again after the refused calls, among them one whose folder does not exist: a save
    // that fails on its way must also leave the button's description as it was.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), own));
    for (const char* name : {"P.JPG", "N.JPG", "X.JPG"})
        EXPECT_FALSE(std::filesystem::exists(host.data_dir() + "/c/" + name)) << name;
}

TEST_F(ImageFields, AGraphicCaptionIsDrawnOnTheSurfaceOverTheImage) {
    // Kept as a string of its own because a hexadecimal escape takes every hex digit that follows.
    // Written inside a literal, the F and B of the next command would be read as part of the
    // character's code.
    const std::string esc(1, '\x1b');
    CHAMPOBJET* f = make(genre_champ::Image, "PIC", put("RED.BMP", plain_bmp(40, 30, kRed)));
    ASSERT_NE(f, nullptr);
    // A caption is stored behind the record, which moves when it grows: the
    // record is found again each time.
    auto surface_at = [&](int x, int y) {
        return win::GetPixel(bytes::get_u32(CHAMP_pGetDescImage(f), s::Dc), x, y);
    };
    // The rectangle runs from (2, 2) to (12, 12), so (6, 6) falls inside it and (20, 20) outside,
    // where the image must still show.
    const std::string square = esc + "TB" + esc + "FB" + esc + "R(2,2,12,12)";
    ASSERT_TRUE(CHAMP_bSetLibelle(f, square.c_str()));
    EXPECT_NE(f->flags & drapeau_champ::ChaineGraphique, 0);
    EXPECT_STREQ(CHAMP_pszTexteDescripteur(f, descimage::Texte), square.c_str());
    ASSERT_NE(bytes::get_u32(CHAMP_pGetDescImage(f), s::Bitmap), 0u) << "the caption is drawn on a surface";
    EXPECT_EQ(surface_at(6, 6), kBlue);
    EXPECT_EQ(surface_at(20, 20), kRed) << "over the image";
    EXPECT_EQ(bytes::get_i32(CHAMP_pGetZoneImage(f)->b, imagedesc::Largeur), 40) << "which stays";

    // Each caption shows alone; a plain one leaves the image; so does a text
    // that does not parse as a graphic string.
    const std::string moved = "\x04" + esc + "TB" + esc + "FB" + esc + "R(20,2,30,12)";
    ASSERT_TRUE(IMAGE_bAffecteChamp(f, moved.c_str(), -1, -1));
    EXPECT_STREQ(CHAMP_pszTexteDescripteur(f, descimage::Texte), moved.c_str() + 1) << "stored after the code 4";
    // The first square was here. Red again means that the surface is rebuilt from the image for
    // each caption and not drawn over the previous one.
    EXPECT_EQ(surface_at(6, 6), kRed);
    EXPECT_EQ(surface_at(25, 6), kBlue);
    // The second text starts like a graphic command but has one argument too many. It is then
    // stored unchanged as a plain caption, with the graphic flag cleared, and the call still
    // succeeds.
    for (const std::string& plain : {std::string("Photo"), esc + "R(1,2,3,4,z)"}) {
        ASSERT_TRUE(CHAMP_bSetLibelle(f, plain.c_str())) << plain;
        EXPECT_EQ(f->flags & drapeau_champ::ChaineGraphique, 0) << plain;
        EXPECT_EQ(surface_at(25, 6), kRed) << plain;
        EXPECT_STREQ(CHAMP_pszTexteDescripteur(f, descimage::Texte), plain.c_str());
    }
    EXPECT_FALSE(CHAMP_bSetLibelleImage(make(3, "EDIT", ""), square.c_str())) << "not an image field";
    EXPECT_FALSE(CHAMP_bSetLibelleImage(nullptr, square.c_str()));
}

// Needs no window: the function works only on the flag word, the index and the count. For example,
// going back and forth from frame 2 of 3, the last frame sets the backward flag and answers 1.
// With a single frame the answer stays 0, but the direction still flips.
TEST(ImageAnimation, TheNextFrameFollowsTheModeTheDirectionAndTheClick) {
    namespace a = animation;
    constexpr std::uint16_t C = a::Cycle, B = a::AllerRetour, Back = a::Arriere, After = a::ApresClic,
                            Clicked = a::Clique;
    const struct {
        std::uint16_t flags;
        int index, count;
        int next;
        std::uint16_t flags_after;
    } cases[] = {
        {C, 0, 3, 1, C},
        {C, 2, 3, 0, C},                                      // after the last, the first again
        {C | After | Clicked, 2, 3, 0, C | After},            // one round per click
        {C | After | Clicked, 0, 3, 1, C | After | Clicked},
        {C, 0, 1, 0, C},                                      // a single frame stays
        {C, 7, 3, 1, C},                                      // out of range counts as frame 0
        {C, -2, 3, 1, C},
        {B, 1, 3, 2, B},
        {B, 2, 3, 1, B | Back},                               // the last frame turns back
        {B | Back, 2, 3, 1, B | Back},
        {B | Back, 0, 3, 1, B},                               // frame 0 turns forwards
        {B | Back | After | Clicked, 1, 3, 0, B | Back | After}, // reaching frame 0 ends the click's run
        {B | Back, 0, 1, 0, B},
        {B, 0, 1, 0, B | Back},
    };
    for (const auto& c : cases) {
        // The function changes the word it is given, so each case works on a copy and the table's
        // value stays available for the message.
        std::uint16_t flags = c.flags;
        EXPECT_EQ(IMAGE_nImageSuivante(&flags, c.index, c.count), c.next) << c.flags << " " << c.index;
        EXPECT_EQ(flags, c.flags_after) << c.flags << " " << c.index;
    }
}

// Three 10x10 cells side by side: red, green, blue.
Bytes three_cells() {
    Bytes file = plain_bmp(30, 10, kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 30; ++x) {
            std::uint8_t* p = file.data() + 54 + y * 92 + x * 3; // rows of 92 bytes
            // Only columns 10 to 29 are rewritten, the first ten staying red. In blue, green, red
            // order this gives green up to column 19 and blue from 20 on.
            p[0] = x < 20 ? 0 : 255, p[1] = x < 20 ? 255 : 0, p[2] = 0;
        }
    return file;
}

class AnimatedImages : public ImageFields {
protected:
    void SetUp() override {
        ImageFields::SetUp();
        // The clock is frozen before any animated field exists, so their timers count from the
        // virtual time and a step of 1 millisecond is exact.
        win::clock::set_virtual(win::filetime_from_unix_ns(1700000000000000000LL));
        win::ShowWindow(w->handle, win::SW_SHOW);
    }
    // The fields, and with them their timers, go while the clock is still virtual; only then does
    // real time return for the next test.
    void TearDown() override {
        ImageFields::TearDown();
        win::clock::set_real();
    }
    // Lets `ms` milliseconds pass and runs what became due.
    void wait(int ms) {
        // Advancing the clock only makes timers due. The frame changes when the messages are
        // dispatched, so the queue is emptied before returning, which also lets pending paints
        // run.
        win::clock::advance(ms);
        win::MSG m{};
        while (win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&m);
    }
    // Reads the pixel the user would see, in the middle of a 10 by 10 cell, so it proves that the
    // control was repainted and not just that its index changed. The window must be visible for
    // this, hence the ShowWindow in the set-up.
    std::uint32_t shown(CHAMPOBJET* f) {
        win::POINT p{5, 5};
        win::ClientToScreen(f->handle, &p);
        return win::backend::screen_pixel(p.x, p.y);
    }
    static std::int16_t cell(CHAMPOBJET* f) { return bytes::get_i16(CHAMP_pGetZoneImage(f)->b, imagedesc::Indice); }
};

TEST_F(AnimatedImages, AnAnimatedImageShowsItsNextCellAtEachDelay) {
    CHAMPOBJET* f = make(genre_champ::Image, "ANIM", put("CELLS.BMP", three_cells()), {10, 10, 10, 10}, 0, 3,
                         imagedesc::Anime | animation::Cycle, 100);
    ASSERT_NE(f, nullptr);
    const IMAGEDESC* image = CHAMP_pGetZoneImage(f);
    ASSERT_NE(bytes::get_u32(image->b, imagedesc::Timer), 0u) << "the timer starts with the control";
    EXPECT_NE(EVT_nPremierIdLibre(EVT_pGetRegistreIds()), bytes::get_u32(image->b, imagedesc::TimerId))
        << "its id is taken";
    win::UpdateWindow(w->handle);
    wait(1);
    EXPECT_EQ(shown(f), 0xFF0000u);
    // One millisecond has already passed, so 98 more make 99 and the first cell holds. One more
    // reaches the delay of 100 and shows the second. Two further delays give the third cell, then
    // the first again.
    const struct {
        int wait;
        std::int16_t cell;
        std::uint32_t rgb;
    } steps[] = {{98, 0, 0xFF0000}, {1, 1, 0x00FF00}, {100, 2, 0x0000FF}, {100, 0, 0xFF0000}};
    for (const auto& s : steps) {
        wait(s.wait);
        EXPECT_EQ(cell(f), s.cell) << s.wait;
        EXPECT_EQ(shown(f), s.rgb) << s.wait;
    }
    // A greyed field keeps its frame.
    f->state |= etat_champ::Grise;
    wait(100);
    EXPECT_EQ(cell(f), 0);
    f->state &= std::uint8_t(~etat_champ::Grise);
    // The delay spent greyed is not caught up: the field goes from cell 0 to cell 1, not to cell
    // 2.
    wait(100);
    EXPECT_EQ(cell(f), 1);
}

TEST_F(AnimatedImages, AnAnimationAfterAClickWaitsForTheClickAndOtherModesDoNotMove) {
    const std::string cells = put("CELLS.BMP", three_cells());
    CHAMPOBJET* click = make(genre_champ::Image, "CLICK", cells, {10, 10, 10, 10}, 0, 3,
                             imagedesc::Anime | animation::Cycle | animation::ApresClic, 50);
    CHAMPOBJET* other = make(genre_champ::Image, "OTHER", cells, {30, 10, 10, 10}, 0, 3, imagedesc::Anime | 2, 50);
    ASSERT_TRUE(click && other);
    wait(200);
    EXPECT_EQ(cell(click), 0);
    EXPECT_EQ(cell(other), 0) << "mode 2 is no animation";
    IMAGEDESC* image = CHAMP_pGetZoneImage(click);
    bytes::put_u16(image->b, imagedesc::Animation,
                   std::uint16_t(bytes::get_u16(image->b, imagedesc::Animation) | animation::Clique));
    // One click allows one round: cells 1 and 2, then back to 0, where the click flag is dropped.
    // The fourth delay therefore changes nothing.
    for (std::int16_t expected : {1, 2, 0, 0}) {
        wait(50);
        EXPECT_EQ(cell(click), expected);
    }
    // A click on a button showing such an image starts its round.
    CHAMPOBJET* button = make(genre_champ::Bouton, "BUTTON", cells, {50, 10, 10, 10}, 0, 3,
                              imagedesc::Anime | animation::Cycle | animation::ApresClic, 50);
    ASSERT_NE(button, nullptr);
    const IMAGEDESC* pressed = CHAMP_pGetZoneImage(button);
    win::SetFocus(button->handle);
    // The coordinates pack x = 2 in the low word and y = 2 in the high one, inside the 10 by 10
    // button. Pressing alone must not start the round; the flag appears only once the mouse button
    // is released over it.
    win::SendMessageA(button->handle, win::WM_LBUTTONDOWN, 0, win::LPARAM(2 | 2 << 16));
    EXPECT_EQ(bytes::get_u16(pressed->b, imagedesc::Animation) & animation::Clique, 0);
    win::SendMessageA(button->handle, win::WM_LBUTTONUP, 0, win::LPARAM(2 | 2 << 16));
    EXPECT_NE(bytes::get_u16(pressed->b, imagedesc::Animation) & animation::Clique, 0);
    // The fields' release stops their timers and gives their ids back.
    const std::uint32_t id = bytes::get_u32(image->b, imagedesc::TimerId);
    EXPECT_NE(EVT_nPremierIdLibre(EVT_pGetRegistreIds()), id);
    FEN_vFermeToutes(table());
    // The id was read before the close because image points into the field's record, which goes
    // with the field. Being the first free id again shows that it was returned to the register.
    EXPECT_EQ(EVT_nPremierIdLibre(EVT_pGetRegistreIds()), id);
}

} // namespace
} // namespace qx::test
