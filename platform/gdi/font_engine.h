// Fonts as the text code sees them: a face file at a pixel size, its
// Windows-style metrics and its glyphs (monochrome, no kerning).
#pragma once

#include "win/gdi_text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win::gdi {

struct Glyph {
    int advance = 0;           // pixels
    int left = 0, top = 0;     // bitmap origin from the pen position (top: above the baseline)
    int width = 0, height = 0; // bitmap size
    // The ink as runs of pixels [x0, x1) of bitmap row y, row by row.
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
    // The ink as a mask word per pixel (all ones where there is ink), rows
    // of `mask_width` words: the width rounded up to whole groups of four.
    int mask_width = 0;
    std::vector<std::uint32_t> mask;
};

class FontFace {
public:
    // The metrics at this size; ascent + descent == height.
    TEXTMETRICA tm{};
    int underline_pos = 0;       // pixels below the baseline of the underline's top
    int underline_thickness = 1;
    int strike_pos = 0;          // pixels above the baseline of the strike-out's top
    std::string face_name;       // as GetTextFaceA answers
    // Rotated faces (escapement): the angle counter-clockwise in radians, and
    // the upright face whose advances and metrics they use.
    double angle = 0;
    std::shared_ptr<FontFace> upright;
    const Glyph& glyph(unsigned char c);
    // Advances are loaded without rendering the glyph.
    int advance(unsigned char c);

    struct Impl;
    std::shared_ptr<Impl> impl;

private:
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
    std::array<int, 256> advances_{};
    std::array<bool, 256> have_advance_{};
};

// The face for a LOGFONT at a device height (the LOGFONT's height already
// scaled to pixels, sign kept) and device width; cached.
std::shared_ptr<FontFace> font_face(const LOGFONTA& lf, int device_height, int device_width);

// The file a face name maps to (for tests and docs): "sans", "mono" or "serif"
// families of the bundled font package when present, fontconfig otherwise.
std::string font_file_for(const LOGFONTA& lf, std::string* face_answer);

} // namespace win::gdi
