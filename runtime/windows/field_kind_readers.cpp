#include "windows/field_kind_readers.h"

#include "layer/bytes.h"
#include "windows/field_readers.h"

namespace qx {

namespace {

constexpr std::size_t kEtatCommun = 6, kActifCommun = 10, kRaccourciCommun = 11;
constexpr std::uint8_t kBitGrise = 0x20;
constexpr int kSansRaccourci = -1;

enum class Raccourci : std::uint8_t { Aucun, Libelle, Defaut };

struct Famille {
    std::int16_t type;
    std::uint8_t family; // index of the scratch block
    std::size_t size;
    std::size_t state;
    bool greyed;
    int shortcut; // offset of the shortcut word, or kSansRaccourci
    Raccourci from;
};

// Families of scratch blocks, allocated once and reused for every field.
enum : std::uint8_t { FLibelle, FOptions, FBouton, FSaisie, FListe, FCombo, FImage, FAscenseur, FTable, FOnglet,
                      FActiveX, FSpin, FPotar, FOmbre, kNbFamilles };

constexpr Famille kAucune{0, 0, 0, 0, false, kSansRaccourci, Raccourci::Aucun};

Famille famille(std::uint16_t kind) {
    using R = Raccourci;
    switch (kind) {
    case 0: return {2, FLibelle, 62, 57, false, kSansRaccourci, R::Aucun};
    case 2: return {4, FOptions, 178, 155, true, 174, R::Libelle};
    case 3: return {5, FOptions, 178, 155, true, 174, R::Libelle};
    case 6:
    case 7: return {8, FBouton, 419, 87, true, 93, R::Libelle};
    case 8:
    case 9:
    case 10:
    case 11:
    case 20: return {3, FSaisie, bloc_saisie::Taille, bloc_saisie::Etat, true, bloc_saisie::Raccourci, R::Libelle};
    case 12: return {10, FListe, 103, 83, true, 98, R::Libelle};
    case 13: return {11, FCombo, 102, 83, true, 96, R::Libelle};
    case 15: return {15, FImage, 423, 99, false, kSansRaccourci, R::Aucun};
    case 16: return {9, FAscenseur, 26, 10, true, 23, R::Defaut};
    case 18:
    case 21:
    case 22: return {13, FImage, 423, 99, false, kSansRaccourci, R::Aucun};
    case 19: return {20, FTable, 687, 163, false, kSansRaccourci, R::Aucun};
    case 23: return {23, FOnglet, 176, 24, true, kSansRaccourci, R::Aucun};
    case 24: return {24, FActiveX, 480, 462, false, kSansRaccourci, R::Aucun};
    case 25: return {28, FListe, 103, 83, true, 98, R::Libelle};
    // Spin: u16, shortcut, three i32, two u32, a 31-byte name, u8, the state.
    case 26: return {29, FSpin, 58, 56, true, 2, R::Defaut};
    // Slider: u16, shortcut, three i32, the state.
    case 27: return {30, FPotar, 556, 16, false, 2, R::Defaut};
    case 28: return {31, FOmbre, 286, 284, false, kSansRaccourci, R::Aucun};
    default: return kAucune; // 1, 4, 5, 14, 17 and unknown kinds
    }
}

// The largest block is the table's (687 bytes).
std::uint8_t* bloc(std::uint8_t family) {
    static std::uint8_t storage[kNbFamilles][688];
    return storage[family];
}

} // namespace

LECTURECHAMP FEN_LitChamp(std::uint16_t kind, const std::uint8_t* common, std::uint8_t* kind_object,
                          const char* caption) {
    const Famille f = famille(kind);
    if (!f.type || !common) return {0, nullptr, 0};
    std::uint8_t* b = bloc(f.family);

    std::uint8_t state = common[kEtatCommun];
    if (f.greyed && !common[kActifCommun]) state |= kBitGrise;
    b[f.state] = state;
    if (f.shortcut != kSansRaccourci) {
        const std::uint16_t fallback = bytes::get_u16(common, kRaccourciCommun);
        const std::uint16_t code =
            FEN_nRaccourci(fallback, f.from == Raccourci::Libelle ? caption : nullptr, nullptr);
        bytes::put_u16(b, static_cast<std::size_t>(f.shortcut), code);
    }
    if (f.family == FSaisie) {
        // The value type (kind word 2); a currency edit is always of type 7.
        std::uint16_t value_type = kind_object ? bytes::get_u16(kind_object, 2) : 0;
        if (kind == 20) value_type = 7;
        bytes::put_u16(b, bloc_saisie::TypeValeur, value_type);
    }
    return {f.type, b, f.size};
}

} // namespace qx
