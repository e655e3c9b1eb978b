// Drawing surfaces and image assignment of image fields (image_fields.h).
#include "drawing/image_fields.h"

#include "drawing/frames.h"
#include "drawing/image_animation.h"
#include "drawing/images.h"
#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_images.h"
#include "fields/field_object.h"
#include "fields/field_painting.h"
#include "fields/caption_setters.h"
#include "fields/pending.h"
#include "foundation/system_utils.h"
#include "layer/bytes.h"
#include "win/gdi.h"
#include "win/paint.h"
#include "win/window.h"
#include "windows/field_overlaps.h"
#include "windows/object_names.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

namespace s = surface_image;
namespace d = imagedesc;

// First bytes of a text that IMAGE_bAffecteChamp hands to CHAMP_bSetLibelleImage instead of
// loading as an image. The byte 4 is skipped before the call, while the byte 27 is passed on with
// the text.
constexpr std::uint8_t kCodeGraphique = 4, kEchap = 27;
// Buttons of these kinds show one cell per state and keep their grid.
constexpr std::uint16_t kBoutonQuatreEtats = 2, kBoutonQuatreEtatsBis = 4;

// The frame lies at the very start of the record, so both share one address; the image descriptor
// sits further in, at descimage::Image.
const CADRE* frame_of(const std::uint8_t* record) {
    return reinterpret_cast<const CADRE*>(record);
}

IMAGEDESC* image_of(std::uint8_t* record) {
    return reinterpret_cast<IMAGEDESC*>(record + descimage::Image);
}

// The field's inner rectangle, in its own client coordinates.
win::RECT inner_rect(const CHAMPOBJET* f, const std::uint8_t* record) {
    const POSTAILLE position{0, 0, f->width, f->height};
    const MARGES none{};
    win::RECT inner{};
    GDI_pRectInterieurChamp(&position, &none, frame_of(record), &inner, nullptr);
    return inner;
}

// Records where the inner rectangle lies in the field, as 16-bit values: left 2, top 2, right 102,
// bottom 52 gives X 2, Y 2, Largeur 100, Hauteur 50. Composing and copying the surface both read
// these, so they must be refreshed before either when the field's size changes.
void keep_geometry(std::uint8_t* record, const win::RECT& inner) {
    bytes::put_i16(record, s::X, static_cast<std::int16_t>(inner.left));
    bytes::put_i16(record, s::Y, static_cast<std::int16_t>(inner.top));
    bytes::put_i16(record, s::Largeur, static_cast<std::int16_t>(inner.right - inner.left));
    bytes::put_i16(record, s::Hauteur, static_cast<std::int16_t>(inner.bottom - inner.top));
}

// Falls back on the system's parent when the field has no window context or that context has no
// handle.
win::HWND parent_of(const CHAMPOBJET* f) {
    return f->window && f->window->handle ? f->window->handle : win::GetParent(f->handle);
}

// The field's top-left corner in its parent's client area.
win::POINT corner_in_parent(const CHAMPOBJET* f) {
    win::RECT r{};
    win::GetWindowRect(f->handle, &r);
    win::POINT p{r.left, r.top};
    win::ScreenToClient(parent_of(f), &p);
    return p;
}

void invalidate_if_visible(win::HWND h) {
    if (h && win::IsWindowVisible(h)) win::InvalidateRect(h, nullptr, win::TRUE);
}

// What lies under a transparent field: the window's background, then the
// fields before it on the ring that it lies over, each painted clipped to
// the overlap. `corner` is where the surface's (0, 0) is in the window.
void compose_under(win::HDC memory, CHAMPOBJET* f, win::POINT corner, int width, int height) {
    FENCONTEXTE* w = f->window;
    if (!w || !w->fields) return;
    // The painting below works in window coordinates, so the origin is moved back by the corner:
    // with the corner at (30, 40), the window point (30, 40) lands on the surface's (0, 0).
    win::SetViewportOrgEx(memory, -corner.x, -corner.y, nullptr);
    const win::RECT area{corner.x, corner.y, corner.x + width, corner.y + height};
    CHAMP_bRedessineImage(memory, w, &area, win::TRUE);
    const CHEVAUCHEMENT* records = FEN_pChevauchements(w);
    if (!records) return;
    // w->fields serves as the ring's head and is not painted itself. Stopping at f leaves out the
    // fields after it, which do not lie under it.
    for (CHAMPOBJET* g = w->fields->next; g && g != w->fields && g != f; g = g->next) {
        const ENTETECHEVAUCHEMENTS& h = g->overlap_header;
        // Each field owns a run of the window's shared overlap array; the second test keeps a run
        // from reading past the array's end.
        for (int i = h.first; i < h.first + h.count && i < w->overlaps.count; ++i) {
            if (records[i].field != f) continue;
            const win::POINT at = corner_in_parent(g);
            // From here g paints in its own client coordinates. With g at (20, 10) and the corner
            // at (30, 40) the origin is (-10, -30), so only the part of g under the surface falls
            // on it.
            win::SetViewportOrgEx(memory, at.x - corner.x, at.y - corner.y, nullptr);
            const win::RECT& clip = records[i].owner_area;
            // IntersectClipRect can only shrink the clip. Without the save and restore, the next
            // field would be clipped to the common part of both overlaps.
            const int saved = win::SaveDC(memory);
            win::IntersectClipRect(memory, clip.left, clip.top, clip.right, clip.bottom);
            CHAMP_vDessineStatique(memory, g, &clip, win::FALSE);
            win::RestoreDC(memory, saved);
            break;
        }
    }
}

} // namespace

// Creates the field's surface on the first call and returns the same DC on later ones, without
// composing again. The record keeps the bitmap and the DC until DESSIN_bLibereBitmap, so the
// caller must not delete the DC.
win::HDC DESSIN_bPrepareBitmap(CHAMPOBJET* f) {
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    if (!record) return 0;
    if (bytes::get_u32(record, s::Bitmap)) return bytes::get_u32(record, s::Dc);
    const win::RECT inner = inner_rect(f, record);
    keep_geometry(record, inner);
    const win::HDC dc = win::GetDC(f->handle);
    if (!dc) return 0;
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, inner.right - inner.left, inner.bottom - inner.top);
    if (!bitmap) {
        win::ReleaseDC(f->handle, dc);
        return 0;
    }
    // Must be stored before composing: IMAGE_vComposeFond does nothing without a bitmap in the
    // record, and it is what creates the memory DC returned below.
    bytes::put_u32(record, s::Bitmap, bitmap);
    IMAGE_vComposeFond(dc, f);
    win::ReleaseDC(f->handle, dc);
    return bytes::get_u32(record, s::Dc);
}

win::HDC DESSIN_bDebutDessin(const char* name) {
    CHAMPOBJET* f = name ? ARBOR_pChercheChamp(name) : nullptr;
    return f ? DESSIN_bPrepareBitmap(f) : 0;
}

// The DC's first bitmap goes back in before the DC is deleted, because GDI does not delete a
// bitmap still selected into a DC. The handles are then zeroed, so a second call finds nothing to
// release and returns TRUE.
win::BOOL DESSIN_bLibereBitmap(std::uint8_t* record) {
    if (!record) return win::FALSE;
    if (const win::HDC memory = bytes::get_u32(record, s::Dc)) {
        win::SelectObject(memory, bytes::get_u32(record, s::AncienBitmap));
        win::DeleteDC(memory);
    }
    const win::HBITMAP bitmap = bytes::get_u32(record, s::Bitmap);
    const win::BOOL deleted = bitmap ? win::DeleteObject(bitmap) : win::TRUE;
    bytes::put_u32(record, s::Bitmap, 0);
    bytes::put_u32(record, s::Dc, 0);
    bytes::put_u32(record, s::AncienBitmap, 0);
    return deleted;
}

// What was drawn goes with the bitmap, and the repaint shows the field without it. A later
// DESSIN_bDebutDessin starts on a new surface.
win::BOOL DESSIN_bFinDessin(const char* name) {
    CHAMPOBJET* f = name ? ARBOR_pChercheChamp(name) : nullptr;
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    if (!record) return win::FALSE;
    const win::BOOL released = DESSIN_bLibereBitmap(record);
    if (released) invalidate_if_visible(f->handle);
    return released;
}

// The surface holds just the inner rectangle, so it is read from (0, 0) and placed at X, Y in the
// field. FALSE tells the caller that there is no surface to copy.
win::BOOL DESSIN_bCopieSurface(win::HDC dc, CHAMPOBJET* f) {
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    if (!record || !bytes::get_u32(record, s::Bitmap) || !bytes::get_u32(record, s::Dc)) return win::FALSE;
    win::BitBlt(dc, bytes::get_i16(record, s::X), bytes::get_i16(record, s::Y), bytes::get_i16(record, s::Largeur),
                bytes::get_i16(record, s::Hauteur), bytes::get_u32(record, s::Dc), 0, 0, win::SRCCOPY);
    return win::TRUE;
}

// Paints the surface from the bottom up: what lies under a transparent field, then the frame with
// its image. The bitmap must already be in the record; the memory DC is made here when missing.
// Anything drawn on the surface earlier may be painted over.
void IMAGE_vComposeFond(win::HDC dc, CHAMPOBJET* f) {
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    if (!record) return;
    const win::HBITMAP bitmap = bytes::get_u32(record, s::Bitmap);
    if (!bitmap) return;
    win::HDC memory = bytes::get_u32(record, s::Dc);
    if (!memory) {
        memory = win::CreateCompatibleDC(dc);
        if (!memory) return;
        // SelectObject returns the bitmap the new DC came with, kept so that DESSIN_bLibereBitmap
        // can put it back.
        bytes::put_u32(record, s::AncienBitmap, win::SelectObject(memory, bitmap));
        bytes::put_u32(record, s::Dc, memory);
    }
    const int x = bytes::get_i16(record, s::X), y = bytes::get_i16(record, s::Y);
    win::POINT previous{};
    // The DC is also the one handed out for drawing, so the origin its user may have set is put
    // back at the end.
    win::GetViewportOrgEx(memory, &previous);
    IMAGEDESC* image = image_of(record);
    const bool metafile = bytes::get_i16(image->b, d::Genre) == d::GenreMetafichier;
    const bool transparent = (f->flags & drapeau_champ::Transparent) != 0;
    if (transparent) {
        // The surface's (0, 0) is the field's inner corner.
        win::POINT corner = corner_in_parent(f);
        corner.x += x;
        corner.y += y;
        compose_under(memory, f, corner, bytes::get_i16(record, s::Largeur), bytes::get_i16(record, s::Hauteur));
    }
    // The frame is drawn in field coordinates while the surface starts at the inner corner: with X
    // and Y at 2, the field point (2, 2) lands on (0, 0) and the border to its left and above
    // falls outside the bitmap.
    win::SetViewportOrgEx(memory, -x, -y, nullptr);
    // A copy, so that clearing the background byte for a metafile leaves the field's own record
    // unchanged.
    CADRE frame;
    std::memcpy(frame.b, record, sizeof frame.b);
    if (metafile) frame.b[cadre::Fond + 5] = 0; // no background under a metafile
    const POSTAILLE position{0, 0, f->width, f->height};
    const MARGES none{};
    GDI_vCadreChamp(memory, f->handle, &frame, image, &position, &none,
                    reinterpret_cast<const MARGES*>(frame.b + cadre::Marges), metafile || transparent ? win::TRUE : win::FALSE,
                    nullptr);
    win::SetViewportOrgEx(memory, previous.x, previous.y, nullptr);
}

// Changes the surface's size while keeping its drawing and its DC, so a DC handle already given
// out still works. Growing from 100 x 50 to 160 x 80 keeps the old pixels at the top left and
// shows the freshly composed background in the rest; shrinking crops them. TRUE also when there is
// no surface to resize.
win::BOOL IMAGE_bRedimensionneSurface(CHAMPOBJET* f, int width, int height) {
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    if (!record) return win::TRUE;
    const win::HBITMAP old = bytes::get_u32(record, s::Bitmap);
    const win::HDC memory = bytes::get_u32(record, s::Dc);
    if (!old || !memory) return win::TRUE;
    keep_geometry(record, inner_rect(f, record));
    const win::HDC dc = win::GetDC(f->handle);
    if (!dc) return win::FALSE;
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(dc, width, height);
    if (!bitmap) {
        win::ReleaseDC(f->handle, dc);
        return win::FALSE;
    }
    // This also frees the old bitmap for the second DC below, as a bitmap can be selected into
    // only one DC at a time. The returned handle is that old bitmap, not the DC's first one, so
    // AncienBitmap stays as it is.
    win::SelectObject(memory, bitmap);
    bytes::put_u32(record, s::Bitmap, bitmap);
    IMAGE_vComposeFond(dc, f);
    win::BITMAP size{};
    // The old size is asked of the bitmap itself, since keep_geometry has already overwritten the
    // one in the record.
    win::GetObjectA(old, sizeof size, &size);
    if (const win::HDC source = win::CreateCompatibleDC(dc)) {
        const win::HGDIOBJ held = win::SelectObject(source, old);
        win::BitBlt(memory, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, win::SRCCOPY);
        // The old bitmap must be out of this DC before it can be deleted below.
        win::SelectObject(source, held);
        win::DeleteDC(source);
    }
    win::DeleteObject(old);
    win::ReleaseDC(f->handle, dc);
    return win::TRUE;
}

// Gives the field a new image: a size of -1 means a name or a caption text, any other size a block
// of that many bytes. The order matters: stop the animation, load, restart if the new image is
// animated, restore the transparent colour, then recompose and repaint.
win::BOOL IMAGE_bAffecteChamp(CHAMPOBJET* f, const void* name_or_block, int mode, std::int32_t size) {
    if (!f) return win::FALSE;
    if (size == -1 && name_or_block) {
        const char* text = static_cast<const char*>(name_or_block);
        if (text[0] == kCodeGraphique) return CHAMP_bSetLibelleImage(f, text + 1);
        if (text[0] == kEchap) return CHAMP_bSetLibelleImage(f, text);
    }
    IMAGEDESC* image = CHAMP_pGetZoneImage(f);
    if (!image) return win::FALSE;
    // Read before the animation is stopped, which resets it; 0xFFFFFFFF stands for no colour.
    const win::COLORREF transparent = bytes::get_u32(image->b, d::Transparente);
    bool keep_cells = false;
    if (f->type == genre_champ::Bouton) {
        const std::uint16_t kind = bytes::get_u16(static_cast<const std::uint8_t*>(f->descriptor), descbouton::Dessin);
        keep_cells = kind == kBoutonQuatreEtats || kind == kBoutonQuatreEtatsBis;
    }
    IMAGE_vArreteAnimation(f->handle, image, keep_cells ? win::FALSE : win::TRUE);
    const win::BOOL loaded = IMAGE_bRecharge(parent_of(f), image, name_or_block, mode, size);
    if (loaded && (bytes::get_u16(image->b, d::Animation) & d::Anime)) IMAGE_bDemarreAnimation(f->handle, image);
    // Stopping the animation dropped the colour: the image kept after a
    // failed load gets it back too.
    if (bytes::get_u32(image->b, d::Transparente) == 0xFFFFFFFFu && transparent != 0xFFFFFFFFu)
        IMAGE_vSetCouleurTransparente(image, transparent);
    if (!loaded) return win::FALSE;
    // Done before the surface is recomposed, since compose_under reads the window's overlap
    // records.
    if (bytes::get_i16(image->b, d::Genre) == d::GenreMetafichier && f->window) FEN_bCalculeRecouvrements(f->window);
    std::uint8_t* record = CHAMP_pGetDescImage(f);
    const bool surface = record && bytes::get_u32(record, s::Bitmap);
    // DESSIN_bCopieSurface copies from the surface, which would go on showing the previous image
    // if it were not composed again.
    if (surface) {
        if (const win::HDC dc = win::GetDC(f->handle)) {
            IMAGE_vComposeFond(dc, f);
            win::ReleaseDC(f->handle, dc);
        }
    }
    // An opaque field with a surface can be repainted alone. Otherwise the area is invalidated
    // through the parent, so that what shows through a transparent field is redrawn too.
    if (surface && !(f->flags & drapeau_champ::Transparent))
        win::InvalidateRect(f->handle, nullptr, win::TRUE);
    else
        UTIL_vInvalideDansParent(f->handle);
    return win::TRUE;
}

} // namespace qx
