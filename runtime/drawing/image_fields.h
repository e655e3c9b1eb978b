// Image fields at run time: the off-screen drawing surface the language's
// drawing functions paint on (made on the first begin-drawing, released by
// the end-drawing, resized with the field), what lies under a transparent
// field composed into it, and the assignment of a new image to a field.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

// The memory DC of the surface of the field of that name in the open
// windows, made when it has none; 0 when there is no such image field or
// the surface cannot be made.
win::HDC DESSIN_bDebutDessin(const char* field_name);
// The memory DC of the field's surface, made when it has none: a bitmap of
// the field's inner rectangle, compatible with the field's DC, holding what
// the field shows. 0 for a field without image-field record or when the
// bitmap cannot be made.
win::HDC DESSIN_bPrepareBitmap(CHAMPOBJET* field);
// Releases the surface of an image-field record (its memory DC and bitmap)
// and clears it; DeleteObject's answer (TRUE when there was no bitmap).
win::BOOL DESSIN_bLibereBitmap(std::uint8_t* record);
// Releases the surface of the field of that name and, on success, repaints
// the field when it is visible. FALSE when there is no such image field.
win::BOOL DESSIN_bFinDessin(const char* field_name);
// TRUE when the field has a surface, which is then copied onto `dc` at the
// field's inner rectangle (the field's client coordinates).
win::BOOL DESSIN_bCopieSurface(win::HDC dc, CHAMPOBJET* field);

// Paints into the field's surface (its memory DC made from `dc` on first use)
// what the field shows: for a transparent field first the window's
// background and the earlier fields that lie under it, then the field's
// frame, background and image.
void IMAGE_vComposeFond(win::HDC dc, CHAMPOBJET* field);
// A surface of `width` x `height` in place of the field's, keeping what was
// drawn on its top-left part. TRUE; FALSE only when the new bitmap cannot be
// made (the old surface stays).
win::BOOL IMAGE_bRedimensionneSurface(CHAMPOBJET* field, int width, int height);
// Shows a new image in the field: a name (size -1) or a memory block of
// `size` bytes. A name that begins with code 4 or ESC is a graphic string
// and becomes the field's caption. The animation stops (a four-state button
// keeps its cells), the image is reloaded, an animated one starts its
// timer, the transparent colour is kept when the new image has none, the
// surface is composed again and the field repainted. FALSE when the field
// shows no image or the image cannot be loaded.
win::BOOL IMAGE_bAffecteChamp(CHAMPOBJET* field, const void* name_or_block, int mode, std::int32_t size);

} // namespace qx
