// Image helpers of the graphic strings (pending.h): loading a file into a
// descriptor of their cache, its components and the component drawn next.
#include "drawing/images.h"
#include "drawing/pending.h"
#include "layer/bytes.h"

namespace qx {

win::BOOL IMAGE_bChargeFichier(IMAGEDESC* image, const char* name) {
    if (!image || !name || !*name)
        return win::FALSE;
    IMAGE_vInit(image, name, -1, -1);
    if (IMAGE_nGenre(image) == imagedesc::GenreAucune)
        return win::FALSE;
    return IMAGE_bCharge(image, -1, win::FALSE, -1);
}

win::BOOL IMAGE_bComposantes(const IMAGEDESC* image, int* count, int* width, int* height) {
    if (!IMAGE_pChargee(image))
        return win::FALSE;
    const int rows = bytes::get_u16(image->b, imagedesc::Lignes), columns = bytes::get_u16(image->b, imagedesc::Colonnes);
    if (count)
        *count = (rows ? rows : 1) * (columns ? columns : 1);
    if (width)
        *width = bytes::get_i16(image->b, imagedesc::LargeurCellule);
    if (height)
        *height = bytes::get_i16(image->b, imagedesc::HauteurCellule);
    return win::TRUE;
}

void IMAGE_vSetIndice(IMAGEDESC* image, win::COLORREF transparent, int component) {
    if (!image)
        return;
    IMAGE_vSetCouleurTransparente(image, transparent);
    bytes::put_i16(image->b, imagedesc::Indice, std::int16_t(component));
}

} // namespace qx
