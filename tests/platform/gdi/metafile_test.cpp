// Metafiles built record by record in memory, then played.
#include "support/gdi_canvas.h"

#include <cstring>
#include <vector>

using namespace win;
using namespace gdi_test;

namespace {

// Builds the bytes of an in-memory metafile: a header of 9 words, then records in play order.
// finish() must come last and once, because it appends the end record and only then can the
// header's total size be filled in.
class MetafileWriter {
public:
    // The words are type, header size, version, a two-word total size, the number of object slots,
    // a two-word largest record and an unused count. Of the zeros, only the total is filled in
    // later.
    MetafileWriter(WORD objects = 4) {
        for (WORD w : {WORD(1), WORD(9), WORD(0x300), WORD(0), WORD(0), objects, WORD(0), WORD(0),
                       WORD(0)})
            put(w);
    }
    MetafileWriter& rec(WORD fn, std::vector<WORD> params) {
        // The size counts words and includes its own two words and the function word, so four
        // parameters give 3 + 4 = 7.
        DWORD size = DWORD(3 + params.size());
        put(WORD(size & 0xFFFF));
        put(WORD(size >> 16));
        put(fn);
        for (WORD p : params)
            put(p);
        return *this;
    }
    // Low word first: RGB(1, 2, 3) is 0x00030201 and becomes 0x0201, 0x0003.
    static std::vector<WORD> color(COLORREF c) { return {WORD(c & 0xFFFF), WORD(c >> 16)}; }
    std::vector<BYTE> finish() {
        rec(META_EOF, {});
        DWORD words = DWORD(b_.size() / 2);
        // The total sits at byte 6, after three words; memcpy avoids a DWORD write at an unaligned
        // offset.
        std::memcpy(&b_[6], &words, 4);
        return b_;
    }

private:
    void put(WORD w) {
        b_.push_back(BYTE(w));
        b_.push_back(BYTE(w >> 8));
    }
    std::vector<BYTE> b_;
};

std::vector<WORD> cat(std::vector<WORD> a, const std::vector<WORD>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 10 x 10 picture: a red rectangle, pen and brush, over the whole window.
std::vector<BYTE> red_square() {
    MetafileWriter w;
    // Coordinates are stored in the reverse of the GDI call's order. Created objects take the
    // lowest free slot, so META_SELECTOBJECT names the brush as 0 and the pen as 1.
    w.rec(META_SETWINDOWORG, {0, 0})
        .rec(META_SETWINDOWEXT, {10, 10})
        .rec(META_CREATEBRUSHINDIRECT, cat(cat({WORD(BS_SOLID)}, MetafileWriter::color(kRed)), {0}))
        .rec(META_SELECTOBJECT, {0})
        .rec(META_CREATEPENINDIRECT, cat({WORD(PS_SOLID), 1, 0}, MetafileWriter::color(kRed)))
        .rec(META_SELECTOBJECT, {1})
        .rec(0x7777, {1, 2, 3}) // unknown: skipped
        .rec(META_RECTANGLE, {10, 10, 0, 0}); // bottom, right, top, left
    return w.finish();
}

TEST(Metafile, PlaysScaledByTheCallersViewportAndRestoresTheDc) {
    auto bits = red_square();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), bits.size());
    Canvas c(40, 40);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetViewportOrgEx(c.dc, 5, 5, nullptr);
    SetViewportExtEx(c.dc, 20, 20, nullptr);
    HGDIOBJ brush = GetCurrentObject(c.dc, OBJ_BRUSH);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    // The window extent of the records (10 x 10) maps onto the 20 x 20 viewport.
    EXPECT_EQ(c.count(kRed), 20 * 20);
    EXPECT_EQ(c.at(5, 5), kRed);
    EXPECT_EQ(c.at(24, 24), kRed);
    EXPECT_EQ(c.at(25, 25), kWhite);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush);
    SIZE ext;
    // The DC had a window extent of 1 before the play, and the 10 from the records must not stay
    // behind.
    GetWindowExtEx(c.dc, &ext);
    EXPECT_EQ(ext.cx, 1) << "the caller's mapping is back";
    EXPECT_TRUE(DeleteMetaFile(mf));
    EXPECT_FALSE(PlayMetaFile(c.dc, mf));
}

TEST(Metafile, LinesTextAndClipRecords) {
    MetafileWriter w;
    // META_MOVETO and META_LINETO take y before x, so the line runs from (0, 2) to (40, 2).
    // META_TEXTOUT holds the length 2, both letters in one word, then y = 10 and x = 12.
    w.rec(META_SETTEXTCOLOR, MetafileWriter::color(kBlue))
        .rec(META_SETBKMODE, {WORD(TRANSPARENT), 0})
        .rec(META_EXCLUDECLIPRECT, {30, 10, 0, 0}) // left quarter hidden
        .rec(META_MOVETO, {2, 0})
        .rec(META_LINETO, {2, 40})
        .rec(META_TEXTOUT, {2, WORD('H' | ('H' << 8)), 10, 12});
    auto bits = w.finish();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas c(40, 30);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.count(kBlack, 0, 2, 10, 3), 0) << "clipped out";
    EXPECT_EQ(c.count(kBlack, 10, 2, 40, 3), 30) << "to x = 39, the last point left out";
    EXPECT_GT(c.count(kBlue, 12, 10, 40, 30), 10) << "text ink below and right of (12, 10)";
    EXPECT_EQ(c.count(kBlue, 0, 0, 12, 30), 0);
    // The clip of the metafile is gone after the play.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn fills an existing region and returns 0 when the DC has no clip region.
    EXPECT_EQ(GetClipRgn(c.dc, r), 0);
    DeleteObject(r);
    DeleteMetaFile(mf);
}

TEST(Metafile, BadBitsAreRefusedAndDamagedRecordsStopThePlay) {
    auto bits = red_square();
    EXPECT_EQ(SetMetaFileBitsEx(10, bits.data()), 0u) << "shorter than a header";
    EXPECT_EQ(SetMetaFileBitsEx(UINT(bits.size() - 2), bits.data()), 0u) << "declared size too big";
    auto wrong = bits;
    wrong[2] = 8;
    EXPECT_EQ(SetMetaFileBitsEx(UINT(wrong.size()), wrong.data()), 0u) << "header of 8 words";
    EXPECT_EQ(SetMetaFileBitsEx(UINT(bits.size()), nullptr), 0u);
    // A record claiming more words than the file holds.
    MetafileWriter w;
    w.rec(META_SETPIXEL, cat(MetafileWriter::color(kGreen), {1, 1}));
    auto good = w.finish();
    std::vector<BYTE> damaged(good.begin(), good.end() - 6); // drop EOF
    // Size 0x50 is 80 words and 0x041B is META_RECTANGLE, yet just these three words exist.
    for (BYTE b : {BYTE(0x50), BYTE(0), BYTE(0), BYTE(0), BYTE(0x1B), BYTE(0x04)})
        damaged.push_back(b);
    // The three new words replace the three of the end record, so the total stays 19 words and
    // loading succeeds; the bad record size is met only during the play.
    DWORD words = DWORD(damaged.size() / 2);
    std::memcpy(&damaged[6], &words, 4);
    HMETAFILE mf = SetMetaFileBitsEx(UINT(damaged.size()), damaged.data());
    ASSERT_NE(mf, 0u);
    Canvas c(4, 4);
    EXPECT_FALSE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.at(1, 1), kGreen) << "records before the damage are drawn";
    DeleteMetaFile(mf);
    // A record too short for its parameters.
    MetafileWriter s;
    s.rec(META_RECTANGLE, {1, 2});
    auto shorty = s.finish();
    mf = SetMetaFileBitsEx(UINT(shorty.size()), shorty.data());
    EXPECT_FALSE(PlayMetaFile(c.dc, mf));
    DeleteMetaFile(mf);
}

// Notes each function and returns 0 to stop at a META_SELECTOBJECT once four records are in the
// list. In red_square() that is the fourth record, so the push must come before the size test.
int count_records(HDC, HANDLETABLE*, METARECORD* r, int, LPARAM data) {
    auto* seen = reinterpret_cast<std::vector<WORD>*>(data);
    seen->push_back(r->rdFunction);
    return r->rdFunction != META_SELECTOBJECT || seen->size() < 4;
}

// Passing the result on lets a record that fails end the enumeration.
int play_each(HDC dc, HANDLETABLE* t, METARECORD* r, int n, LPARAM) {
    return PlayMetaFileRecord(dc, t, r, UINT(n));
}

TEST(Metafile, EnumerationSeesEachRecordAndCanStop) {
    auto bits = red_square();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    Canvas c(10, 10);
    std::vector<WORD> seen;
    // EnumMetaFile returns the procedure's last value, here the 0 that stopped it.
    EXPECT_FALSE(EnumMetaFile(c.dc, mf, count_records, LPARAM(&seen))) << "stopped";
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], META_SETWINDOWORG);
    EXPECT_EQ(seen[3], META_SELECTOBJECT);
    // Playing each record through the procedure gives the same picture.
    EXPECT_TRUE(EnumMetaFile(c.dc, mf, play_each, 0));
    // The canvas is in MM_TEXT, where the window extent record has no effect, so 10 x 10 units are
    // 100 pixels.
    EXPECT_EQ(c.count(kRed), 100);
    DeleteMetaFile(mf);
}

} // namespace

namespace {

TEST(Metafile, StretchDibRecordDrawsItsBitmap) {
    // A 1 x 1 24-bit DIB (red) stretched onto 4 x 2.
    std::vector<WORD> p = {0x0020, 0x00CC,            // SRCCOPY
                           WORD(DIB_RGB_COLORS), 1, 1, 0, 0, // usage, src h, w, y, x
                           2, 4, 1, 1};               // dest h, w, y, x
    BITMAPINFOHEADER h{40, 1, 1, 1, 24, BI_RGB, 4, 0, 0, 0, 0};
    const BYTE* hb = reinterpret_cast<const BYTE*>(&h);
    // The 40 header bytes are packed into 20 words, low byte first, to follow the 11 parameters.
    for (int i = 0; i < 40; i += 2)
        p.push_back(WORD(hb[i] | hb[i + 1] << 8));
    p.push_back(0x0000); // blue 0, green 0
    p.push_back(0x00FF); // red 255, padding
    MetafileWriter w;
    w.rec(META_STRETCHDIB, p);
    auto bits = w.finish();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas c(8, 8);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.count(kRed), 8);
    EXPECT_EQ(c.at(1, 1), kRed);
    EXPECT_EQ(c.at(4, 2), kRed);
    DeleteMetaFile(mf);
    // The same record with its bits cut short is refused without reading past it.
    std::vector<WORD> cut(p.begin(), p.end() - 2);
    MetafileWriter w2;
    // The two dropped words are the whole pixel row; the bitmap header is still complete.
    w2.rec(META_STRETCHDIB, cut);
    auto bad = w2.finish();
    mf = SetMetaFileBitsEx(UINT(bad.size()), bad.data());
    c.clear(kWhite);
    EXPECT_FALSE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.count(kRed), 0);
    DeleteMetaFile(mf);
}

} // namespace

namespace {

// Records of known functions with random sizes and parameters: the player
// must stay inside every record (the sanitizer build checks the reads).
TEST(Metafile, RandomRecordsNeverReadOutside) {
    const WORD fns[] = {META_SETWINDOWEXT, META_RECTANGLE,  META_POLYGON,     META_POLYPOLYGON,
                        META_TEXTOUT,      META_EXTTEXTOUT, META_CREATEFONTINDIRECT,
                        META_CREATEPALETTE, META_SELECTOBJECT, META_DELETEOBJECT,
                        META_DIBSTRETCHBLT, META_STRETCHDIB, META_SETDIBTODEV, META_DIBBITBLT,
                        META_DIBCREATEPATTERNBRUSH, META_CREATEPENINDIRECT, META_ARC, 0x06FF,
                        META_RESTOREDC, META_SAVEDC, META_ESCAPE, META_PATBLT};
    // A fixed seed gives the same records on every run, so a failure can be repeated.
    unsigned seed = 12345;
    auto rnd = [&] {
        // Unsigned arithmetic wraps by definition; the result takes bits 16 to 30 because the low
        // bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // One canvas serves all 300 rounds, so DC state left behind by one play would carry into the
    // next and into the final checks.
    Canvas c(32, 32);
    for (int round = 0; round < 300; ++round) {
        // With 0 to 3 slots, a record can find no room for its object or name a slot that does not
        // exist.
        MetafileWriter w(WORD(rnd() % 4));
        int n = 1 + int(rnd() % 6);
        for (int r = 0; r < n; ++r) {
            std::vector<WORD> params(rnd() % 40);
            // About one parameter in four spans 0 to 32767; the rest stay under 50, so that they
            // can pass as counts, slots and coordinates.
            for (WORD& p : params)
                p = WORD(rnd() % 4 == 0 ? rnd() : rnd() % 50);
            w.rec(fns[rnd() % (sizeof fns / sizeof fns[0])], params);
        }
        auto bits = w.finish();
        HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
        ASSERT_NE(mf, 0u);
        PlayMetaFile(c.dc, mf);
        DeleteMetaFile(mf);
    }
    // The DC is intact afterwards.
    EXPECT_EQ(GetMapMode(c.dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
}

} // namespace
