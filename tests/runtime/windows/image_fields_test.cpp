// Image fields at run time: the drawing surface made once by begin-drawing
// and released by end-drawing, showing the field's image (over the window's
// background where the field is transparent); a resize keeping
// what was drawn; the assignment of a new image (a graphic string loads
// nothing, a failed load keeps the old image, the transparent colour stays,
// a four-state button keeps its cells); saving what a field shows; the
// field's release giving back its image and its surface.
#include "kit.h"

#include "../drawing/image_files.h"
#include "support/gdi_canvas.h"

#include "drawing/field_descriptions.h"
#include "drawing/image_fields.h"
#include "drawing/image_saving.h"
#include "drawing/images.h"
#include "fields/button_faces.h"
#include "fields/caption_setters.h"
#include "fields/field_creators.h"
#include "fields/field_factory.h"
#include "fields/field_images.h"
#include "fields/field_parameters.h"
#include "fields/window_field_tables.h"
#include "layer/bytes.h"
#include "layer/handle_table.h"
#include "win/gdi.h"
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

constexpr win::COLORREF kRed = win::RGB(255, 0, 0), kBlue = win::RGB(0, 0, 255);

// A 24-bit BMP of one colour.
Bytes plain_bmp(int width, int height, win::COLORREF colour) {
    Bmp m;
    m.width = width;
    m.height = height;
    m.bits = 24;
    const int row = (width * 3 + 3) / 4 * 4;
    m.data.assign(static_cast<std::size_t>(row * height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = m.data.data() + y * row + x * 3;
            p[0] = win::GetBValue(colour), p[1] = win::GetGValue(colour), p[2] = win::GetRValue(colour);
        }
    return image_files::bmp(m);
}

class ImageFields : public WindowKit {
protected:
    void SetUp() override {
        WindowKit::SetUp();
        w = bound_window("IMAGES");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        FEN_vFermeToutes(table());
        WindowKit::TearDown();
    }
    // A file on drive C: of the instance's data directory.
    std::string put(const std::string& name, const Bytes& file) {
        std::filesystem::create_directories(host.data_dir() + "/c");
        std::ofstream(host.data_dir() + "/c/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return "C:\\" + name;
    }
    // A field of `type` named `name` whose image is loaded from `file`
    // (none when empty).
    CHAMPOBJET* make(std::int16_t type, const char* name, const std::string& file, POSCHAMP at = {10, 10, 40, 30},
                     std::uint16_t button_kind = 0) {
        std::vector<std::uint8_t> d(1024, 0);
        const std::size_t image_at = type == genre_champ::Bouton ? descbouton::Image : descimage::Image;
        auto* image = reinterpret_cast<IMAGEDESC*>(d.data() + image_at);
        IMAGE_vInit(image, file.empty() ? nullptr : file.c_str(), -1, -1);
        if (!file.empty()) {
            EXPECT_TRUE(IMAGE_bCharge(image, -1, win::FALSE, -1)) << file;
        }
        if (type == genre_champ::Bouton) bytes::put_u16(d.data(), descbouton::Genre, button_kind);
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
    EXPECT_EQ(CHAMP_pGetZoneImage(f), reinterpret_cast<IMAGEDESC*>(record + descimage::Image));

    const win::HDC dc = DESSIN_bDebutDessin("PIC");
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(DESSIN_bDebutDessin("PIC"), dc) << "the second begin-drawing answers the same DC";
    EXPECT_EQ(bytes::get_i16(record, s::Largeur), 40);
    EXPECT_EQ(bytes::get_i16(record, s::Hauteur), 30);
    EXPECT_EQ(win::GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(win::GetPixel(dc, 39, 29), kRed);

    // What is drawn shows where the field is painted.
    const win::RECT blue{0, 0, 10, 10};
    const win::HBRUSH brush = win::CreateSolidBrush(kBlue);
    win::FillRect(dc, &blue, brush);
    win::DeleteObject(brush);
    gdi_test::Canvas screen(60, 60);
    EXPECT_TRUE(DESSIN_bCopieSurface(screen.dc, f));
    EXPECT_EQ(win::GetPixel(screen.dc, 5, 5), kBlue);
    EXPECT_EQ(win::GetPixel(screen.dc, 20, 20), kRed);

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
    w->aspect.background = COULEUR_Rgb(kWindow);
    // The left half of the picture is red, its transparent colour (rows of
    // 120 bytes after the 54-byte headers).
    Bytes file = plain_bmp(40, 30, kGreen);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) {
            std::uint8_t* p = file.data() + 54 + y * 120 + x * 3;
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    const std::string name = put("HALF.BMP", file);
    std::vector<std::uint8_t> d(1024, 0);
    auto* image = reinterpret_cast<IMAGEDESC*>(d.data() + descimage::Image);
    IMAGE_vInit(image, name.c_str(), -1, -1);
    IMAGE_vSetCouleurTransparente(image, kRed);
    ASSERT_TRUE(IMAGE_bCharge(image, -1, win::FALSE, -1));
    PARAMCHAMP p{};
    std::strcpy(p.name, "SEE");
    CHAMPOBJET* f = CHAMP_pCree(w, 10, 10, 40, 30, genre_champ::Image, d.data(), nullptr, &p);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->flags & drapeau_champ::Transparent, 0);
    const win::HDC dc = DESSIN_bPrepareBitmap(f);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(win::GetPixel(dc, 5, 5), kWindow) << "the window's background under the transparent half";
    EXPECT_EQ(win::GetPixel(dc, 30, 5), kGreen);
}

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
    EXPECT_TRUE(IMAGE_bRedimensionneSurface(f, 50, 200)) << "no surface: nothing to do";
    const win::HDC dc = DESSIN_bPrepareBitmap(f);
    ASSERT_NE(dc, 0u);
    const win::RECT all{0, 0, 100, 100};
    const win::HBRUSH brush = win::CreateSolidBrush(kRed);
    win::FillRect(dc, &all, brush);
    win::DeleteObject(brush);

    ASSERT_TRUE(IMAGE_bRedimensionneSurface(f, 50, 200));
    const win::HDC after = bytes::get_u32(CHAMP_pGetDescImage(f), s::Dc);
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
    put("BAD.BMP", Bytes{'B', 'M', 1, 2});
    CHAMPOBJET* f = make(genre_champ::Image, "PIC", red);
    ASSERT_NE(f, nullptr);
    IMAGEDESC* image = CHAMP_pGetZoneImage(f);
    IMAGE_vSetCouleurTransparente(image, kBlue);
    const int loaded = IMAGE_nImagesListe();

    // A graphic string goes to the caption and loads nothing.
    IMAGE_bAffecteChamp(f, "\x04[C=1]", -1, -1);
    IMAGE_bAffecteChamp(f, "\x1b[C=1]", -1, -1);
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
    const Case cases[] = {{2, 2, 2, 3}, {4, 2, 2, 3}, {0, 1, 1, 0}, {1, 1, 1, 0}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "B" + std::to_string(n++);
        CHAMPOBJET* f = make(genre_champ::Bouton, name.c_str(), strip, {10, 10, 40, 40}, c.button_kind);
        ASSERT_NE(f, nullptr);
        IMAGEDESC* image = CHAMP_pGetZoneImage(f);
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
        if (type != genre_champ::Bouton) {
            ASSERT_NE(DESSIN_bPrepareBitmap(f), 0u);
        }
    }
    EXPECT_GT(IMAGE_nImagesListe(), before);
    FEN_vFermeToutes(table());
    EXPECT_EQ(IMAGE_nImagesListe(), before);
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
        EXPECT_EQ(bytes::get_u32(CHAMP_pGetDescImage(f), s::Bitmap), 0u) << "the surface made for the save is gone";
        std::ifstream in(host.data_dir() + "/c/" + name + ".OUT", std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(file.size(), 60u) << name;
        EXPECT_EQ(bytes::get_u32(file.data(), 10), c.offset) << name;
        EXPECT_EQ(bytes::get_u16(file.data(), 14 + 14), c.bits) << name;
        EXPECT_EQ(file[c.offset], c.first) << name;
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
    win::RECT box{w, h, -1, -1};
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) {
            const std::uint32_t c = image_files::colour_at(image, x, y);
            if ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF) > 3 * 80) continue;
            box.left = std::min<int>(box.left, x), box.top = std::min<int>(box.top, y);
            box.right = std::max<int>(box.right, x), box.bottom = std::max<int>(box.bottom, y);
        }
    return box;
}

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
    const std::vector<std::uint8_t> before(own, own + kTailleDescBouton);
    // The default description: a raised border on the button face, the
    // caption centred inside insets of the border's thickness.
    std::uint8_t given[kTailleDescBouton];
    CHAMP_vInitDescBouton(given);
    // Slots of blocks the button does not own are not followed.
    bytes::put_u32(given, descbouton::Texte, 0xDEADBEEF);
    bytes::put_u32(given, descbouton::Police, 0xDEADBEEF);
    const win::COLORREF magenta = win::RGB(255, 0, 255);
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
    EXPECT_GT(caption.left, 15);
    EXPECT_LT(caption.right, 45);
    // Moved by the offset.
    qx::IMAGEDESC moved = save("MOVED.JPG", 5, given);
    ASSERT_NE(IMAGE_pChargee(&moved), nullptr);
    const win::RECT shifted = dark_box(IMAGE_pChargee(&moved));
    EXPECT_NEAR(shifted.left, caption.left + 5, 1);
    EXPECT_NEAR(shifted.top, caption.top + 5, 1);
    // A border without background leaves the given colour.
    std::uint8_t bare[kTailleDescBouton] = {};
    qx::IMAGEDESC see_through = save("BARE.JPG", 0, bare);
    ASSERT_NE(IMAGE_pChargee(&see_through), nullptr);
    EXPECT_TRUE(near(image_files::colour_at(IMAGE_pChargee(&see_through), 4, 4), magenta));
    for (qx::IMAGEDESC* d : {&plain, &moved, &see_through}) IMAGE_vLibere(d);

    // Not a button, no description, no name: nothing written.
    make(genre_champ::Image, "PICTURE", "");
    EXPECT_FALSE(bSauveImageBouton("PICTURE", 0, magenta, given, "C:\\P.JPG"));
    EXPECT_FALSE(bSauveImageBouton("PUSH", 0, magenta, nullptr, "C:\\N.JPG"));
    EXPECT_FALSE(bSauveImageBouton("PUSH", 0, magenta, given, nullptr));
    EXPECT_FALSE(bSauveImageBouton("NOSUCH", 0, magenta, given, "C:\\X.JPG"));
    EXPECT_FALSE(bSauveImageBouton("PUSH", 0, magenta, given, "C:\\NOWHERE\\X.JPG"));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), own));
    for (const char* name : {"P.JPG", "N.JPG", "X.JPG"})
        EXPECT_FALSE(std::filesystem::exists(host.data_dir() + "/c/" + name)) << name;
}

} // namespace
} // namespace qx::test
