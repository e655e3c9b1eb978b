// The places in an edit field's descriptor that typing and the key filter
// read: the style word, the maximum length, the input mask (flag, kind, case
// code and text).
#pragma once

#include "fields/field.h"
#include "fields/field_creators.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstddef>
#include <cstdint>

namespace qx {

struct MASQUESAISIE {
    bool active;
    const char* text; // null: none
    std::uint16_t kind, code;
    std::uint16_t max_length; // the descriptor's, 0: none
    // The limit of the control, which typing through a mask stops at: a
    // field without a maximum length holds as much as its control (32767).
    std::uint16_t limit() const { return max_length ? max_length : 32767; }
};

inline std::uint16_t SAISIE_nStyle(const CHAMPOBJET* f) {
    const auto* d = static_cast<const std::uint8_t*>(f ? f->descriptor : nullptr);
    if (!d || win::arena::size_of(d) < descsaisie::Taille) return 0;
    return bytes::get_u16(d, descsaisie::Style);
}

inline MASQUESAISIE SAISIE_Masque(const CHAMPOBJET* f) {
    MASQUESAISIE m{};
    const auto* d = static_cast<const std::uint8_t*>(f ? f->descriptor : nullptr);
    if (!d || win::arena::size_of(d) < descsaisie::Taille) return m;
    const std::uint32_t slot = bytes::get_u32(d, descsaisie::Masque);
    m.text = slot ? win::arena::ptr_as<const char>(slot) : nullptr;
    if (m.text && !*m.text) m.text = nullptr;
    m.kind = d[descsaisie::GenreMasque];
    m.code = d[descsaisie::CodeMasque];
    m.max_length = bytes::get_u16(d, descsaisie::LongueurMax);
    m.active = d[descsaisie::MasqueActif] && (m.text || m.kind);
    return m;
}

} // namespace qx
