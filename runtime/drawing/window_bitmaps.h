// A window rendered into bitmap files: the window, opened without being
// shown, is repainted from its own description into a memory bitmap once
// for each of its panes or tab pages (frame, caption, menu bar, background
// and every field by its kind), each drawing written as a bitmap file.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// Renders the window into files named from `base` (see
// IMAGE_NomFichierPlan); `hidden` also paints the hidden fields outside
// panes and those on tab items. The number of files written.
std::int16_t IMAGE_nImageFenetre(FENCONTEXTE* window, const char* base, win::BOOL hidden);
// The number of images: the larger of the window's pane pseudo-fields and
// the largest item count of its tab fields.
int IMAGE_nNbPlans(FENCONTEXTE* window);
// The file name of image i of n into `out` (`size` bytes, at most 260 used):
// `base` without the extension of its last component, then ".BMP" for a
// single image or ".B01", ".B02"... FALSE when the name does not fit.
win::BOOL IMAGE_NomFichierPlan(char* out, std::size_t size, const char* base, int image,
                               int images);
// Writes a bitmap as a 24-bit bitmap file; TRUE when written.
win::BOOL IMAGE_bSauveBmp(win::HBITMAP bitmap, const char* name);
// TRUE when the field is painted in the image: shown, or hidden outside any
// pane with `hidden`, or hidden on a shown pane pseudo-field, or hidden on
// its tab field's usable front item with `hidden`.
win::BOOL IMAGE_bChampDuPlan(CHAMPOBJET* field, win::BOOL hidden);
// Shows the window's i-th pane pseudo-field (when it has one) and brings
// item i of every tab field that has it to the front.
void IMAGE_vSelectionnePlan(FENCONTEXTE* window, int image);
// Paints image i of the window into `dc` over its window rectangle.
void IMAGE_DessineFenetre(win::HDC dc, FENCONTEXTE* window, int image, win::BOOL hidden);

} // namespace qx
