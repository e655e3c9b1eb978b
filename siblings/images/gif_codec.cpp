// GIF pictures through giflib (decoded.h). A single picture keeps its 8-bit
// indices and colour map; an animation is composed frame by frame (with the
// disposal methods) into 24-bit frames laid side by side. A transparent
// index becomes a key colour that no other colour of the picture has.
#include "decoded.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace qximg {

namespace {

// Turns GIF bytes in memory into a Decoded picture. decode_gif lets giflib pull the bytes through
// read_source, checks the screen size, and has read_frames gather the frames as undrawn index
// rasters. One frame goes through single, which keeps 8-bit indices; several are drawn in order on
// one canvas, which is copied into a strip after each frame. Until the key is chosen, canvas and
// strip hold 0x00RRGGBB values or the kTransparent marker. The position in Source moves only
// forward and stops at size.
struct Source {
    const std::uint8_t* data;
    std::size_t size, at = 0;
};

int read_source(GifFileType* gif, GifByteType* buffer, int count) {
    auto* s = static_cast<Source*>(gif->UserData);
    // Gives what is left when fewer bytes remain, which giflib sees as a failed read. With size 10
    // and position 8, a request for 4 returns 2, and the next returns 0.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(count, 0)), s->size - s->at);
    if (n)
        std::memcpy(buffer, s->data + s->at, n);
    s->at += n;
    return int(n);
}

// Closes the decoder on every way out of decode_gif, early errors included.
struct Gif {
    GifFileType* file = nullptr;
    ~Gif() {
        if (file) {
            int error = 0;
            DGifCloseFile(file, &error);
        }
    }
};

// One bit above the 24 bits of a colour, so no colour can be mistaken for it.
constexpr std::uint32_t kTransparent = 0x01000000u;

std::uint32_t colour_of(const ColorMapObject* map, int index) {
    // A missing map or an index outside it gives black.
    if (!map || index < 0 || index >= map->ColorCount)
        return 0;
    const GifColorType& c = map->Colors[index];
    return std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
}

std::uint32_t colourref(std::uint32_t rgb) {
    // Swaps red and blue and leaves green in place: 0x112233 becomes 0x332211.
    return (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// A colour that is none of the given ones.
std::uint32_t unused_colour(const std::vector<bool>& used) {
    // Starts at magenta and counts up, so a taken 0xFF00FF leads to 0xFF0100, and 0xFFFFFF wraps
    // to 0. The try count bounds the loop to one full circle. The vector needs an entry for each
    // of the 2^24 colours.
    std::uint32_t rgb = 0xFF00FF;
    for (std::uint32_t tries = 0; used[rgb] && tries < (1u << 24); ++tries)
        rgb = (rgb + 1) & 0xFFFFFF;
    return rgb;
}

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> map; // its own colours, or the global ones
    std::vector<std::uint8_t> raster;
    GraphicsControlBlock gcb{};
};

std::vector<std::uint32_t> colours(const ColorMapObject* map) {
    std::vector<std::uint32_t> out;
    for (int i = 0; map && i < std::min(map->ColorCount, 256); ++i)
        out.push_back(colour_of(map, i));
    return out;
}

// Reads the frames, each checked against the limits before its pixels are
// read, stopping after `most` frames. False with a message on an error
// before the first frame.
bool read_frames(GifFileType* gif, int most, std::vector<Frame>* frames, std::string* error) {
    const std::vector<std::uint32_t> global = colours(gif->SColorMap);
    GraphicsControlBlock pending{};
    // A zeroed block would declare index 0 transparent, so "none" has to be set explicitly, here
    // and after each frame.
    pending.TransparentColor = NO_TRANSPARENT_COLOR;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    std::uint64_t total = 0; // pixels of the frames kept
    while (int(frames->size()) < most) {
        // An error from here on only ends the loop: frames already read are kept, and the check at
        // the end supplies a message if there are none.
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                break;
            // The first byte of the block is its length, and a graphics control needs 4 bytes of
            // data. Its values wait in pending for the next image.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                DGifExtensionToGCB(block[0], block + 1, &pending);
            // The remaining sub-blocks have to be read to the end, or the next record type would
            // be taken from the middle of the extension.
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return !frames->empty() || (*error = "GIF : extension tronquée", false);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
            break;
        const GifImageDesc& d = gif->Image;
        const std::uint64_t pixels = std::uint64_t(std::max(d.Width, 0)) * std::uint64_t(std::max(d.Height, 0));
        // Checked before the raster is allocated, since the sizes come from the file. The sum over
        // all frames is limited too: four frames of 4096 x 4096 reach kMaxPixels exactly, and a
        // fifth ends the reading.
        if (!size_allowed(std::uint64_t(std::max(d.Width, 0)), std::uint64_t(std::max(d.Height, 0))) ||
            total + pixels > kMaxPixels) {
            if (frames->empty())
                *error = "GIF : image trop grande";
            break;
        }
        total += pixels;
        Frame f;
        f.left = d.Left, f.top = d.Top, f.width = d.Width, f.height = d.Height;
        f.map = d.ColorMap ? colours(d.ColorMap) : global;
        f.gcb = pending;
        // Rows that are never read stay at index 0.
        f.raster.assign(std::size_t(d.Width) * std::size_t(d.Height), 0);
        bool ok = true;
        // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes && ok; ++pass)
            for (int y = d.Interlace ? start[pass] : 0; y < d.Height && ok; y += d.Interlace ? step[pass] : 1)
                ok = DGifGetLine(gif, f.raster.data() + std::size_t(y) * std::size_t(d.Width), d.Width) == GIF_OK;
        // A frame cut short keeps the rows read and ends the picture.
        frames->push_back(std::move(f));
        // A graphics control applies to one image only, so the next starts without its
        // transparency, delay and disposal.
        pending = GraphicsControlBlock{};
        pending.TransparentColor = NO_TRANSPARENT_COLOR;
        if (!ok)
            break;
    }
    if (frames->empty() && error->empty())
        *error = "GIF : aucune image";
    return !frames->empty();
}

std::uint32_t frame_colour(const Frame& f, int index) {
    return index >= 0 && std::size_t(index) < f.map.size() ? f.map[std::size_t(index)] : 0;
}

void single(const GifFileType* gif, const Frame& frame, Decoded* out) {
    const int w = gif->SWidth, h = gif->SHeight;
    const int transparent = frame.gcb.TransparentColor;
    out->bits = 8;
    out->table.assign(256, 0);
    std::copy(frame.map.begin(), frame.map.end(), out->table.begin());
    // The frame may cover only part of the screen. The rest takes the transparent index if there
    // is one, otherwise the background index.
    const int fill = transparent >= 0 ? transparent : gif->SBackGroundColor;
    out->pixels.assign(std::size_t(w) * std::size_t(h), std::uint8_t(fill));
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const int cx = frame.left + x, cy = frame.top + y;
            // A frame may reach beyond the screen; those pixels are dropped.
            if (cx < 0 || cy < 0 || cx >= w || cy >= h)
                continue;
            out->pixels[std::size_t(cy) * std::size_t(w) + std::size_t(cx)] =
                frame.raster[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
        }
    if (transparent >= 0 && transparent < 256) {
        std::vector<bool> used(1u << 24);
        // The transparent entry's own colour is not counted, because it is about to be replaced.
        // The black entries that pad the table do count.
        for (int i = 0; i < 256; ++i)
            if (i != transparent)
                used[out->table[std::size_t(i)]] = true;
        const std::uint32_t rgb = unused_colour(used);
        // Pixels keep their index; giving its table entry the key colour is what makes them match
        // out->key.
        out->table[std::size_t(transparent)] = rgb;
        out->key = colourref(rgb);
    }
}

} // namespace

bool decode_gif(const std::uint8_t* data, std::size_t size, bool header_only, Decoded* out, std::string* error) {
    Source source{data, size};
    int code = 0;
    Gif gif;
    gif.file = DGifOpen(&source, read_source, &code);
    if (!gif.file) {
        *error = std::string("GIF : ") + GifErrorString(code);
        return false;
    }
    if (!size_allowed(std::uint64_t(std::max(gif.file->SWidth, 0)), std::uint64_t(std::max(gif.file->SHeight, 0)))) {
        *error = "GIF : image trop grande";
        return false;
    }
    const int w = gif.file->SWidth, h = gif.file->SHeight;
    out->width = w, out->height = h, out->bits = 8;
    // No frame is read in this case, so the answer describes one 8-bit screen and frames keeps its
    // default of 1, for an animation as well.
    if (header_only) {
        out->table.assign(256, 0);
        return true;
    }
    // Frames go side by side while the strip stays within the limits.
    int most = 1;
    // For a 1000 x 500 screen this stops at 32 frames, since 33 would be 33000 wide and kMaxSide
    // is 32767. The bound also keeps w * frames within an int.
    while (most < 4096 && size_allowed(std::uint64_t(w) * std::uint64_t(most + 1), std::uint64_t(h)))
        ++most;
    std::vector<Frame> list;
    if (!read_frames(gif.file, most, &list, error))
        return false;
    const int frames = int(list.size());
    if (frames == 1) {
        single(gif.file, list.front(), out);
        return true;
    }
    const std::size_t canvas_size = std::size_t(w) * std::size_t(h);
    // The canvas starts out transparent, not in the background colour.
    std::vector<std::uint32_t> canvas(canvas_size, kTransparent), previous;
    std::vector<std::uint32_t> strip(canvas_size * std::size_t(frames));
    int delay = 0;
    for (int f = 0; f < frames; ++f) {
        const Frame& frame = list[std::size_t(f)];
        const GraphicsControlBlock& gcb = frame.gcb;
        // The strip has a single delay, taken from the first frame. GIF counts in hundredths of a
        // second, so 7 becomes 70 ms.
        if (f == 0)
            delay = gcb.DelayTime * 10;
        // Saved before the frame is drawn, so that the canvas can be put back once the frame has
        // been copied.
        if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            previous = canvas;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int cx = frame.left + x, cy = frame.top + y;
                if (cx < 0 || cy < 0 || cx >= w || cy >= h)
                    continue;
                const int index = frame.raster[std::size_t(y) * std::size_t(frame.width) + std::size_t(x)];
                // A transparent pixel leaves what earlier frames put there.
                if (index != gcb.TransparentColor)
                    canvas[std::size_t(cy) * std::size_t(w) + std::size_t(cx)] = frame_colour(frame, index);
            }
        // A strip row holds row y of all frames in turn. With w 10 and 3 frames, row 2 of frame 1
        // starts at 2 * 10 * 3 + 10 = 70.
        for (int y = 0; y < h; ++y)
            std::copy_n(canvas.begin() + std::ptrdiff_t(y) * w, w,
                        strip.begin() + std::ptrdiff_t(y) * w * frames + std::ptrdiff_t(f) * w);
        // Disposal follows the copy into the strip, so it affects only later frames. The frame's
        // rectangle is clipped to the screen before it is cleared.
        if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
            for (int y = std::max(frame.top, 0); y < std::min(frame.top + frame.height, h); ++y)
                for (int x = std::max(frame.left, 0); x < std::min(frame.left + frame.width, w); ++x)
                    canvas[std::size_t(y) * std::size_t(w) + std::size_t(x)] = kTransparent;
        } else if (gcb.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
            canvas = previous;
        }
    }
    // A missing or zero delay becomes 100 ms.
    out->width = w * frames, out->bits = 24, out->frames = frames, out->delay_ms = delay > 0 ? delay : 100;
    std::vector<bool> used(1u << 24);
    bool any_transparent = false;
    for (std::uint32_t p : strip) {
        if (p & kTransparent)
            any_transparent = true;
        else
            used[p] = true;
    }
    // The key must differ from the colours of the whole strip, so it is chosen after the last
    // frame. Without transparent pixels the 0 is never written and out->key stays at none.
    const std::uint32_t key = any_transparent ? unused_colour(used) : 0;
    if (any_transparent)
        out->key = colourref(key);
    out->pixels.resize(3 * strip.size());
    for (std::size_t i = 0; i < strip.size(); ++i) {
        const std::uint32_t p = (strip[i] & kTransparent) ? key : strip[i];
        out->pixels[3 * i] = std::uint8_t(p >> 16), out->pixels[3 * i + 1] = std::uint8_t(p >> 8),
        out->pixels[3 * i + 2] = std::uint8_t(p);
    }
    return true;
}

} // namespace qximg
