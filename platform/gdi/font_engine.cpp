// Faces through FreeType: face names mapped to font files, metrics in the
// Windows manner, monochrome glyphs. Deterministic: the DejaVu files of
// fonts-dejavu-core are used when present, fontconfig otherwise; italics are
// always slanted from the upright face, so that the same files give the same
// pixels everywhere.
#include "gdi/font_engine.h"

#include "layer/codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace win::gdi {

namespace {

// Turns a font description into a shared face with Windows-style metrics and glyphs rasterised on
// demand. font_face is the way in: it resolves the description to a file through a cached name
// lookup, opens the file's bytes with FreeType, derives the metrics, and keeps the result in a
// cache of its own. Glyphs and advances are then loaded on first use and stored in the face. A
// rotated face leans on an upright twin for its measures. The fontconfig calls, the name cache and
// the face cache each have their own mutex.
constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";

enum class Family { Sans, Mono, Serif };

std::string lower(const char* s) {
    std::string r;
    // The cast keeps bytes from 0x80 up from arriving as negative values.
    for (; *s; ++s)
        r += char(cp1252_lower(static_cast<unsigned char>(*s)));
    return r;
}

bool file_exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The faces that descriptions name, with the family they stand for.
struct Known {
    // Must be written in lower case, since font_file_for compares it with a lowered name.
    const char* name;
    Family family;
};
// The empty name is listed too, so a description without a face name is settled here and asks no
// installed families.
constexpr Known kKnown[] = {
    {"ms sans serif", Family::Sans},    {"arial", Family::Sans},
    {"helv", Family::Sans},             {"helvetica", Family::Sans},
    {"ms shell dlg", Family::Sans},     {"ms shell dlg 2", Family::Sans},
    {"microsoft sans serif", Family::Sans}, {"tahoma", Family::Sans},
    {"verdana", Family::Sans},          {"system", Family::Sans},
    {"small fonts", Family::Sans},      {"segoe ui", Family::Sans},
    {"arial narrow", Family::Sans},     {"", Family::Sans},
    {"courier new", Family::Mono},      {"courier", Family::Mono},
    {"fixedsys", Family::Mono},         {"terminal", Family::Mono},
    {"lucida console", Family::Mono},   {"consolas", Family::Mono},
    {"times new roman", Family::Serif}, {"times", Family::Serif},
    {"tms rmn", Family::Serif},         {"ms serif", Family::Serif},
    {"georgia", Family::Serif},         {"roman", Family::Serif},
};

const char* substitute_name(Family f) {
    switch (f) {
    case Family::Mono: return "Courier New";
    case Family::Serif: return "Times New Roman";
    default: return "MS Sans Serif";
    }
}

std::mutex& fc_mutex() {
    static std::mutex m;
    return m;
}

// fontconfig set up once and torn down at exit, so that its caches are freed.
bool fc_ready() {
    // Runs once; a failed start is remembered and not tried again. Both callers hold fc_mutex.
    static bool ok = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ok;
}

// The closest match for a family, which may be a different font when the family is missing. That
// suits the generic names family_file passes.
std::string fontconfig_file(const char* family, bool bold) {
    std::lock_guard<std::mutex> lock(fc_mutex());
    if (!fc_ready())
        return {};
    std::string out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions have to come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        // The string belongs to match, so it is copied before match is destroyed.
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            out = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

// An installed family of exactly this name (case-insensitive), through fontconfig.
std::string installed_family_file(const std::string& name, bool bold, std::string* real_name) {
    std::lock_guard<std::mutex> lock(fc_mutex());
    if (name.empty() || !fc_ready())
        return {};
    std::string out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_WEIGHT, FC_SLANT, nullptr);
    // FcFontList only lists fonts that have the family and never substitutes, so an empty answer
    // means that the name is not installed.
    FcFontSet* set = FcFontList(nullptr, pat, os);
    int best_score = -1;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *fam = nullptr, *file = nullptr;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam);
        FcPatternGetString(set->fonts[i], FC_FILE, 0, &file);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
        // Slanted files are passed over because font_face makes italics itself with a matrix.
        if (!fam || !file || slant != FC_SLANT_ROMAN)
            continue;
        // The nearest weight wins: when bold (200) is wanted, a regular file (80) scores 1000 -
        // 120 = 880 and a bold one 1000.
        int score = 1000 - std::abs(weight - (bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
        // Lowest file name first among equals, for a stable answer.
        if (score > best_score || (score == best_score && out > reinterpret_cast<char*>(file))) {
            best_score = score;
            out = reinterpret_cast<const char*>(file);
            if (real_name)
                *real_name = reinterpret_cast<const char*>(fam);
        }
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return out;
}

std::string family_file(Family f, bool bold) {
    // Rows follow the order of Family, as do the generic names below; a new family needs an entry
    // in both.
    static const char* files[3][2] = {{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
                                      {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
                                      {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}};
    std::string p = std::string(kDejaVuDir) + files[int(f)][bold ? 1 : 0];
    if (file_exists(p))
        return p;
    static const char* generic[3] = {"sans-serif", "monospace", "serif"};
    return fontconfig_file(generic[int(f)], bold);
}

FT_Library library() {
    // The library is never shut down, so faces released at exit from the static cache can still
    // use it.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

} // namespace

std::string font_file_for(const LOGFONTA& lf, std::string* face_answer) {
    // lfFaceName may fill all its bytes without a terminator; the extra zero byte supplies one.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    std::string key = lower(face);
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    // Three steps, first hit wins: the table of known names, an installed family of that name,
    // then a family guessed from the pitch and family bits.
    for (const Known& k : kKnown)
        if (key == k.name) {
            // A known face answers with the caller's own spelling, not the name of the file that
            // stands in for it.
            if (face_answer)
                *face_answer = face[0] ? face : substitute_name(k.family);
            return family_file(k.family, bold);
        }
    std::string real;
    std::string file = installed_family_file(face, bold, &real);
    if (!file.empty()) {
        if (face_answer)
            *face_answer = real;
        return file;
    }
    // The low two bits are the pitch, the high four the family: 0x31 gives Mono by either test,
    // 0x12 gives Serif.
    BYTE pf = lf.lfPitchAndFamily;
    Family f = (pf & 3) == FIXED_PITCH || (pf & 0xF0) == FF_MODERN ? Family::Mono
               : (pf & 0xF0) == FF_ROMAN                           ? Family::Serif
                                                                    : Family::Sans;
    if (face_answer)
        *face_answer = substitute_name(f);
    return family_file(f, bold);
}

namespace {
// font_file_for, asked once per face name, weight and family: faces of new
// sizes make no file-system or fontconfig call.
std::string cached_font_file(const LOGFONTA& lf, std::string* face_answer) {
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    using Key = std::tuple<std::string, bool, BYTE>;
    static std::mutex m;
    static std::map<Key, std::pair<std::string, std::string>> known;
    // The name is not lowered here, because the answer can repeat the caller's spelling: "Arial"
    // and "ARIAL" need separate entries.
    Key key{face, lf.lfWeight >= FW_SEMIBOLD, lf.lfPitchAndFamily};
    std::lock_guard<std::mutex> lock(m);
    auto it = known.find(key);
    if (it == known.end()) {
        if (known.size() >= 1024) // names without end are not all kept
            known.clear();
        std::string answer;
        std::string file = font_file_for(lf, &answer);
        it = known.emplace(key, std::make_pair(file, answer)).first;
    }
    *face_answer = it->second.second;
    return it->second.first;
}
} // namespace

// Font files are read once and shared by every face made from them, so that
// many sizes do not hold many open files.
static std::shared_ptr<std::vector<FT_Byte>> font_file_bytes(const std::string& path) {
    // Has no lock of its own; font_face calls it while holding the mutex of its face cache.
    static std::map<std::string, std::shared_ptr<std::vector<FT_Byte>>> files;
    auto it = files.find(path);
    if (it != files.end())
        return it->second;
    std::shared_ptr<std::vector<FT_Byte>> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        auto v = std::make_shared<std::vector<FT_Byte>>();
        FT_Byte buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            v->insert(v->end(), buf, buf + n);
        bool ok = !std::ferror(f);
        std::fclose(f);
        if (ok && !v->empty())
            bytes = v;
    }
    // A file that could not be read is stored as null, so it is not opened again.
    files.emplace(path, bytes);
    return bytes;
}

struct FontFace::Impl {
    // FreeType does not copy a memory face's data, so these bytes must outlive the face. The
    // destructor's body runs before the members are destroyed, which keeps that order.
    std::shared_ptr<std::vector<FT_Byte>> file; // the bytes the face reads
    FT_Face face = nullptr;
    bool oblique = false;
    // Set when bold is asked for but the file has no bold style of its own.
    bool embolden = false;
    ~Impl() {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {
// Loads glyph c into the face's slot (outline, hinted for monochrome); the
// advance in pixels, or -1 when there is no glyph.
int load_glyph(FontFace::Impl& impl, unsigned char c);
} // namespace

int FontFace::advance(unsigned char c) {
    // Rotated text is spaced by the advances of the unrotated face.
    if (upright)
        return upright->advance(c);
    if (glyphs_[c])
        return glyphs_[c]->advance;
    if (!have_advance_[c]) {
        // Loads without rendering, which is enough for measuring. A glyph that fails to load is
        // remembered as 0 wide.
        int a = impl ? load_glyph(*impl, c) : -1;
        advances_[c] = a < 0 ? 0 : a;
        have_advance_[c] = true;
    }
    return advances_[c];
}

namespace {
int load_glyph(FontFace::Impl& impl, unsigned char c) {
    FT_Face f = impl.face;
    if (!f)
        return -1;
    // A character the font lacks gives index 0, the font's missing-glyph shape, and so does not
    // count as a failure.
    FT_UInt index = FT_Get_Char_Index(f, FT_ULong(cp1252_to_unicode(c)));
    // Embedded bitmaps are refused because emboldening and the slant or rotation matrix work on
    // outlines.
    if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0)
        return -1;
    FT_GlyphSlot gs = f->glyph;
    // 64 units are one pixel in 26.6 format; the advance below grows by the same pixel.
    if (impl.embolden && gs->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&gs->outline, 64);
    // Adding 32 rounds to the nearest pixel: 470 becomes 502 >> 6 = 7, and 480 becomes 512 >> 6 =
    // 8.
    return int((gs->advance.x + 32) >> 6) + (impl.embolden ? 1 : 0);
}
} // namespace

const Glyph& FontFace::glyph(unsigned char c) {
    auto& slot = glyphs_[c];
    if (slot)
        return *slot;
    // The slot is filled before loading, so a glyph that fails stays cached as an empty one.
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    int a = impl ? load_glyph(*impl, c) : -1;
    if (a < 0)
        return g;
    g.advance = a;
    // The face has a single glyph slot, so rendering must follow load_glyph before another
    // character is loaded.
    FT_GlyphSlot gs = impl->face->glyph;
    if (c < 0x20 || c == 0x7F) // control characters draw nothing
        return g;
    if (FT_Render_Glyph(gs, FT_RENDER_MODE_MONO) != 0)
        return g;
    const FT_Bitmap& bm = gs->bitmap;
    g.left = gs->bitmap_left;
    g.top = gs->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    // Rounded up to a multiple of 4: a width of 5 gives 8, and 8 stays 8.
    g.mask_width = (g.width + 3) & ~3;
    g.mask.assign(std::size_t(g.mask_width) * std::size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
        // One bit per pixel, highest bit first: x = 10 is byte 1, shifted right by 5.
        auto ink = [row](int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; };
        for (int x = 0; x < g.width;) {
            if (!ink(x)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < g.width && ink(end))
                ++end;
            // Runs exclude their end: the row 01110110 gives 1 to 4 and 5 to 7. The mask receives
            // the same pixels as full words.
            g.runs.push_back(Glyph::Run{y, x, end});
            std::fill_n(g.mask.begin() + std::ptrdiff_t(y) * g.mask_width + x, end - x, 0xFFFFFFFFu);
            x = end;
        }
    }
    return g;
}

std::shared_ptr<FontFace> font_face(const LOGFONTA& lf, int height, int width) {
    // Tenths of a degree; full turns drop out, so 3600 is upright.
    int esc = int(lf.lfEscapement % 3600);
    std::shared_ptr<FontFace> upright;
    if (esc != 0) {
        LOGFONTA flat = lf;
        flat.lfEscapement = 0;
        // Must happen before the lock below, since std::mutex cannot be taken twice by one thread.
        // With the escapement cleared, the recursion ends after one level.
        upright = font_face(flat, height, width);
    }
    std::string answer;
    std::string file = cached_font_file(lf, &answer);
    bool italic = lf.lfItalic != 0;
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    using Key = std::tuple<std::string, int, int, bool, bool, std::string, bool, bool, int>;
    static std::mutex m;
    static std::map<Key, std::shared_ptr<FontFace>> cache;
    std::lock_guard<std::mutex> lock(m);
    Key key{file, height, width, italic, bold, answer, lf.lfUnderline != 0, lf.lfStrikeOut != 0, esc};
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    auto ff = std::make_shared<FontFace>();
    ff->impl = std::make_shared<FontFace::Impl>();
    ff->face_name = answer;
    TEXTMETRICA& tm = ff->tm;
    FT_Face face = nullptr;
    ff->impl->file = file.empty() ? nullptr : font_file_bytes(file);
    if (!ff->impl->file || FT_New_Memory_Face(library(), ff->impl->file->data(),
                                              FT_Long(ff->impl->file->size()), 0, &face) != 0)
        face = nullptr;
    ff->impl->face = face;
    // These proportions stand in when no face could be opened, so the metrics are still filled.
    double upem = face && face->units_per_EM ? face->units_per_EM : 2048;
    double asc_u = upem * 0.8, desc_u = upem * 0.2, gap_u = 0, avg_u = upem * 0.5;
    double ul_pos = -upem * 0.1, ul_th = upem * 0.05, st_pos = upem * 0.25;
    if (face) {
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            asc_u = os2->usWinAscent;
            desc_u = os2->usWinDescent;
            avg_u = os2->xAvgCharWidth;
            st_pos = os2->yStrikeoutPosition;
            auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
            // What the line spacing of hhea has beyond the Windows cell: 1900 + 480 + 100 against
            // 2400 leaves 80 units.
            if (hhea)
                gap_u = std::max(0.0, double(hhea->Ascender - hhea->Descender + hhea->Line_Gap) -
                                          (asc_u + desc_u));
        } else {
            asc_u = face->ascender;
            // FreeType gives the descender as a negative number below the baseline.
            desc_u = -face->descender;
        }
        ul_pos = face->underline_position;
        ul_th = face->underline_thickness;
        ff->impl->embolden = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        ff->impl->oblique = italic;
    }
    // Positive heights are the cell (ascent + descent), negative the em.
    int h = height == 0 ? 16 : height;
    // For a cell of 2400 units and an em of 2048, height 16 gives an em of about 13.65 pixels,
    // while height -13 gives exactly 13.
    double scale = h > 0 ? h / (asc_u + desc_u) : -h / upem;
    double em = scale * upem;
    tm.tmAscent = LONG(std::lround(asc_u * scale));
    // Taking the remainder keeps the cell at the requested height: parts of 12.5 and 3.5 would
    // round to 13 and 4, one pixel too many.
    tm.tmDescent = h > 0 ? LONG(h) - tm.tmAscent : LONG(std::lround(desc_u * scale));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(em)));
    tm.tmExternalLeading = LONG(std::lround(gap_u * scale));
    double xscale = 1.0;
    // A natural average width of 6 and a requested 9 stretch glyphs by 1.5, horizontally only.
    if (width > 0 && avg_u > 0)
        xscale = width / (avg_u * scale);
    if (face) {
        FT_F26Dot6 ch = FT_F26Dot6(std::lround(em * 64)), cw = FT_F26Dot6(std::lround(em * xscale * 64));
        // At 72 dpi a point is a pixel, so the em goes in directly as 26.6; each side is held to
        // at least one pixel.
        FT_Set_Char_Size(face, std::max<FT_F26Dot6>(cw, 64), std::max<FT_F26Dot6>(ch, 64), 72, 72);
        // Slant then rotation: [cos -sin; sin cos] x [1 0.2; 0 1], y upwards.
        double a = esc * 3.14159265358979323846 / 1800.0, k = italic ? 0.2 : 0.0;
        double c = std::cos(a), sn = std::sin(a);
        if (italic || esc) {
            // In 16.16 format. Italic alone moves a point 10 above the baseline 2 to the right;
            // 900 without italic sends the x axis straight up. FreeType applies the matrix at each
            // later glyph load.
            FT_Matrix m{FT_Fixed(std::lround(c * 0x10000)), FT_Fixed(std::lround((c * k - sn) * 0x10000)),
                        FT_Fixed(std::lround(sn * 0x10000)), FT_Fixed(std::lround((sn * k + c) * 0x10000))};
            FT_Set_Transform(face, &m, nullptr);
        }
        ff->angle = a;
    }
    tm.tmAveCharWidth = LONG(std::lround(avg_u * scale * xscale));
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    bool fixed = face && FT_IS_FIXED_WIDTH(face);
    // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts.
    tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (fixed ? FF_MODERN : (lf.lfPitchAndFamily & 0xF0)));
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    // Font units count upwards, so the sign is turned to get a distance below the baseline.
    ff->underline_pos = std::max(1, int(std::lround(-ul_pos * scale)));
    ff->underline_thickness = std::max(1, int(std::lround(ul_th * scale)));
    ff->strike_pos = std::max(1, int(std::lround(st_pos * scale)));
    // Pulls the underline up into the cell: position 3 and thickness 1 with a descent of 3 give
    // position 2.
    if (ff->underline_pos + ff->underline_thickness > tm.tmDescent)
        ff->underline_pos = std::max(0, int(tm.tmDescent) - ff->underline_thickness);
    if (upright) {
        // Rotated: the upright face gives every measure.
        ff->tm = upright->tm;
        ff->underline_pos = upright->underline_pos;
        ff->underline_thickness = upright->underline_thickness;
        ff->strike_pos = upright->strike_pos;
        ff->upright = upright;
    } else {
        int maxw = 0;
        // Needs the size and matrix set above, as it loads the glyphs; the advances it finds stay
        // cached in the face.
        for (int c = 0x20; c <= 0xFF; ++c)
            maxw = std::max(maxw, ff->advance(static_cast<unsigned char>(c)));
        tm.tmMaxCharWidth = maxw;
    }
    // Faces no font holds any more go when the cache grows large.
    if (cache.size() >= 128)
        for (auto c = cache.begin(); c != cache.end();)
            c = c->second.use_count() == 1 ? cache.erase(c) : std::next(c);
    // The cache can pass 128 entries while its faces are in use. An upright face counts as used as
    // long as a rotated one points to it.
    cache.emplace(key, ff);
    return ff;
}

} // namespace win::gdi
