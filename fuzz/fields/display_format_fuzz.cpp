// Fuzz target over the display formats of edit values: a numeric mask and a
// number text (as descriptions and the application give them) shown through
// the mask and read back (also through the euro fields' mask object), and
// a date or time text shown and read back in any returned format and mask
// layout. Every output buffer is exactly as
// large as the caller says, so any write past it is caught.
#include "fields/date_time_formats.h"
#include "fields/numeric_mask_object.h"
#include "fields/numeric_masks.h"

#include "input_pieces.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using fuzzing::piece;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::uint8_t* p = data + 6;
    const std::uint8_t* end = data + std::min<std::size_t>(size, 2000);
    const std::string mask = piece(p, end, 300);
    const std::string number = piece(p, end, 600);
    const std::size_t room = 1 + data[0] % 96;
    std::vector<char> out(room);
    qx::MASQUE_nFormateNumerique(mask.c_str(), number.c_str(), out.data(), static_cast<std::uint32_t>(room),
                                 data[1] & 1, data[1] & 2);
    qx::MASQUE_vVersNombre(number.c_str(), out.data(), static_cast<std::uint32_t>(room));
    qx::MASQUE_vArrondiNombre(number.c_str(), out.data(), room, data[2] % 64 - 2, data[3] % 40 - 2, data[1] & 4);
    qx::CMasqueNumerique object;
    object.SetMasque(mask.c_str());
    object.SetTableCaracteres(mask.c_str());
    object.bFormate(number.c_str(), out.data(), room, data[1] & 32);
    object.bVersNombre(number.c_str(), out.data(), room);
    object.bRespecteMasque(number.c_str());
    // The returned formats and layouts around the known ones.
    const std::uint16_t returned = data[4] % 12 == 11 ? 100 : data[4] % 12, layout = data[5] % 12 == 11 ? 100 : data[5] % 12;
    const std::uint16_t type = (data[1] & 8) ? 10 : 11;
    qx::MASQUE_vValeurVersDateHeure(number.c_str(), out.data(), static_cast<std::uint32_t>(room), returned, layout,
                                    type, data[1] & 16);
    qx::MASQUE_vDateHeureVersValeur(number.c_str(), out.data(), static_cast<std::uint32_t>(room), type, returned,
                                    layout);
    return 0;
}
