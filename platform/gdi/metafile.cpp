// Windows metafiles: kept as their bits, played record by record. Every read
// of a record is checked against its size; a damaged record ends the play.
#include "gdi/dib_codec.h"
#include "gdi/gdi_internal.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/last_error.h"

#include <cstring>
#include <vector>

namespace win {
namespace gdi {
namespace {

// Keeps a Windows metafile as a copy of its bits and plays it by turning each record back into a
// GDI call. SetMetaFileBitsEx checks the header, and the later calls rely on that. To play,
// each_record cuts the bits into records and wraps their parameters in Params, and Player carries
// each one out on the DC. Records name objects by slot number, so Player keeps a handle table in
// which a creation takes the lowest free slot. PlayMetaFile and EnumMetaFile save the DC first,
// restore it after, and then delete the objects left in the table.
struct Metafile : Object {
    Metafile() : Object(OBJ_METAFILE) {}
    std::vector<std::uint8_t> bits;
};

Metafile* metafile_of(HMETAFILE h) { return object_as<Metafile>(h, OBJ_METAFILE); }

// Nine 16-bit words.
constexpr std::size_t kHeaderBytes = 18;

// The header rules: type 1 or 2, 9 header words, the declared size inside the buffer.
bool valid_header(const std::uint8_t* b, std::size_t n) {
    if (n < kHeaderBytes)
        return false;
    std::uint16_t type = bytes::get_u16(b), words = bytes::get_u16(b + 2);
    // The size is counted in words and doubled in 64 bits: 0x80000000 words would wrap to 0 in 32
    // bits and pass for small.
    std::uint64_t size = std::uint64_t(bytes::get_u32(b + 6)) * 2;
    return (type == 1 || type == 2) && words == 9 && size >= kHeaderBytes && size <= n;
}

// The parameters of one record, read with bounds checks.
class Params {
public:
    // Holds only a pointer, so the record must outlive it. Indexes and counts are in 16-bit words.
    Params(const std::uint8_t* p, std::size_t words) : p_(p), n_(words) {}
    std::size_t words() const { return n_; }
    bool has(std::size_t i, std::size_t count = 1) const { return i + count <= n_; }
    // A missing word reads as 0, so a caller that must tell the two apart asks has() first.
    std::uint16_t u(std::size_t i) const { return has(i) ? bytes::get_u16(p_ + 2 * i) : 0; }
    // Coordinates are signed: 0xFFFF reads as -1.
    int s(std::size_t i) const { return std::int16_t(u(i)); }
    std::uint32_t d(std::size_t i) const { return has(i, 2) ? bytes::get_u32(p_ + 2 * i) : 0; }
    // Not checked, unlike the readers above; the caller must know that the bytes are there.
    const std::uint8_t* bytes(std::size_t i) const { return p_ + 2 * i; }
    std::size_t bytes_from(std::size_t i) const { return i <= n_ ? 2 * (n_ - i) : 0; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// A DIB inside a record, copied to aligned memory once its size is checked.
struct RecordDib {
    // Both info and bits point into this memory, so they hold only as long as it is neither freed
    // nor refilled. A copy of the struct would still point into the first one.
    std::vector<std::uint32_t> mem;
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    // Takes everything from first_word to the end of the record as header, table and bits. The
    // pointers are set only once all three are known to fit.
    bool read(const Params& pr, std::size_t first_word, UINT usage, HDC hdc) {
        std::size_t n = pr.bytes_from(first_word);
        // The smallest DIB header, the core one, has 12 bytes.
        if (n < 12)
            return false;
        mem.assign((n + 3) / 4, 0);
        std::memcpy(mem.data(), pr.bytes(first_word), n);
        const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(mem.data());
        DibFormat f;
        if (!parse_dib(bi, usage, dc_of(hdc), f, n))
            return false;
        std::uint32_t hsize;
        std::memcpy(&hsize, mem.data(), 4);
        std::size_t off = hsize + f.table_bytes;
        // The first test must come first, or the unsigned n - off could wrap.
        if (off > n || f.stride * std::size_t(f.height) > n - off)
            return false;
        info = bi;
        bits = reinterpret_cast<const std::uint8_t*>(mem.data()) + off;
        return true;
    }
};

// Carries out records on a DC, using a handle table that belongs to the caller. It counts the
// saves made by the records, so that a restore can be held to those.
class Player {
public:
    // `base` is the DC's save depth when the play began: the metafile cannot
    // restore beyond it.
    Player(HDC dc, HGDIOBJ* table, std::size_t slots, int base)
        : dc_(dc), table_(table), slots_(slots), base_(base) {}

    // Answers false for a damaged record.
    bool play(WORD fn, const Params& p) {
        switch (fn) {
        case META_EOF: return true;
        case META_SAVEDC:
            // A failed save is not counted, or later relative restores would aim one too high.
            if (SaveDC(dc_))
                ++saves_;
            return true;
        case META_RESTOREDC: {
            if (!need(p, 1))
                return false;
            int n = p.s(0);
            // With base_ 3 and two saves open, at depths 4 and 5, -1 gives 5 and -2 gives 4. A
            // result of 3 would undo the save made before the play, so it is ignored.
            int target = n < 0 ? base_ + saves_ + n + 1 : n; // the save to go back to
            if (target > base_ && target <= base_ + saves_ && RestoreDC(dc_, target))
                saves_ = target - base_ - 1;
            return true;
        }
        case META_REALIZEPALETTE: RealizePalette(dc_); return true;
        // The comma discards the call's result, so a refused setting does not end the play.
        // Records without it, such as META_SETWINDOWORG, do end the play when the call fails.
        case META_SETBKMODE: return need(p, 1) && (SetBkMode(dc_, p.s(0)), true);
        case META_SETMAPMODE: return need(p, 1) && (SetMapMode(dc_, p.s(0)), true);
        case META_SETROP2: return need(p, 1) && (SetROP2(dc_, p.s(0)), true);
        case META_SETPOLYFILLMODE: return need(p, 1) && (SetPolyFillMode(dc_, p.s(0)), true);
        case META_SETSTRETCHBLTMODE: return need(p, 1) && (SetStretchBltMode(dc_, p.s(0)), true);
        case META_SETTEXTCHAREXTRA: return need(p, 1) && (SetTextCharacterExtra(dc_, p.s(0)), true);
        case META_SETTEXTALIGN: return need(p, 1) && (SetTextAlign(dc_, p.u(0)), true);
        case META_SETMAPPERFLAGS: return need(p, 2) && (SetMapperFlags(dc_, p.d(0)), true);
        case META_SETBKCOLOR: return need(p, 2) && (SetBkColor(dc_, p.d(0)), true);
        case META_SETTEXTCOLOR: return need(p, 2) && (SetTextColor(dc_, p.d(0)), true);
        // Parameters are stored in reverse order of the call, so y comes before x.
        case META_SETWINDOWORG: return need(p, 2) && SetWindowOrgEx(dc_, p.s(1), p.s(0), nullptr);
        case META_SETWINDOWEXT: return need(p, 2) && (SetWindowExtEx(dc_, p.s(1), p.s(0), nullptr), true);
        case META_SETVIEWPORTORG: return need(p, 2) && SetViewportOrgEx(dc_, p.s(1), p.s(0), nullptr);
        case META_SETVIEWPORTEXT: return need(p, 2) && (SetViewportExtEx(dc_, p.s(1), p.s(0), nullptr), true);
        case META_OFFSETWINDOWORG: return need(p, 2) && OffsetWindowOrgEx(dc_, p.s(1), p.s(0), nullptr);
        case META_OFFSETVIEWPORTORG: return need(p, 2) && OffsetViewportOrgEx(dc_, p.s(1), p.s(0), nullptr);
        case META_SCALEWINDOWEXT:
            return need(p, 4) && (ScaleWindowExtEx(dc_, p.s(3), p.s(2), p.s(1), p.s(0), nullptr), true);
        case META_SCALEVIEWPORTEXT:
            return need(p, 4) && (ScaleViewportExtEx(dc_, p.s(3), p.s(2), p.s(1), p.s(0), nullptr), true);
        case META_OFFSETCLIPRGN: return need(p, 2) && (OffsetClipRgn(dc_, p.s(1), p.s(0)), true);
        case META_EXCLUDECLIPRECT:
            return need(p, 4) && (ExcludeClipRect(dc_, p.s(3), p.s(2), p.s(1), p.s(0)), true);
        case META_INTERSECTCLIPRECT:
            return need(p, 4) && (IntersectClipRect(dc_, p.s(3), p.s(2), p.s(1), p.s(0)), true);
        case META_MOVETO: return need(p, 2) && MoveToEx(dc_, p.s(1), p.s(0), nullptr);
        case META_LINETO: return need(p, 2) && (LineTo(dc_, p.s(1), p.s(0)), true);
        case META_RECTANGLE: return need(p, 4) && (Rectangle(dc_, p.s(3), p.s(2), p.s(1), p.s(0)), true);
        case META_ELLIPSE: return need(p, 4) && (Ellipse(dc_, p.s(3), p.s(2), p.s(1), p.s(0)), true);
        case META_ROUNDRECT:
            return need(p, 6) &&
                   (RoundRect(dc_, p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0)), true);
        case META_ARC:
        case META_PIE:
        case META_CHORD: {
            if (!need(p, 8))
                return false;
            // The three functions take the same arguments, so one call serves them all.
            auto f = fn == META_ARC ? Arc : fn == META_PIE ? Pie : Chord;
            f(dc_, p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2), p.s(1), p.s(0));
            return true;
        }
        // The colour fills words 0 and 1, which moves y and x to words 2 and 3.
        case META_SETPIXEL: return need(p, 4) && (SetPixel(dc_, p.s(3), p.s(2), p.d(0)), true);
        case META_FLOODFILL:
            return need(p, 4) && (ExtFloodFill(dc_, p.s(3), p.s(2), p.d(0), FLOODFILLBORDER), true);
        case META_EXTFLOODFILL:
            return need(p, 5) && (ExtFloodFill(dc_, p.s(4), p.s(3), p.d(1), p.u(0)), true);
        case META_PATBLT:
            return need(p, 6) && (PatBlt(dc_, p.s(5), p.s(4), p.s(3), p.s(2), p.d(0)), true);
        case META_POLYGON:
        case META_POLYLINE: {
            std::vector<POINT> pts;
            // An empty record reads as zero points and gets past points(), so need() has to catch
            // it.
            if (!points(p, 1, p.u(0), pts) || !need(p, 1))
                return false;
            // Too few points to draw is not damage: the record is skipped and the play goes on.
            if (pts.size() >= 2)
                fn == META_POLYGON ? Polygon(dc_, pts.data(), int(pts.size()))
                                   : Polyline(dc_, pts.data(), int(pts.size()));
            return true;
        }
        case META_POLYPOLYGON: {
            if (!need(p, 1))
                return false;
            std::size_t polys = p.u(0), total = 0;
            // Checked before the loop, since a missing count would read as 0 and go unnoticed.
            if (!p.has(1, polys))
                return false;
            std::vector<INT> counts;
            for (std::size_t i = 0; i < polys; ++i) {
                counts.push_back(p.u(1 + i));
                total += counts.back();
            }
            std::vector<POINT> pts;
            // The points of all polygons follow the counts. With counts 3 and 4 they start at word
            // 3 and take 14 words.
            if (!points(p, 1 + polys, total, pts))
                return false;
            // One polygon of fewer than two points drops the whole record, without ending the
            // play.
            for (INT c : counts)
                if (c < 2)
                    return true;
            if (polys)
                PolyPolygon(dc_, pts.data(), counts.data(), int(polys));
            return true;
        }
        case META_TEXTOUT: {
            if (!need(p, 1))
                return false;
            // The text is padded to whole words: 5 characters take words 1 to 3, which puts y in
            // word 4 and x in word 5.
            std::size_t n = p.u(0), w = (n + 1) / 2;
            if (!p.has(1 + w, 2))
                return false;
            TextOutA(dc_, p.s(2 + w), p.s(1 + w), reinterpret_cast<const char*>(p.bytes(1)), int(n));
            return true;
        }
        case META_EXTTEXTOUT: {
            if (!need(p, 4))
                return false;
            int y = p.s(0), x = p.s(1);
            std::size_t n = p.u(2);
            UINT opt = p.u(3);
            std::size_t at = 4;
            RECT r{}, *pr = nullptr;
            // The rectangle is stored only when one of these flags is set; otherwise the text
            // begins at word 4.
            if (opt & (ETO_OPAQUE | ETO_CLIPPED)) {
                if (!p.has(4, 4))
                    return false;
                // Unlike most coordinates here, the rectangle is stored in its natural order, left
                // and top first.
                r = RECT{p.s(4), p.s(5), p.s(6), p.s(7)};
                pr = &r;
                at = 8;
            }
            std::size_t w = (n + 1) / 2;
            if (!p.has(at, w))
                return false;
            std::vector<int> dx;
            // The spacing is optional. It is used only if there is a value for each character; a
            // partial list is left out and the font's own widths apply.
            if (p.has(at + w, n))
                for (std::size_t i = 0; i < n; ++i)
                    dx.push_back(p.s(at + w + i));
            ExtTextOutA(dc_, x, y, opt, pr, reinterpret_cast<const char*>(p.bytes(at)), UINT(n),
                        dx.empty() ? nullptr : dx.data());
            return true;
        }
        case META_CREATEPENINDIRECT: {
            if (!need(p, 5))
                return false;
            LOGPEN lp{p.u(0), POINT{p.s(1), p.s(2)}, p.d(3)};
            return add(CreatePenIndirect(&lp));
        }
        case META_CREATEBRUSHINDIRECT: {
            if (!need(p, 4))
                return false;
            LOGBRUSH lb{p.u(0), p.d(1), p.u(3)};
            if (lb.lbStyle == BS_PATTERN) // a pattern needs a bitmap: none here
                lb.lbStyle = BS_SOLID;
            HBRUSH b = CreateBrushIndirect(&lb);
            // If the brush can't be made, a solid one of the same colour takes its place, so the
            // slot still holds something to paint with.
            return add(b ? b : CreateSolidBrush(lb.lbColor));
        }
        case META_CREATEFONTINDIRECT: {
            if (!need(p, 9))
                return false;
            LOGFONTA lf{};
            lf.lfHeight = p.s(0);
            lf.lfWidth = p.s(1);
            lf.lfEscapement = p.s(2);
            lf.lfOrientation = p.s(3);
            lf.lfWeight = p.s(4);
            // Eight single-byte fields, packed into words 5 to 8.
            const std::uint8_t* b = p.bytes(5);
            lf.lfItalic = b[0];
            lf.lfUnderline = b[1];
            lf.lfStrikeOut = b[2];
            lf.lfCharSet = b[3];
            lf.lfOutPrecision = b[4];
            lf.lfClipPrecision = b[5];
            lf.lfQuality = b[6];
            lf.lfPitchAndFamily = b[7];
            std::size_t face = p.bytes_from(9);
            // The name may run to the end of the record without a closing zero. One place of
            // lfFaceName is left unwritten, and as lf starts zeroed, that ends the string.
            for (std::size_t i = 0; i < face && i < LF_FACESIZE - 1 && p.bytes(9)[i]; ++i)
                lf.lfFaceName[i] = char(p.bytes(9)[i]);
            return add(CreateFontIndirectA(&lf));
        }
        case META_CREATEPALETTE: {
            if (!need(p, 2))
                return false;
            std::size_t n = p.u(1);
            if (!p.has(2, 2 * n) || n == 0)
                return n == 0 ? add(0) : false;
            std::vector<PALETTEENTRY> e(n);
            std::memcpy(e.data(), p.bytes(2), 4 * n);
            // The version and count share the first 32-bit unit, and each entry takes one more, so
            // 1 + n units hold the whole LOGPALETTE.
            std::vector<std::uint32_t> aligned(1 + n);
            LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(aligned.data());
            lp->palVersion = 0x300;
            lp->palNumEntries = WORD(n);
            std::memcpy(lp->palPalEntry, e.data(), 4 * n);
            return add(CreatePalette(lp));
        }
        case META_DIBCREATEPATTERNBRUSH: {
            if (!need(p, 2))
                return false;
            RecordDib dib;
            // A DIB that can't be read becomes a black brush instead of ending the play, and later
            // slot numbers still match.
            if (!dib.read(p, 2, p.u(1), dc_))
                return add(CreateSolidBrush(0));
            void* bits = nullptr;
            HBITMAP bm = CreateDIBSection(dc_, dib.info, p.u(1), &bits, 0, 0);
            if (!bm)
                return add(CreateSolidBrush(0));
            DibFormat f;
            parse_dib(dib.info, p.u(1), dc_of(dc_), f);
            // The length is the one RecordDib::read has already checked against the record.
            std::memcpy(bits, dib.bits, f.stride * std::size_t(f.height));
            HBRUSH b = CreatePatternBrush(bm);
            DeleteObject(bm);
            return add(b);
        }
        case 0x06FF: { // CreateRegion: its bounding box stands for it
            // A record too short for the box still takes a slot, with an empty region.
            if (!p.has(7, 4))
                return add(CreateRectRgn(0, 0, 0, 0));
            return add(CreateRectRgn(p.s(7), p.s(8), p.s(9), p.s(10)));
        }
        case 0x00F8: // CreateBrush, 0x01F9 CreatePatternBrush, 0x06FE CreateBitmap...
        case 0x01F9:
        case 0x06FE:
        case 0x02FD: return add(CreateSolidBrush(0)); // an object slot all the same
        case META_SELECTOBJECT:
        case META_SELECTPALETTE: {
            if (!need(p, 1))
                return false;
            // A slot that is empty or beyond the table is skipped without ending the play.
            HGDIOBJ o = slot(p.u(0));
            if (!o)
                return true;
            // Palettes and regions have select calls of their own.
            if (GetObjectType(o) == OBJ_PAL)
                SelectPalette(dc_, o, FALSE);
            else if (GetObjectType(o) == OBJ_REGION)
                SelectClipRgn(dc_, o);
            else
                SelectObject(dc_, o);
            return true;
        }
        case META_DELETEOBJECT: {
            if (!need(p, 1))
                return false;
            std::size_t i = p.u(0);
            if (i < slots_ && table_[i]) {
                // An object still selected goes back to the stock one of its kind first.
                HGDIOBJ o = table_[i];
                DWORD t = GetObjectType(o);
                if (GetCurrentObject(dc_, t) == o)
                    SelectObject(dc_, GetStockObject(t == OBJ_PEN     ? BLACK_PEN
                                                     : t == OBJ_BRUSH ? WHITE_BRUSH
                                                     : t == OBJ_FONT  ? SYSTEM_FONT
                                                                      : DEFAULT_PALETTE));
                DeleteObject(o);
                // Clearing the entry frees the slot, and the next creation may take it, as the
                // records' numbering expects.
                table_[i] = 0;
            }
            return true;
        }
        case META_DIBBITBLT:
        case META_DIBSTRETCHBLT:
        case META_STRETCHDIB:
        case META_SETDIBTODEV: return play_dib(fn, p);
        default: return true; // unknown or ignored (escapes, SetRelAbs...): skipped
        }
    }

    HGDIOBJ slot(std::size_t i) const { return i < slots_ ? table_[i] : 0; }
    void allow_saves(int n) { saves_ = n; }

private:
    static bool need(const Params& p, std::size_t n) { return p.has(0, n); }

    // Appends n points starting at word at. Within a point x comes first, the other way round from
    // single coordinates.
    bool points(const Params& p, std::size_t at, std::size_t n, std::vector<POINT>& out) {
        if (!p.has(at, 2 * n))
            return false;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back(POINT{p.s(at + 2 * i), p.s(at + 2 * i + 1)});
        return true;
    }

    // Puts a new object in the lowest free slot (one beyond the table is lost).
    bool add(HGDIOBJ o) {
        // With slots 0 and 2 taken, the new object goes to 1. A null object is replaced by the
        // stock null brush, as an empty entry would be handed to the next creation and shift all
        // later numbers.
        for (std::size_t i = 0; i < slots_; ++i)
            if (!table_[i]) {
                table_[i] = o ? o : HGDIOBJ(stock(NULL_BRUSH));
                return true;
            }
        // The table had no room and nothing else holds the handle, so it is deleted here.
        if (o)
            DeleteObject(o);
        return true;
    }

    bool play_dib(WORD fn, const Params& p) {
        RecordDib dib;
        switch (fn) {
        case META_DIBBITBLT: {
            // Without a bitmap the record has an unused word 4, which moves the target's position
            // and size up by one: x is word 8 here but word 7 below.
            bool with_bits = p.words() > 9;
            if (!with_bits) {
                if (!need(p, 9))
                    return false;
                PatBlt(dc_, p.s(8), p.s(7), p.s(6), p.s(5), p.d(0));
                return true;
            }
            if (!need(p, 8) || !dib.read(p, 8, DIB_RGB_COLORS, dc_))
                return false;
            // The source size repeats the target size, so nothing is stretched.
            StretchDIBits(dc_, p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2), p.s(5), p.s(4),
                          dib.bits, dib.info, DIB_RGB_COLORS, p.d(0));
            return true;
        }
        case META_DIBSTRETCHBLT: {
            // The same shift by one word as in META_DIBBITBLT, around word 6 this time.
            bool with_bits = p.words() > 11;
            if (!with_bits) {
                if (!need(p, 11))
                    return false;
                PatBlt(dc_, p.s(10), p.s(9), p.s(8), p.s(7), p.d(0));
                return true;
            }
            if (!need(p, 10) || !dib.read(p, 10, DIB_RGB_COLORS, dc_))
                return false;
            StretchDIBits(dc_, p.s(9), p.s(8), p.s(7), p.s(6), p.s(5), p.s(4), p.s(3), p.s(2),
                          dib.bits, dib.info, DIB_RGB_COLORS, p.d(0));
            return true;
        }
        case META_STRETCHDIB: {
            // The colour usage follows the raster operation, in word 2, and the DIB begins at word
            // 11.
            if (!need(p, 11) || !dib.read(p, 11, p.u(2), dc_))
                return false;
            StretchDIBits(dc_, p.s(10), p.s(9), p.s(8), p.s(7), p.s(6), p.s(5), p.s(4), p.s(3),
                          dib.bits, dib.info, p.u(2), p.d(0));
            return true;
        }
        default: { // SetDIBitsToDevice
            if (!need(p, 9) || !dib.read(p, 9, p.u(0), dc_))
                return false;
            // The sizes and scan lines are read unsigned, the positions signed. Word 2 is the
            // first scan line and word 1 their number.
            SetDIBitsToDevice(dc_, p.s(8), p.s(7), DWORD(p.u(6)), DWORD(p.u(5)), p.s(4), p.s(3),
                              p.u(2), p.u(1), dib.bits, dib.info, p.u(0));
            return true;
        }
        }
    }

    HDC dc_;
    HGDIOBJ* table_;
    std::size_t slots_;
    int base_;
    // The saves still open above base_; the newest is at depth base_ + saves_.
    int saves_ = 0;
};

// Walks the records of valid bits; f(function, params, record bytes, words)
// answers false to stop. Answers false for a damaged record.
template <class F> bool each_record(const std::vector<std::uint8_t>& b, F f) {
    // Relies on a header that valid_header accepted, so the declared end lies inside the buffer.
    std::size_t end = std::size_t(bytes::get_u32(b.data() + 6)) * 2;
    std::size_t at = std::size_t(bytes::get_u16(b.data() + 2)) * 2;
    // A record has at least 6 bytes: a 4-byte size in words and a 2-byte function number. Fewer
    // bytes left over end the walk without an error.
    while (at + 6 <= end) {
        std::uint64_t words = bytes::get_u32(b.data() + at);
        // A size of 0 would keep the walk on the same record for good, and one under 3 would make
        // the parameter count below wrap.
        if (words < 3 || words * 2 > end - at)
            return false;
        WORD fn = bytes::get_u16(b.data() + at + 4);
        // The end record stops the walk before f sees it. Reaching the declared end without one
        // counts as success too.
        if (fn == META_EOF)
            return true;
        if (!f(fn, Params(b.data() + at + 6, std::size_t(words) - 3), b.data() + at,
               std::size_t(words)))
            return false;
        at += std::size_t(words) * 2;
    }
    return true;
}

} // namespace
} // namespace gdi

using namespace gdi;

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bits) {
    if (!bits || !valid_header(bits, size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto m = std::make_unique<Metafile>();
    // Keeps just the declared size; bytes that follow it in the caller's buffer are dropped.
    m->bits.assign(bits, bits + std::size_t(bytes::get_u32(bits + 6)) * 2);
    return objects().add(std::move(m));
}

UINT GetMetaFileBitsEx(HMETAFILE h, UINT size, LPVOID out) {
    Metafile* m = metafile_of(h);
    if (!m)
        return 0;
    UINT n = UINT(m->bits.size());
    // A null buffer asks for the size needed. A buffer that is too small gets nothing, not a part.
    if (!out)
        return n;
    if (size < n)
        return 0;
    std::memcpy(out, m->bits.data(), n);
    return n;
}

HMETAFILE CopyMetaFileA(HMETAFILE h, LPCSTR file) {
    Metafile* m = metafile_of(h);
    if (!m || file)
        return 0;
    return SetMetaFileBitsEx(UINT(m->bits.size()), m->bits.data());
}

BOOL DeleteMetaFile(HMETAFILE h) {
    if (!metafile_of(h))
        return FALSE;
    return objects().erase(h);
}

BOOL EnumMetaFile(HDC dc, HMETAFILE h, MFENUMPROC proc, LPARAM data) {
    Metafile* m = metafile_of(h);
    if (!m || !dc_of(dc) || !proc)
        return FALSE;
    std::vector<std::uint8_t> bits = m->bits; // the handle may go during the play
    std::size_t slots = bytes::get_u16(bits.data() + 10);
    // At least one entry, so that the callback gets a usable table address even when the header
    // declares no objects.
    std::vector<HGDIOBJ> table(slots ? slots : 1, 0);
    int depth = SaveDC(dc);
    bool stopped = false;
    std::vector<std::uint32_t> rec;
    bool ok = each_record(bits, [&](WORD, const Params&, const std::uint8_t* raw, std::size_t words) {
        // Each record is copied to aligned memory with some room to spare: 3 words, or 6 bytes,
        // get three 32-bit units.
        rec.assign((words * 2 + 3) / 4 + 1, 0);
        std::memcpy(rec.data(), raw, words * 2);
        if (!proc(dc, reinterpret_cast<HANDLETABLE*>(table.data()),
                  reinterpret_cast<METARECORD*>(rec.data()), int(slots), data)) {
            stopped = true;
            return false;
        }
        return true;
    });
    // Restored before the objects are deleted, so that those the play selected are no longer in
    // use by the DC.
    RestoreDC(dc, depth);
    for (HGDIOBJ o : table)
        if (o)
            DeleteObject(o);
    return ok && !stopped ? TRUE : FALSE;
}

BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects_) {
    // A size below 3 would make the parameter count wrap. The caller must supply as many words as
    // rdSize declares, since no buffer length is known here.
    if (!record || !dc_of(dc) || record->rdSize < 3)
        return FALSE;
    // A single record may restore any save of the DC.
    Player pl(dc, table ? table->objectHandle : nullptr, table ? objects_ : 0, 0);
    pl.allow_saves(int(dc_of(dc)->saved.size()));
    const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(record);
    return pl.play(record->rdFunction, Params(raw + 6, std::size_t(record->rdSize) - 3));
}

BOOL PlayMetaFile(HDC dc, HMETAFILE h) {
    Metafile* m = metafile_of(h);
    if (!m || !dc_of(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<std::uint8_t> bits = m->bits;
    std::size_t slots = bytes::get_u16(bits.data() + 10);
    std::vector<HGDIOBJ> table(slots, 0);
    // This depth becomes the player's base, so records can restore their own saves but not this
    // one.
    int depth = SaveDC(dc);
    Player pl(dc, table.data(), table.size(), depth);
    bool ok = each_record(bits, [&](WORD fn, const Params& p, const std::uint8_t*, std::size_t) {
        return pl.play(fn, p);
    });
    // Undoes the records' settings and selections, even after a damaged record; what they drew
    // stays. Only then can the leftover objects go.
    RestoreDC(dc, depth);
    for (HGDIOBJ o : table)
        if (o)
            DeleteObject(o);
    return ok ? TRUE : FALSE;
}

} // namespace win
