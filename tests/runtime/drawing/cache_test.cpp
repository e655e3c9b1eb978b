// The pen, brush and font caches: one object per description, growth that
// keeps every entry found and sorted, the full cache, release and the
// re-creation of fonts the system dropped.
#include "drawing_kit.h"

#include <cstring>
#include <set>
#include <vector>

using namespace drawing_test;

namespace {

// Keys of a cache are in strictly increasing byte order.
void expect_sorted(const qx::CACHEGDI* c) {
    // Neighbours are compared over key_size bytes while the step is entry_size, so what an entry
    // holds after its key plays no part. The comparison is strict, so a key stored twice fails as
    // well.
    for (int i = 1; i < c->count; ++i)
        EXPECT_LT(std::memcmp(c->entries + (i - 1) * c->entry_size,
                              c->entries + i * c->entry_size, std::size_t(c->key_size)),
                  0)
            << "entry " << i;
}

// A stored font description: the 60-byte LOGFONT layout.
std::vector<std::uint8_t> font_description(int height, const char* face, std::uint8_t tail) {
    std::vector<std::uint8_t> d(60, 0);
    bytes::put_u32(d.data(), 0, static_cast<std::uint32_t>(height));
    bytes::put_u32(d.data(), 16, 400);
    std::strcpy(reinterpret_cast<char*>(d.data() + 28), face);
    // Fills what follows the terminating zero of the face, up to byte 59. For "MS Sans Serif" the
    // zero is at 28 + 13 = 41 and the fill starts at 42. The face may have at most 31 characters,
    // or strcpy would run past the buffer.
    for (std::size_t i = 28 + std::strlen(face) + 1; i < 60; ++i)
        d[i] = tail;
    return d;
}

using Caches = Drawing;

TEST_F(Caches, EqualFontDescriptionsGiveOneFontWhateverFollowsTheFace) {
    const auto a = font_description(13, "MS Sans Serif", 0);
    // This differs from a solely in the bytes after the face's terminator. The key must ignore
    // them, otherwise leftovers in a caller's buffer would create a second font for the same
    // description.
    const auto b = font_description(13, "MS Sans Serif", 0xAB);
    const win::HFONT fa = qx::GDI_hGetPolice(a.data());
    ASSERT_NE(fa, 0u);
    EXPECT_EQ(win::GetObjectType(fa), win::OBJ_FONT);
    EXPECT_EQ(qx::GDI_hGetPolice(b.data()), fa);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Polices)->count, 1);

    const auto other = font_description(14, "MS Sans Serif", 0);
    EXPECT_NE(qx::GDI_hGetPolice(other.data()), fa);
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Polices)->count, 2);
    // No description is no error: the answer is the stock system font, which callers must not
    // delete.
    EXPECT_EQ(qx::GDI_hGetPolice(nullptr), win::GetStockObject(win::SYSTEM_FONT));
}

TEST_F(Caches, TheEleventhPenGrowsTheCacheAndEveryPenIsFoundAgain) {
    // The cache record stays in place while its contents change, so the fields have to be read
    // through c again after each insertion; growth may move the entries.
    const qx::CACHEGDI* c = qx::GDI_pCache(qx::cache::Crayons);
    EXPECT_EQ(c->capacity, 0);
    EXPECT_EQ(c->entries, nullptr);
    // Asked in an order that inserts at the front, the back and the middle.
    const win::COLORREF colours[11] = {50, 10, 90, 30, 70, 0, 100, 20, 80, 40, 60};
    win::HPEN pens[11];
    for (int i = 0; i < 11; ++i) {
        pens[i] = qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, colours[i]);
        ASSERT_NE(pens[i], 0u);
        // Capacity goes up in steps of ten: pens 1 to 10 fit the first allocation and pen 11 takes
        // it to 20.
        EXPECT_EQ(c->capacity, i < 10 ? 10 : 20) << "after pen " << i + 1;
    }
    EXPECT_EQ(c->count, 11);
    expect_sorted(c);
    // Asking again must return the very handles given before the entries were shifted and moved by
    // growth, and must not add anything.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, colours[i]), pens[i]) << i;
    EXPECT_EQ(c->count, 11);
    EXPECT_EQ(std::set<win::HPEN>(pens, pens + 11).size(), 11u);

    // The key is the whole description: style and width tell pens apart.
    EXPECT_NE(qx::GDI_hGetCrayon(int(win::PS_DOT), 1, colours[0]), pens[0]);
    EXPECT_NE(qx::GDI_hGetCrayon(int(win::PS_SOLID), 2, colours[0]), pens[0]);
    win::LOGPEN lp{};
    // Reading the description back from the system shows that the handle still belongs to its own
    // key, not merely that the handles are distinct.
    ASSERT_EQ(win::GetObjectA(pens[2], sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnColor, 90u);
}

TEST_F(Caches, BrushesAreKeyedByStyleColourAndHatch) {
    const win::HBRUSH red = qx::GDI_hGetBrosseUnie(gdi_test::kRed);
    EXPECT_EQ(qx::GDI_hGetBrosseUnie(gdi_test::kRed), red);
    // The solid-brush shortcut and the general call must build the same key, so both end at one
    // entry.
    EXPECT_EQ(qx::GDI_hGetBrosse(int(win::BS_SOLID), gdi_test::kRed, 0), red);
    const win::HBRUSH hatched = qx::GDI_hGetBrosse(int(win::BS_HATCHED), gdi_test::kRed, 4);
    EXPECT_NE(hatched, red);
    EXPECT_NE(qx::GDI_hGetBrosse(int(win::BS_HATCHED), gdi_test::kRed, 2), hatched);
    win::LOGBRUSH lb{};
    ASSERT_GT(win::GetObjectA(hatched, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, win::BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, 4u);
    // The entries are the solid brush and the two hatched ones with hatches 4 and 2; the repeated
    // requests added none.
    EXPECT_EQ(qx::GDI_pCache(qx::cache::Brosses)->count, 3);
}

TEST_F(Caches, AFullCacheAnswersZeroAndNeverGrowsPastItsBlockLimit) {
    const qx::CACHEGDI* c = qx::GDI_pCache(qx::cache::Crayons);
    const int max = qx::GDI_nCapaciteMax(c->entry_size);
    // The limits are multiples of ten, in line with the growth step. With 3270 pens in at most
    // 65535 bytes, an entry can take no more than 20 bytes.
    EXPECT_EQ(max, 3270);
    EXPECT_EQ(qx::GDI_nCapaciteMax(qx::GDI_pCache(qx::cache::Brosses)->entry_size), 4090);
    EXPECT_EQ(qx::GDI_nCapaciteMax(qx::GDI_pCache(qx::cache::Polices)->entry_size), 1020);
    for (int i = 0; i < max; ++i)
        ASSERT_NE(qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, win::COLORREF(i)), 0u) << i;
    EXPECT_EQ(c->count, max);
    EXPECT_EQ(c->capacity, max);
    EXPECT_LE(c->capacity * c->entry_size, 65535);
    // One more colour is a new key with no room left. The answer is 0 and nothing is evicted, so
    // callers have to cope with a null pen.
    EXPECT_EQ(qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, win::COLORREF(max)), 0u);
    EXPECT_EQ(c->count, max);
    // Those already in are still answered.
    EXPECT_NE(qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, 1234), 0u);
    expect_sorted(c);
}

TEST_F(Caches, ReleaseDeletesTheCachedObjectsButNotTheStockFont) {
    const win::HPEN pen = qx::GDI_hGetCrayon(int(win::PS_SOLID), 1, gdi_test::kBlue);
    const win::HBRUSH brush = qx::GDI_hGetBrosseUnie(gdi_test::kBlue);
    const auto d = font_description(20, "Arial", 0);
    const win::HFONT font = qx::GDI_hGetPolice(d.data());
    qx::GDI_vLibereCaches();
    // GetObjectType answers 0 for a handle that is no longer valid, which is how the deletion is
    // observed.
    EXPECT_EQ(win::GetObjectType(pen), 0u);
    EXPECT_EQ(win::GetObjectType(brush), 0u);
    EXPECT_EQ(win::GetObjectType(font), 0u);
    EXPECT_EQ(win::GetObjectType(win::GetStockObject(win::SYSTEM_FONT)), win::OBJ_FONT);
    // The three cache numbers are walked directly. Count, capacity and pointer must all be reset,
    // since the second release below would otherwise work on freed entries.
    for (std::int16_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(qx::GDI_pCache(k)->count, 0);
        EXPECT_EQ(qx::GDI_pCache(k)->capacity, 0);
        EXPECT_EQ(qx::GDI_pCache(k)->entries, nullptr);
    }
    // A second release (an end whose start never ran) does nothing.
    qx::GDI_vLibereCaches();
}

TEST_F(Caches, RecreatedFontsKeepTheirKeysAndTheCacheSorted) {
    std::vector<std::vector<std::uint8_t>> ds;
    std::vector<win::HFONT> fonts;
    for (int h : {30, 12, 20, 8, 16}) {
        ds.push_back(font_description(h, "MS Sans Serif", 0));
        fonts.push_back(qx::GDI_hGetPolice(ds.back().data()));
    }
    const qx::CACHEGDI* c = qx::GDI_pCache(qx::cache::Polices);
    // Whole entries are copied, handles included, because the cache rewrites them in place; the
    // comparison below looks at the keys alone.
    const std::vector<std::uint8_t> keys_before(c->entries, c->entries + c->count * c->entry_size);
    // The system dropped two of them.
    ASSERT_TRUE(win::DeleteObject(fonts[1]));
    // Indices 1 and 3 are the fonts of heights 12 and 8, in order of creation and not of their
    // place in the cache.
    ASSERT_TRUE(win::DeleteObject(fonts[3]));

    EXPECT_TRUE(qx::GDI_bRecreePolices(0));
    EXPECT_EQ(c->count, 5);
    expect_sorted(c);
    for (int i = 0; i < c->count; ++i)
        EXPECT_EQ(std::memcmp(c->entries + i * c->entry_size,
                              keys_before.data() + i * c->entry_size, std::size_t(c->key_size)),
                  0)
            << "key " << i;
    for (std::size_t i = 0; i < ds.size(); ++i) {
        const win::HFONT now = qx::GDI_hGetPolice(ds[i].data());
        EXPECT_EQ(win::GetObjectType(now), win::OBJ_FONT) << i;
        // Dropped fonts must have a new handle, while the surviving ones keep theirs, since a
        // device context may still have them selected.
        if (i == 1 || i == 3) {
            EXPECT_NE(now, fonts[i]);
            // Made from the key as stored: the same height as before.
            win::LOGFONTA lf{};
            ASSERT_GT(win::GetObjectA(now, sizeof lf, &lf), 0);
            EXPECT_EQ(lf.lfHeight, bytes::get_i32(ds[i].data(), 0));
        } else {
            EXPECT_EQ(now, fonts[i]);
        }
    }
    // Had a key been altered during the re-creation, the lookups above would have missed it and
    // added an entry.
    EXPECT_EQ(c->count, 5);
}

// Character height in points of the DC's font at 96 dots per inch.
int points_of(win::HDC dc) {
    win::TEXTMETRICA tm{};
    win::GetTextMetricsA(dc, &tm);
    // Character height is the cell without its internal leading. Adding 48, half of 96, rounds to
    // the nearest point: 13 pixels give (936 + 48) / 96 = 10.
    return ((tm.tmHeight - tm.tmInternalLeading) * 72 + 48) / 96;
}

TEST_F(Caches, AFittedFontMeasuresNoMoreThanItsPointSize) {
    const win::HDC dc = win::CreateCompatibleDC(0);
    for (int pt : {8, 10, 12, 24, 36}) {
        win::LOGFONTA lf{};
        // The height goes in as points and comes back in pixels. At 96 dots per inch 12 points are
        // 16 pixels, and 8 points give 10 after truncation.
        lf.lfHeight = pt;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        const win::HFONT f = qx::GDI_hCreePolice(dc, &lf, 96);
        ASSERT_NE(f, 0u) << pt;
        const win::HGDIOBJ old = win::SelectObject(dc, f);
        EXPECT_LE(points_of(dc), pt) << pt;
        char face[33] = {};
        win::GetTextFaceA(dc, sizeof face, face);
        EXPECT_STREQ(face, "MS Sans Serif");
        // The font has to leave the device context before it is deleted.
        win::SelectObject(dc, old);
        // The first pass leaves the height it fitted, at or above base.
        EXPECT_GE(lf.lfHeight, pt * 96 / 72) << pt;
        EXPECT_EQ(lf.lfWidth, 0);
        win::DeleteObject(f);
    }
    win::DeleteDC(dc);
}

TEST_F(Caches, AFaceTheSystemReplacesIsFittedInTheDefaultFace) {
    const win::HDC dc = win::CreateCompatibleDC(0);
    win::LOGFONTA lf{};
    lf.lfHeight = 10;
    std::strcpy(lf.lfFaceName, "No Such Face Here");
    const win::HFONT f = qx::GDI_hCreePolice(dc, &lf, 96);
    ASSERT_NE(f, 0u);
    // The face obtained from the default face was copied in.
    EXPECT_STRNE(lf.lfFaceName, "No Such Face Here");
    EXPECT_NE(lf.lfFaceName[0], 0);
    win::LOGFONTA made{};
    ASSERT_GT(win::GetObjectA(f, sizeof made, &made), 0);
    // The font itself is made with an empty face name; the name the system chose is written to lf,
    // so the two differ on purpose.
    EXPECT_EQ(made.lfFaceName[0], 0);
    const win::HGDIOBJ old = win::SelectObject(dc, f);
    EXPECT_LE(points_of(dc), 10);
    win::SelectObject(dc, old);
    win::DeleteObject(f);
    win::DeleteDC(dc);
}

} // namespace
