// Helpers every field creator uses: copying a description's frame and font
// blocks and giving them back, the light-grey background, the test for a
// plain one-pixel border, and two questions about the window being built.
#include "drawing/colours.h"
#include "drawing/field_descriptions.h"
#include "drawing/frames.h"
#include "fields/field_creators.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/syscolors.h"
#include "windows/window.h"

namespace qx {

// Descriptions keep blocks as 32-bit arena slots, not as pointers, so each access to a block has
// to convert.
std::uint8_t* CHAMP_pBloc(const std::uint8_t* d, std::size_t at) {
    return win::arena::ptr_as<std::uint8_t>(bytes::get_u32(d, at));
}

// The slot in the description is replaced by that of the copy; the block it named before is not
// freed here.
void CHAMP_vDupliquePolice(std::uint8_t* d, std::size_t at) {
    bytes::put_u32(d, at, win::arena::slot_of(GDI_pDupliqueLogFont(CHAMP_pBloc(d, at))));
}

void CHAMP_vDupliqueAspect(std::uint8_t* d) {
    bytes::put_u32(d, descaspect::Cadre,
                   win::arena::slot_of(GDI_pDupliqueCadre(CHAMP_pBloc(d, descaspect::Cadre), nullptr)));
    CHAMP_vDupliquePolice(d, descaspect::Police);
}

// The slot is zeroed after the release so that the description no longer leads to freed memory.
void CHAMP_vRendBloc(std::uint8_t* d, std::size_t at) {
    MEM_Libere(CHAMP_pBloc(d, at));
    bytes::put_u32(d, at, 0);
}

// Undoes CHAMP_vDupliqueAspect and covers the same two blocks; a block added to one must be added
// to the other.
void CHAMP_vRendAspect(std::uint8_t* d) {
    for (std::size_t at : {descaspect::Cadre, descaspect::Police}) CHAMP_vRendBloc(d, at);
}

void CHAMP_vSetFondGris(std::uint8_t* record) {
    bytes::put_u32(record, 0, 0xC0C0C0);
    bytes::put_u16(record, 4, 0);
}

win::BOOL GDI_bCadreStandard(const void* frame) {
    const auto* c = static_cast<const CADRE*>(frame);
    if (!c || !CADRE_bPresente(c, 1) || CADRE_bPresente(c, 2)) return win::FALSE;
    // Part 1 of the frame must be present without part 2, one pixel wide and of style 0.
    const BORDURE* b = CADRE_pBordure(c, 1);
    if (BORDURE_nLargeur(b) != 1 || BORDURE_nStyle(b)) return win::FALSE;
    const win::COLORREF edge = win::GetSysColor(win::COLOR_WINDOWFRAME);
    // Both the light and the dark edge must have the system's window frame colour, read at each
    // call, so the answer follows the current colour scheme.
    return GDI_dwGetCouleur(b->b + bordure::Claire) == edge && GDI_dwGetCouleur(b->b + bordure::Foncee) == edge
               ? win::TRUE
               : win::FALSE;
}

win::BOOL CHAMP_bDansTableau(const FENCONTEXTE* w) {
    // Being in a container is not enough: CHAMP_pCreeBarreIcones also sets in_container, with a
    // bar as the container.
    return w->in_container && w->container && w->container->type == genre_champ::Tableau ? win::TRUE
                                                                                          : win::FALSE;
}

win::BOOL FEN_bEstCree(const FENCONTEXTE* w) {
    // Answers from the editor creation flag, not from the existence of a window handle;
    // CHAMP_bDemarreImage uses it to leave images still.
    return (w->creation_flags & creation::Editeur) ? win::TRUE : win::FALSE;
}

} // namespace qx
