// The places in an edit field's descriptor that typing and the key filter
// read: the style word, the maximum length, the input mask (flag, kind, case
// code and text).
#pragma once

#include "fields/field.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstddef>
#include <cstdint>

namespace qx {

namespace desc_saisie {
constexpr std::size_t Style = 80, LongueurMax = 86, MasqueActif = 96, GenreMasque = 97, CodeMasque = 98,
                      TexteMasque = 99, Taille = 171;
}

// Bits of the style word.
namespace style_saisie {
constexpr std::uint16_t GardeFleches = 0x0008, SautAutomatique = 0x0040, PosteModif = 0x0400,
                        MultiLigne = 0x2000;
}

struct MASQUESAISIE {
    bool active;
    const char* text; // null: none
    std::uint16_t kind, code, max_length;
};

inline std::uint16_t SAISIE_nStyle(const CHAMPOBJET* f) {
    const auto* d = static_cast<const std::uint8_t*>(f ? f->descriptor : nullptr);
    if (!d || win::arena::size_of(d) < desc_saisie::Taille) return 0;
    return bytes::get_u16(d, desc_saisie::Style);
}

inline MASQUESAISIE SAISIE_Masque(const CHAMPOBJET* f) {
    MASQUESAISIE m{};
    const auto* d = static_cast<const std::uint8_t*>(f ? f->descriptor : nullptr);
    if (!d || win::arena::size_of(d) < desc_saisie::Taille) return m;
    const std::uint32_t slot = bytes::get_u32(d, desc_saisie::TexteMasque);
    m.text = slot ? win::arena::ptr_as<const char>(slot) : nullptr;
    if (m.text && !*m.text) m.text = nullptr;
    m.kind = d[desc_saisie::GenreMasque];
    m.code = d[desc_saisie::CodeMasque];
    m.max_length = bytes::get_u16(d, desc_saisie::LongueurMax);
    m.active = d[desc_saisie::MasqueActif] && (m.text || m.kind);
    return m;
}

} // namespace qx
