// Image descriptors: kind detection, loading into shared records with their
// bitmap and palette, the list of loaded images, reload and release, and the
// exported entries.
#include "support/host.h"

#include "drawing/images.h"
#include "drawing/loaded_image.h"
#include "foundation/archive_members.h"
#include "foundation/instance.h"
#include "image_files.h"
#include "layer/arena.h"
#include "win/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace image_files;
namespace d = qx::imagedesc;
namespace c = qx::imagechargee;

// A placeable metafile of one empty record: the 22-byte header, then the
// 18-byte metafile header and the end record.
Bytes wmf() {
    Bytes b;
    // These fields add up to 22 bytes: the key, a handle, the box (0, 0)-(100, 50), 96 units to
    // the inch, a reserved double word and the checksum word.
    u32(b, 0x9AC6CDD7), u16(b, 0), u16(b, 0), u16(b, 0), u16(b, 100), u16(b, 50), u16(b, 96), u32(b, 0), u16(b, 0);
    // Sizes here are in 16-bit words: 9 for this 18-byte header, 12 for the 24 bytes of header and
    // end record together, 3 for the longest record.
    u16(b, 1), u16(b, 9), u16(b, 0x300), u32(b, 12), u16(b, 0), u32(b, 3), u16(b, 0);
    u32(b, 3), u16(b, 0);
    return b;
}

Bytes pcx() {
    // A header of 128 bytes without any picture data is enough, as only the kind is asked for.
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8;
    return b;
}

Bytes icw() {
    Bmp m;
    m.data = pattern(8);
    Bytes mask = bmp(m), picture = bmp(m);
    // One letter, then two complete bitmap files one after the other, the mask before the picture.
    Bytes b{'I'};
    b.insert(b.end(), mask.begin(), mask.end());
    b.insert(b.end(), picture.begin(), picture.end());
    return b;
}

Bytes os2() {
    Bmp m;
    m.data = pattern(8);
    Bytes b;
    // The array header takes 2 + 4 + 4 + 2 + 2 = 14 bytes and is followed by a complete bitmap
    // file with its own header.
    u16(b, 0x4142), u32(b, 40), u32(b, 0), u16(b, 0), u16(b, 0);
    Bytes file = bmp(m);
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

Bytes small_bmp(std::uint16_t bits = 8) {
    Bmp m;
    m.bits = bits;
    m.data = pattern(bits == 24 ? 16 * 2 : 8);
    return bmp(m);
}

// Two descriptors let a test hold two loaded records at once, and TearDown releases both even
// after a failed assertion. Offsets from d:: apply to the descriptor and those from c:: to the
// loaded record; both have a Nom and a Fenetre, so the prefix decides which one is read.
class Images : public ReaderTest {
protected:
    qx::IMAGEDESC image{};
    qx::IMAGEDESC other{};
    void TearDown() override {
        qx::IMAGE_vLibere(&image);
        qx::IMAGE_vLibere(&other);
        ReaderTest::TearDown();
    }
    std::uint32_t record_word(const qx::IMAGEDESC& i, std::size_t at) {
        // The image must be loaded: without a record the pointer is null and this would read
        // through it.
        return bytes::get_u32(qx::IMAGE_pChargee(&i), at);
    }
};

TEST_F(Images, KindsOfMemoryBlocks) {
    Bytes too_long = small_bmp();
    // Offset 2 is the file size field; one byte more than the block holds is enough for the kind
    // to be refused.
    bytes::put_u32(too_long.data(), 2, std::uint32_t(too_long.size() + 1));
    Bytes far_bits = small_bmp();
    // Offset 10 is where the file header says its bits start.
    bytes::put_u32(far_bits.data(), 10, 0x800);
    Bytes ico1 = ico(1, {Entry{}}, 1, pattern(128));
    struct Case {
        const char* name;
        Bytes bytes;
        int kind;
    } cases[] = {
        {"bitmap file", small_bmp(), d::GenreBmp},
        {"size field above the size: not a bitmap file", too_long, -1},
        {"bits at 0x800 or beyond", far_bits, -1},
        {"ICW", icw(), d::GenreIcw},
        {"OS/2 array", os2(), d::GenreOs2},
        {"PCX", pcx(), d::GenrePcx},
        {"icon", ico1, d::GenreIcone},
        {"metafile", wmf(), d::GenreMetafichier},
        {"unknown bytes", Bytes(64, 0x55), -1},
    };
    for (const Case& k : cases) {
        Block b(k.bytes);
        // The last argument tells the two sources apart throughout these tests: a byte count goes
        // with a memory block, -1 with a file name.
        EXPECT_EQ(qx::IMAGE_nTypeImage(b.data(), -1, b.size()), k.kind) << k.name;
    }
    // A null pointer or a size of 0 means "no image" and has a kind of its own, unlike -1, which
    // means something was given but not recognised.
    EXPECT_EQ(qx::IMAGE_nTypeImage(nullptr, -1, 10), d::GenreAucune);
    Block b(small_bmp());
    EXPECT_EQ(qx::IMAGE_nTypeImage(b.data(), -1, 0), d::GenreAucune);
}

TEST_F(Images, KindsOfNamesAndTheNameIsUpperCased) {
    put("PIC.BMP", small_bmp());
    put("EMPTY.BMP", {});
    // A writable array, not a literal, because the call changes the name in place to upper case.
    char name[] = "c:\\pic.bmp";
    EXPECT_EQ(qx::IMAGE_nTypeImage(name, -1, -1), d::GenreBmp);
    EXPECT_STREQ(name, "C:\\PIC.BMP");
    char empty_name[] = "";
    EXPECT_EQ(qx::IMAGE_nTypeImage(empty_name, -1, -1), d::GenreAucune);
    EXPECT_EQ(qx::IMAGE_nTypeImage(nullptr, -1, -1), d::GenreAucune);
    char missing[] = "C:\\NONE.BMP";
    EXPECT_EQ(qx::IMAGE_nTypeImage(missing, -1, -1), -1);
    // An existing file without content answers -1 like a missing one; GenreAucune is kept for an
    // empty or null name.
    char empty_file[] = "C:\\EMPTY.BMP";
    EXPECT_EQ(qx::IMAGE_nTypeImage(empty_file, -1, -1), -1);
}

TEST_F(Images, MetafileHeaderRules) {
    Bytes w = wmf();
    // The answer is the offset of the metafile header proper, here just behind the 22-byte
    // placeable header.
    EXPECT_EQ(qx::WMF_nTrouveEntete(w.data(), int(w.size()), std::int32_t(w.size())), 22);
    // A size that would not fit the file, and one that leaves more than 100
    // bytes unexplained.
    EXPECT_EQ(qx::WMF_nTrouveEntete(w.data(), int(w.size()), 20), -1);
    // Header and records explain 22 + 24 = 46 bytes, so 154 of the 200 are left over, above the
    // 100 allowed.
    EXPECT_EQ(qx::WMF_nTrouveEntete(w.data(), int(w.size()), 200), -1);
    Bytes huge = w;
    // The size field is at offset 6 of the header behind the first 22 bytes. 0x80000001 words are
    // 0x100000002 bytes, which would shrink to 2 in 32 bits and seem to fit the file.
    bytes::put_u32(huge.data(), 22 + 6, 0x80000001u); // twice that wraps in 32 bits
    EXPECT_EQ(qx::WMF_nTrouveEntete(huge.data(), int(huge.size()), std::int32_t(huge.size())), -1);
}

TEST_F(Images, InitKeepsNameKindAndDefaults) {
    put("PIC.BMP", small_bmp());
    // The fill stands for a descriptor with old content: the fields checked below must be written
    // by IMAGE_vInit, not merely be zero beforehand.
    std::memset(image.b, 0x77, sizeof image.b);
    qx::IMAGE_vInit(&image, "c:\\pic.bmp", -1, -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.b + d::Nom), "C:\\PIC.BMP");
    EXPECT_EQ(qx::IMAGE_nGenre(&image), d::GenreBmp);
    for (std::size_t at : {d::Un5, d::Lignes, d::Colonnes, d::Un11})
        EXPECT_EQ(bytes::get_u16(image.b, at), 1) << at;
    EXPECT_EQ(bytes::get_u16(image.b, d::Mode), 0);
    EXPECT_EQ(bytes::get_u32(image.b, d::Fenetre), 0u) << "0x77777777 is no window";
    // All bits set means that no colour is transparent; 0 could not serve, since it is black.
    EXPECT_EQ(bytes::get_u32(image.b, d::Transparente), 0xFFFFFFFFu);
    // Init only describes the image; the record appears with the load.
    EXPECT_EQ(bytes::get_u32(image.b, d::Chargee), 0u);
}

TEST_F(Images, LoadedFilesGetABitmapAndJoinTheList) {
    const std::string name = put("PIC.BMP", small_bmp(8));
    put("TRUE.BMP", small_bmp(24));
    // The counts further down rest on this start from an empty list.
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);
    qx::IMAGE_vInit(&image, name.c_str(), -1, -1);
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1));
    const std::uint8_t* r = qx::IMAGE_pChargee(&image);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(bytes::get_i16(r, c::Compte), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + c::Nom), "C:\\PIC.BMP");
    EXPECT_NE(record_word(image, c::Bitmap), 0u);
    // The record marks a missing palette with 0xFFFFFFFF, not with 0, so the comparison is with
    // that value.
    EXPECT_NE(record_word(image, c::Palette), 0xFFFFFFFFu) << "an 8-bit image has its palette";
    EXPECT_EQ(bytes::get_i32(image.b, d::Largeur), 4);
    EXPECT_EQ(bytes::get_i32(image.b, d::Hauteur), 2);
    // The low byte of the options keeps the load flags. TRUE as the third argument of
    // IMAGE_bCharge leaves Descripteur alone; FALSE, used for the second descriptor below, adds
    // Reduction.
    EXPECT_EQ(bytes::get_u16(image.b, d::Options) & 0xFF, qx::charge::Descripteur);
    EXPECT_EQ(bytes::get_i16(image.b, d::LargeurCellule), 4);

    // The same file in a second descriptor: a record of its own.
    qx::IMAGE_vInit(&other, "C:\\PIC.BMP", -1, -1);
    ASSERT_TRUE(qx::IMAGE_bCharge(&other, -1, win::FALSE, -1));
    EXPECT_NE(qx::IMAGE_pChargee(&other), r);
    EXPECT_EQ(bytes::get_u16(other.b, d::Options) & 0xFF, qx::charge::Descripteur | qx::charge::Reduction);
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 2);

    // Both records came from the same file, so this release must take away the first one only and
    // leave the other's bitmap usable.
    qx::IMAGE_vLibere(&image);
    EXPECT_EQ(qx::IMAGE_pChargee(&image), nullptr);
    EXPECT_EQ(image.b[d::Nom], 0) << "the name is emptied";
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 1);
    ASSERT_NE(qx::IMAGE_pChargee(&other), nullptr);
    {
        // GetObjectA fills the structure and returns its size only for a live handle, so the
        // return value itself proves that the bitmap still exists.
        win::BITMAP bm{};
        EXPECT_EQ(win::GetObjectA(record_word(other, c::Bitmap), sizeof bm, &bm), int(sizeof bm))
            << "the other descriptor's bitmap is still alive";
        EXPECT_EQ(bm.bmWidth, 4);
    }
    qx::IMAGE_vLibere(&other);
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);

    qx::IMAGE_vInit(&image, "C:\\TRUE.BMP", -1, -1);
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1));
    EXPECT_EQ(record_word(image, c::Palette), 0xFFFFFFFFu) << "no palette at 24 bits";
}

TEST_F(Images, MemoryImagesStayOutOfTheList) {
    Block b(small_bmp());
    qx::IMAGE_vInit(&image, b.data(), -1, b.size());
    // For a memory image the name field holds the arena slot of the block instead of text, so it
    // must not be read as a string.
    EXPECT_EQ(bytes::get_u32(image.b, d::Nom), win::arena::slot_of(b.data()));
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, b.size()));
    std::uint8_t* r = qx::IMAGE_pChargee(&image);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);
    // A record outside the list is linked to itself both ways instead of holding null links.
    EXPECT_EQ(bytes::get_u32(r, c::Suivant), win::arena::slot_of(r));
    EXPECT_EQ(bytes::get_u32(r, c::Precedent), win::arena::slot_of(r));
    qx::IMAGE_vLibere(&image);
    EXPECT_EQ(qx::IMAGE_pChargee(&image), nullptr);
}

TEST_F(Images, NoImageAndUnreadableImages) {
    qx::IMAGE_vInit(&image, "", -1, -1);
    EXPECT_EQ(qx::IMAGE_nGenre(&image), d::GenreAucune);
    // Loading succeeds here although there is no record, so a TRUE result alone does not mean that
    // IMAGE_pChargee gives a pointer.
    EXPECT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1)) << "kind 4 holds nothing";
    EXPECT_EQ(qx::IMAGE_pChargee(&image), nullptr);

    qx::IMAGE_vInit(&image, "C:\\NONE.BMP", -1, -1);
    EXPECT_EQ(qx::IMAGE_nGenre(&image), -1);
    EXPECT_FALSE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1));

    // A bitmap file whose bits are cut short of its header: the reader
    // fails and so does the load, silently with load flag 2.
    Bytes broken = small_bmp();
    // 20 bytes are the file header and the first 6 bytes of the next one. The size field is set to
    // 20 as well, otherwise the kind would already be refused and the reader not be reached.
    broken.resize(20);
    bytes::put_u32(broken.data(), 2, 20);
    const std::string name = put("CUT.BMP", broken);
    qx::IMAGE_vInit(&image, name.c_str(), -1, -1);
    ASSERT_EQ(qx::IMAGE_nGenre(&image), d::GenreBmp);
    // Emptied first, so that a message found afterwards could only come from this load.
    win::msgbox::clear_journal();
    EXPECT_FALSE(qx::IMAGE_bCreeImage(&image, -1, qx::charge::SansMessage, -1));
    EXPECT_TRUE(win::msgbox::journal().empty());
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);
}

TEST_F(Images, ReloadKeepsTheOldImageWhenTheNewOneIsUnreadable) {
    const std::string first = put("A.BMP", small_bmp(8));
    put("B.BMP", small_bmp(24));
    qx::IMAGE_vInit(&image, first.c_str(), -1, -1);
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1));
    // Kept to show that a refused reload leaves the very same record in place, not an equal one
    // loaded again.
    const std::uint8_t* before = qx::IMAGE_pChargee(&image);
    // The missing file is refused while the old image is still held. A file whose kind is
    // recognised gets further: with CUT.BMP below, the old image is gone when the reader fails,
    // and the descriptor ends up with neither name nor record.
    EXPECT_FALSE(qx::IMAGE_bRecharge(0, &image, "C:\\NONE.BMP", -1, -1));
    EXPECT_EQ(qx::IMAGE_pChargee(&image), before);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.b + d::Nom), "C:\\A.BMP");

    ASSERT_TRUE(qx::IMAGE_bRecharge(0, &image, "C:\\B.BMP", -1, -1));
    EXPECT_STREQ(reinterpret_cast<const char*>(image.b + d::Nom), "C:\\B.BMP");
    EXPECT_EQ(bytes::get_u16(qx::IMAGE_pChargee(&image), c::Entete + qx::bih::Bits), 24);
    EXPECT_EQ(record_word(image, c::Fenetre), 0xFFFFFFFFu);
    // Still one: the record of A.BMP left the list when that of B.BMP joined it.
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 1);

    // A file that is detected but cannot be read: the name is emptied.
    Bytes broken = small_bmp();
    broken.resize(20);
    bytes::put_u32(broken.data(), 2, 20);
    put("CUT.BMP", broken);
    win::msgbox::clear_journal();
    EXPECT_FALSE(qx::IMAGE_bRecharge(0, &image, "C:\\CUT.BMP", -1, -1));
    EXPECT_EQ(image.b[d::Nom], 0);
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);
}

TEST_F(Images, TransparencyDisabledLookAndWindowsShowingAnImage) {
    const std::string name = put("PIC.BMP", small_bmp());
    qx::IMAGE_vInit(&image, name.c_str(), -1, -1);
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1));
    EXPECT_FALSE(qx::IMAGE_bFondVisible(&image));
    qx::IMAGE_vSetCouleurTransparente(&image, 0x00FF00FF);
    EXPECT_TRUE(bytes::get_u16(image.b, d::Options) & d::OptionTransparente);
    EXPECT_TRUE(qx::IMAGE_bFondVisible(&image));
    EXPECT_FALSE(qx::IMAGE_bAMasque(&image)) << "no mask built yet";
    // Passing the "no colour" value is how transparency is switched off again; it clears the
    // option bit too.
    qx::IMAGE_vSetCouleurTransparente(&image, 0xFFFFFFFF);
    EXPECT_FALSE(bytes::get_u16(image.b, d::Options) & d::OptionTransparente);

    // The result is the state before the call: FALSE the first time because the option was off,
    // then TRUE because the first call had switched it on.
    EXPECT_FALSE(qx::IMAGE_bSetOption100(&image, win::TRUE));
    EXPECT_TRUE(qx::IMAGE_bSetOption100(&image, win::FALSE));
    EXPECT_FALSE(bytes::get_u16(image.b, d::Options) & d::OptionGrisee);

    // The record remembers a single window. Noting 7 twice keeps 7, but a different window turns
    // the field into 0xFFFFFFFF, which no longer names one window.
    qx::IMAGE_vNoteFenetreImage(&image, 7);
    EXPECT_EQ(record_word(image, c::Fenetre), 7u);
    qx::IMAGE_vNoteFenetreImage(&image, 7);
    EXPECT_EQ(record_word(image, c::Fenetre), 7u);
    qx::IMAGE_vNoteFenetreImage(&image, 8);
    EXPECT_EQ(record_word(image, c::Fenetre), 0xFFFFFFFFu);
}

TEST_F(Images, IconsCarryAMask) {
    Block b(ico(1, {Entry{}}, 1, pattern(128)));
    qx::IMAGE_vInit(&image, b.data(), -1, b.size());
    ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, b.size()));
    // The mask is there straight after the load and no transparent colour was set, unlike a
    // bitmap, which needs one before its background shows.
    EXPECT_TRUE(qx::IMAGE_bAMasque(&image));
    EXPECT_TRUE(qx::IMAGE_bFondVisible(&image));
}

TEST_F(Images, CellSizesFollowRowsColumnsAndInset) {
    struct Case {
        std::uint16_t rows, columns;
        std::uint8_t inset;
        std::int16_t w, h;
    } cases[] = {{1, 1, 0, 4, 2}, {0, 0, 0, 4, 2}, {2, 2, 0, 2, 1}, {1, 2, 1, 0, 0}};
    const std::string name = put("PIC.BMP", small_bmp());
    for (const Case& k : cases) {
        qx::IMAGE_vInit(&image, name.c_str(), -1, -1);
        // The three fields go in between init and load: IMAGE_vInit would reset rows and columns
        // to 1, and the load works out the cell size from them. For the 4 x 2 picture, 2 rows and
        // 2 columns give cells of 2 x 1, and 0 counts as 1. With 2 columns and an inset of 1 on
        // both sides, the width is 4 / 2 - 2 = 0 and the height 2 - 2 = 0.
        bytes::put_u16(image.b, d::Lignes, k.rows);
        bytes::put_u16(image.b, d::Colonnes, k.columns);
        image.b[d::Encart] = k.inset;
        ASSERT_TRUE(qx::IMAGE_bCharge(&image, -1, win::TRUE, -1));
        EXPECT_EQ(bytes::get_i16(image.b, d::LargeurCellule), k.w) << k.rows << "x" << k.columns;
        EXPECT_EQ(bytes::get_i16(image.b, d::HauteurCellule), k.h) << k.rows << "x" << k.columns;
        qx::IMAGE_vLibere(&image);
    }
}

TEST_F(Images, ExportedEntries) {
    using Type = std::int32_t (*)(std::uint32_t, void*, std::int32_t, std::int32_t);
    using Load = win::BOOL (*)(std::uint32_t, const char*, qx::IMAGEDESC*, std::uint16_t);
    using End = win::BOOL (*)(std::uint32_t, qx::IMAGEDESC*);
    const std::string name = put("PIC.BMP", small_bmp());
    char text[] = "C:\\pic.bmp";
    EXPECT_EQ(host.entry<Type>("EXE_nTypeImage")(123, text, -1, -1), d::GenreBmp);
    // The export prepares the descriptor itself, so no IMAGE_vInit comes before it.
    ASSERT_TRUE(host.entry<Load>("bEXE_ChargeImage")(0, name.c_str(), &image, 0));
    EXPECT_NE(qx::IMAGE_pChargee(&image), nullptr);
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 1);
    EXPECT_TRUE(host.entry<End>("bEXE_FinImage")(0, &image));
    EXPECT_EQ(qx::IMAGE_nImagesListe(), 0);
    // Load flag 2 keeps this expected failure from showing a message.
    EXPECT_FALSE(host.entry<Load>("bEXE_ChargeImage")(0, "C:\\NONE.BMP", &image, 2));

    // With a registered library holding an icon of the same name, the
    // runtime's own loads find the member first; a name the application
    // gives through the exports is read from the disk first.
    qx::BIBCONTEXTE* context = qx::EXE_pGetBibContexte();
    int library = -1;
    ASSERT_TRUE(qx::BIB_bCreeMeta(context, "C:\\IMG.LIB", &library, 0));
    std::uint16_t member = 0;
    // The member is an icon despite its .BMP name, so the kind answered tells whether the library
    // or the disk was read.
    Bytes icon = ico(1, {Entry{}}, 1, pattern(128));
    ASSERT_TRUE(qx::BIB_bCreeFichier(context, "|PIC.BMP", &member, library));
    // The length is passed in 16 bits, so the icon has to stay below 65536 bytes.
    ASSERT_TRUE(qx::BIB_bEcrit(context, member, icon.data(), std::uint16_t(icon.size())));
    ASSERT_TRUE(qx::BIB_bFerme(context, member));
    // The library is closed once it is written and then loaded again, which is what registers it
    // for the searches below.
    ASSERT_TRUE(qx::BIB_bFermeBibli(context, library));
    ASSERT_EQ(qx::BIB_nChargeBibli(context, "C:\\IMG.LIB", &library, 0, win::FALSE), 0);
    char again[] = "C:\\PIC.BMP";
    EXPECT_EQ(qx::IMAGE_nTypeImage(again, -1, -1), d::GenreIcone);
    EXPECT_EQ(host.entry<Type>("EXE_nTypeImage")(0, again, -1, -1), d::GenreBmp);
    ASSERT_TRUE(host.entry<Load>("bEXE_ChargeImage")(0, name.c_str(), &image, 0));
    EXPECT_EQ(qx::IMAGE_nGenre(&image), d::GenreBmp);
    // The export reads the disk first only for the length of its own call; the runtime's later
    // loads must find the library first again.
    EXPECT_EQ(context->bibli_d_abord, 1u) << "the search is restored";
    EXPECT_TRUE(host.entry<End>("bEXE_FinImage")(0, &image));
    // With the disk file gone, the same export has to fall back on the library and finds the icon.
    std::filesystem::remove(host.data_dir() + "/c/PIC.BMP");
    EXPECT_EQ(host.entry<Type>("EXE_nTypeImage")(0, again, -1, -1), d::GenreIcone) << "found after the disk";
    // Closed here because the test loaded it itself; the fixture's TearDown releases only the two
    // descriptors before handing over to its base.
    qx::BIB_bFermeBibli(context, library);
}

} // namespace
