#include "windows/window_contents.h"

#include "layer/bytes.h"
#include "windows/field_creation.h"
#include "windows/window.h"
#include "windows/window_loading.h"

namespace qx {

win::BOOL FEN_bCreeContenu(FENCONTEXTE* w) {
    if (!w || !w->description_number) return win::FALSE;
    FEN_vSelectionneDescription(w->description_number, w->description_part);
    const std::uint8_t* list = FEN_pListeChamps();
    if (!list) return win::FALSE;
    const int count = bytes::get_i16(list, 4);
    const std::uint8_t* numbers = FEN_pObjetDescription(FEN_dwStockChamps(), bytes::get_u16(list, 2));
    for (int i = 0; numbers && i < count; ++i)
        if (std::uint8_t* rec = FEN_pObjetDescription(FEN_dwStockChamps(), bytes::get_u16(numbers, 2 * i)))
            bytes::put_u32(rec, descchamp::Champ, 0);
    return FEN_bCreeChamps(1, count, win::TRUE);
}

} // namespace qx
