// The edit reader: the edit block of a text, numeric, date, time or currency
// field, with its options, its value type and its input mask.
#include "windows/field_kind_readers.h"

#include "fields/predefined_formats.h"
#include "foundation/text_utils.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "windows/description_entries.h"
#include "windows/description_library.h"
#include "windows/description_texts.h"
#include "windows/field_creation.h"
#include "windows/field_readers.h"
#include "windows/runtime_modules.h"
#include "windows/window_loading.h"

#include <cstring>

namespace qx {

namespace {

namespace b = bloc_saisie;

// Word 0 of the kind object is compared with these values to choose the mask; a value class
// outside them gets none.
constexpr std::uint16_t kTexte = 8, kNumerique = 9, kDate = 10, kHeure = 11, kMonetaire = 20;
constexpr std::uint16_t kTypeMonetaire = 7;
// Mask code 0xFFFF read as signed: word 8 of the kind object then gives the number of the field's
// own mask text, when it is not zero.
constexpr std::int16_t kMasquePropre = -1;
constexpr std::uint8_t kCodeTexte = 0xFF, kMasqueDefini = 2;
// The loader's mask buffer, shared by every edit field: the field creator
// copies the mask while it creates the field.
constexpr int kZoneMasque = 12;

std::uint16_t w(const std::uint8_t* o, std::size_t at) {
    return bytes::get_u16(o, at);
}

// Points the block at the mask buffer holding its mask text.
void set_mask(std::uint8_t* block, std::uint8_t kind, std::uint8_t code, char* mask) {
    // The block keeps the mask text as an arena slot, not as a copy, so the buffer must hold this
    // text until the field is created. A null mask stores slot 0 and leaves the code byte to
    // identify the format.
    block[b::GenreMasque] = kind;
    block[b::MasqueDefini] = kMasqueDefini;
    block[b::OctetCode] = code;
    bytes::put_u32(block, b::Masque, mask ? win::arena::slot_of(mask) : 0);
}

} // namespace

// The aspect entry fills the block first and the lines after it overwrite or extend that result,
// so the call must stay ahead of them. The option bits gather in a local because the mask switch
// still adds some. The kind object changes too: its mask code and byte 77 may be rewritten.
void FEN_vLitSaisie(std::uint8_t* block, const std::uint8_t* common, std::uint8_t* kind, std::int16_t* rectangle,
                    const char* caption) {
    const std::uint16_t value_class = w(kind, 0);
    void* style = FEN_pStyleChamp(FEN_dwStockTextes(), w(common, desccommun::Style), 8, 1);
    std::uint16_t lines = w(kind, 16);
    // Only the count given to the aspect entry grows, 3 lines becoming 4; the single-line test
    // further down reads word 16 unchanged.
    if (value_class == kTexte && kind[21] && kind[20]) ++lines;
    if (auto f = reinterpret_cast<qxw_entry::AspectChamp>(FEN_pEntreeDescription("QXQXW_CASP_InitAspectChamp")))
        f(nullptr, caption, rectangle, w(kind, 14), lines, block, style);

    std::uint8_t state = common[desccommun::Etat];
    const bool euro = w(common, desccommun::Euro) != 0;
    std::uint16_t options = 0;
    if (kind[5]) {
        options |= 0x0020;
        block[b::Secret] = 'X';
    }
    if (kind[26]) options |= 0x8000;
    if (euro) options |= 0x4000;
    if (FEN_bOptionColonnes()) options |= 0x0080;
    if (kind[20]) options |= 0x0004;
    if (kind[22]) options |= 0x0002;
    if (kind[24]) options |= 0x0800;
    if (kind[25]) options |= 0x0040;
    if (kind[4]) options |= 0x1000;
    if (w(common, desccommun::OptionsSaisie)) options |= 0x0400;

    const std::uint16_t style_bits = w(kind, 18);
    bytes::put_u16(block, b::Style, style_bits);
    bytes::put_u16(block, b::Raccourci, FEN_nRaccourci(w(common, desccommun::Raccourci), caption, nullptr));
    // The greyed bit goes into a local copy of the state, since the common object is read-only
    // here.
    if (!common[desccommun::Actif]) state |= 0x20;
    block[b::Etat] = state;
    // A single-line field without the two frame bits is one pixel larger.
    if (!(style_bits & 0x28) && w(kind, 16) == 1) {
        bytes::put_u16(block, b::Lignes1, static_cast<std::uint16_t>(w(block, b::Lignes1) + 1));
        bytes::put_u16(block, b::Lignes2, static_cast<std::uint16_t>(w(block, b::Lignes2) + 1));
    }
    if (kind[76]) bytes::put_u16(block, b::Mot84, 19);
    // Cleared after the aspect call; set_mask turns it to 2, so a field that leaves the switch
    // without a mask keeps 0.
    block[b::MasqueDefini] = 0;
    // A field with a euro word takes the currency value type whatever word 2 says.
    bytes::put_u16(block, b::TypeValeur, euro ? kTypeMonetaire : w(kind, 2));
    bytes::put_u16(block, b::Mot92, w(kind, 10));
    bytes::put_u16(block, b::CodeMasque, w(kind, 6));
    // The bit is ORed in after the assignment above, so both survive: 19 (0x13) becomes 0x93.
    if (value_class == 3) bytes::put_u16(block, b::Mot84, static_cast<std::uint16_t>(w(block, b::Mot84) | 0x80));

    // The work area can be null, which is why the branches that write a mask text test it first.
    char* buffer = reinterpret_cast<char*>(EXE_pZoneTravail(kZoneMasque));
    const int size = static_cast<int>(EXE_nTailleZoneTravail(kZoneMasque));
    const std::int16_t code = bytes::get_i16(kind, 6);
    const std::uint16_t own = w(kind, 8);
    const auto low = static_cast<std::uint8_t>(code & 0xFF);
    if (buffer) buffer[0] = 0;

    switch (value_class) {
    case kTexte:
        if (kind[21]) options |= 0x0008;
        if (kind[23]) options |= 0x0001;
        // The case bits come before the test that leaves for byte 21, so such a field gets them
        // although it gets no mask.
        if (code == 2 || code == 7 || code == 8 || code == 14) options |= 0x0100; // upper-case input
        if (code == 3) options |= 0x0200;                                          // lower-case input
        if (kind[21]) break;
        if (code == kMasquePropre && own && buffer) {
            UTIL_vCopieTexteBorne(buffer, static_cast<std::size_t>(size),
                                  FEN_pszTexteLangueCourante(FEN_dwStockTextes(), own), static_cast<std::size_t>(size - 1));
            set_mask(block, masque::TexteLibre, kCodeTexte, buffer);
        } else if (code != 0) {
            // A standard text mask is passed by number with no text: code 14 stores code byte 14
            // and slot 0.
            set_mask(block, masque::TexteStandard, low, nullptr);
        }
        break;
    case kMonetaire:
        if (code == 1) {
            if (!buffer) break;
            MASQUE_vMasqueMonetaireDefaut(buffer);
            set_mask(block, masque::Numerique, kCodeTexte, buffer);
            break;
        }
        // The currency codes are one above the numeric ones: lowered once.
        if (!kind[77] && code != kMasquePropre) {
            // Byte 77 marks the kind object as already lowered, so reading it again does not
            // subtract twice: code 5 becomes 4 and stays 4.
            bytes::put_u16(kind, 6, static_cast<std::uint16_t>(code - 1));
            kind[77] = 1;
        }
        [[fallthrough]];
    case kNumerique: {
        if (!buffer) break;
        // Read again from the kind object because the currency case above may just have lowered
        // it; the local code still holds the old value.
        const std::int16_t numeric = bytes::get_i16(kind, 6);
        if (numeric == kMasquePropre && own) {
            const std::string local = FEN_MasqueNumeriqueLocal(FEN_pszTexteLangueCourante(FEN_dwStockTextes(), own));
            UTIL_vCopieTexteBorne(buffer, static_cast<std::size_t>(size), local.c_str(), static_cast<std::size_t>(size - 1));
            set_mask(block, masque::Numerique, kCodeTexte, buffer);
            kind[77] = 1;
        } else {
            MASQUE_pszMasqueStandard(buffer, size, static_cast<std::uint16_t>(numeric), kNumerique);
            // Leading blanks are dropped in place. For two blanks and "999", four bytes move, the
            // terminator included; the ranges overlap, hence memmove.
            const std::size_t blanks = std::strspn(buffer, " ");
            std::memmove(buffer, buffer + blanks, std::strlen(buffer + blanks) + 1);
            set_mask(block, masque::Numerique, static_cast<std::uint8_t>(numeric & 0xFF), buffer);
        }
        break;
    }
    case kDate:
    case kHeure: {
        if (!buffer) break;
        MASQUE_pszMasqueStandard(buffer, size, static_cast<std::uint16_t>(code), value_class);
        // The text was built from the code as described, while the kind object, the code byte and
        // the block receive the code answered here.
        const std::uint16_t resolved = MASQUE_nFormatDateSysteme(static_cast<std::uint16_t>(code));
        bytes::put_u16(kind, 6, resolved);
        MASQUE_vLettresDateFrancaises(buffer);
        set_mask(block, value_class == kDate ? masque::Date : masque::Heure, static_cast<std::uint8_t>(resolved & 0xFF),
                 buffer);
        // Replaces the unresolved code stored before the switch.
        bytes::put_u16(block, b::CodeMasque, resolved);
        break;
    }
    default:
        break; // no mask
    }
    // Written last, once the text case has added its bits.
    bytes::put_u16(block, b::Options, options);
}

} // namespace qx
