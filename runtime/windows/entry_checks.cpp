// Entry checks on leaving a field, and the housekeeping of leaving and
// entering one.
#include "windows/entry_checks.h"

#include "drawing/gdi_utils.h"
#include "fields/date_validation.h"
#include "fields/field.h"
#include "fields/field_messages.h"
#include "fields/field_parameters.h"
#include "fields/field_properties.h"
#include "fields/numeric_masks.h"
#include "fields/pending.h"
#include "foundation/instance.h"
#include "foundation/instance_flags.h"
#include "foundation/messages.h"
#include "functions/pending.h"
#include "language/values/currency.h"
#include "layer/bytes.h"
#include "links/message_bar.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/field_readers.h"
#include "windows/focus_order.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Checks what was typed in fields and reports the first one that fails. Two searches walk a field
// list and apply a check to each field; TRUE means a fault was found and ends the walk. Values are
// read and written through FOCUS_nRequeteTexte. A failed mandatory or bounds check beeps, empties
// the field and shows a box, while the date check just answers. Leaving a field clears its bar
// message and asks for its text to be formatted again.
constexpr std::uint8_t kIndisponible = 0x47, kTableLibre = 0x10;
constexpr std::int16_t kSaisie = 3, kCombo = 11, kTableau = 20, kOnglet = 23;
constexpr std::int16_t kEcrire = requete::Ecrit, kLireValeur = requete::LitTexte, kLireAffiche = requete::LitAffiche,
                       kReafficher = requete::Formate1;
constexpr std::uint32_t kMsgObligatoire = 24, kMsgMaximum = 41, kMsgMinimum = 42, kMsgMonetaire = 281;
constexpr std::size_t kLongueurObligatoire = 50, kLongueurBornes = 255;

bool unavailable(const CHAMPOBJET* f) {
    // One bit of the mask is enough: 0x47 covers 0x40, 0x04, 0x02 and 0x01.
    return f->state & kIndisponible;
}

const std::uint8_t* desc(const CHAMPOBJET* f) {
    return static_cast<const std::uint8_t*>(f->descriptor);
}

// The options word of an edit field, or of a combo box with an edit zone;
// 0 for any other field.
std::uint16_t input_options(const CHAMPOBJET* f) {
    // The options sit at a different offset for each type, so the type is tested before the read.
    // The result 0 makes each option look unset.
    if (!desc(f)) return 0;
    if (f->type == kSaisie) return bytes::get_u16(desc(f), desc_saisie::Options);
    if (f->type == kCombo && (f->flags & drapeau_champ::ComboSaisie))
        return bytes::get_u16(desc(f), desc_combo::Options);
    return 0;
}

// The tab field the field is placed on; null when none.
CHAMPOBJET* tab_of(const CHAMPOBJET* f) {
    // Looks at the direct owner and no further up.
    return f->owner && f->owner->type == kOnglet ? f->owner : nullptr;
}

const PARAMCHAMP* params(const CHAMPOBJET* f) {
    return static_cast<const PARAMCHAMP*>(f->parameters);
}

// The edit field's display mask (the descriptor's copy); empty when none.
std::string mask_of(const CHAMPOBJET* f) {
    // Reads the layout of an edit field's descriptor, so the field must be of that type. The copy
    // stops at the mask's size less one, even if no zero ends it.
    if (!desc(f) || desc(f)[desc_saisie::MasquePose] == 0) return {};
    const char* m = reinterpret_cast<const char*>(desc(f) + desc_saisie::Masque);
    return std::string(m, strnlen(m, desc_saisie::TailleMasque - 1));
}

// The field's value read as text through a property request, without its
// leading and trailing blanks.
std::string read_text(CHAMPOBJET* f, std::uint16_t code, std::uint32_t argument, APPELDIFFERE* sink) {
    // Uses the shared work buffer, or 256 local bytes when there is none. The text is copied out
    // before returning, because later requests use the same work buffer.
    std::uint32_t size = 0;
    std::uint8_t* work = EXE_pGetBufferTravail(&size);
    char local[256];
    char* buffer = work ? reinterpret_cast<char*>(work) : local;
    const std::uint32_t capacity = work ? size : sizeof local;
    // If the request writes nothing, the field then reads as empty instead of showing what the
    // buffer held before.
    buffer[0] = 0;
    FOCUS_nRequeteTexte(f, static_cast<std::int16_t>(code), buffer, capacity);
    std::string text(buffer, strnlen(buffer, capacity));
    // With two leading blanks, "12" and a trailing tab, first is 2 and the last kept position is
    // 3, so two characters remain. Text of blanks alone gives an empty string.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The failure of a check: a beep, the field emptied, the box.
void show_failure(CHAMPOBJET* f, const std::string& text, APPELDIFFERE* sink) {
    // The message must be built before this call, as the field's content is gone once the empty
    // text is written.
    win::MessageBeep(0);
    char empty[1] = {0};
    FOCUS_nRequeteTexte(f, kEcrire, empty, sizeof empty);
    QRBIB3_nBoiteInfo(text.c_str());
}

// A value of the field's numeric type: the type picks which member counts.
struct Nombre {
    std::uint16_t type;
    std::int64_t integer = 0;
    double real = 0;
    MONETAIRE10 currency{};
};

Nombre parse(const std::string& text, std::uint16_t type) {
    Nombre n{type};
    switch (type) {
    case 4:
        n.integer = FEN_nEntierSature(text.c_str(), INT32_MIN, INT32_MAX);
        break;
    case 5:
    case 6:
        // Text without a leading number gives 0, so an empty real field is checked as 0 and fails
        // a minimum of 1.
        n.real = std::strtod(text.c_str(), nullptr);
        break;
    case 7:
        if (!VAL_pMonetaireDepuisTexte(&n.currency, text)) MSG_bErreur(EXE_pGetBibContexte(), kMsgMonetaire);
        break;
    default:
        n.integer = FEN_nEntierSature(text.c_str(), INT16_MIN, INT16_MAX);
        break;
    }
    return n;
}

// A bound is stored as raw bytes in the form of the field's type. The signed casts matter: the
// 16-bit value 0xFFFF becomes -1, where a plain widening to 64 bits would give 65535.
Nombre bound_value(const BORNECHAMP& b, std::uint16_t type) {
    Nombre n{type};
    switch (type) {
    case 4:
        n.integer = static_cast<std::int32_t>(bytes::get_u32(b.value, 0));
        break;
    case 5:
    case 6:
        std::memcpy(&n.real, b.value, sizeof n.real);
        break;
    case 7:
        std::memcpy(&n.currency, b.value, sizeof n.currency);
        break;
    default:
        n.integer = static_cast<std::int16_t>(bytes::get_u16(b.value, 0));
        break;
    }
    return n;
}

// Below 0 when a < b, 0 when equal, above 0 when a > b. Integers are
// compared in 64 bits so that a difference cannot wrap.
int compare(const Nombre& a, const Nombre& b) {
    // Just a's type is looked at, so both numbers must have been made with the same one.
    switch (a.type) {
    case 5:
    case 6:
        return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    case 7:
        return VAL_nMonetaireCompare(a.currency, b.currency);
    default:
        return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
    }
}

// A bound as text by its type, through the field's display mask.
std::string bound_text(const CHAMPOBJET* f, const Nombre& n) {
    char plain[64];
    switch (n.type) {
    case 4:
        std::snprintf(plain, sizeof plain, "%ld", static_cast<long>(n.integer));
        break;
    case 5:
    case 6:
        // Six decimals are written here, 12.5 giving "12.500000"; the mask step below makes the
        // shown form.
        std::snprintf(plain, sizeof plain, "%f", n.real);
        break;
    case 7:
        VAL_pszMonetaireVersTexte(plain, n.currency);
        break;
    default:
        std::snprintf(plain, sizeof plain, "%d", static_cast<int>(n.integer));
        break;
    }
    const std::string mask = mask_of(f);
    char shown[64];
    const bool no_zero = bytes::get_u16(desc(f), desc_saisie::Options) & option_saisie::SansZero;
    MASQUE_nFormateNumerique(mask.empty() ? nullptr : mask.c_str(), plain, shown, sizeof shown, win::FALSE,
                             no_zero ? win::TRUE : win::FALSE);
    return shown;
}

// Counts bytes and leaves shorter text as it is.
std::string cut(std::string text, std::size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

} // namespace

// The one buffer serves both directions: it receives the text of a read request and supplies the
// text of a write. The result is that of PROP_nTraiteChamp, unchanged.
std::int16_t FOCUS_nRequeteTexte(CHAMPOBJET* f, std::int16_t code, char* buffer, std::uint32_t capacity) {
    REQPROPRIETE r{};
    r.code = code;
    r.index = -1;
    r.buffer = buffer;
    r.buffer_capacity = capacity;
    return PROP_nTraiteChamp(f, &r, nullptr);
}

win::BOOL SAISIE_bVerifieObligatoire(CHAMPOBJET* f, APPELDIFFERE* sink, std::uint32_t argument) {
    if (!f || unavailable(f) || !(input_options(f) & option_saisie::Obligatoire)) return win::FALSE;
    CHAMPOBJET* tab = tab_of(f);
    int item = -1;
    // For a field on a tab, a non-zero state of the tab or of its item skips the check. The focus
    // test applies to fields outside tabs.
    if (tab) {
        if (ONGLET_nGetEtat(tab)) return win::FALSE;
        item = ONGLET_nChercheItemParNom(f, tab);
        if (ONGLET_nGetEtatItem(tab, item)) return win::FALSE;
    } else if (!CHAMP_bPeutAvoirFocus(f)) {
        return win::FALSE;
    }
    if (!read_text(f, kLireValeur, argument, sink).empty()) return win::FALSE;
    // Brings the field's tab item forward before the field is emptied and the box opens, so the
    // user sees which field is meant.
    if (tab) ONGLET_nActiveItem(tab, item, argument);
    show_failure(f, cut(MSG_pszFormate(EXE_pGetBibContexte(), kMsgObligatoire), kLongueurObligatoire), sink);
    return win::TRUE;
}

win::BOOL SAISIE_bVerifieBornes(CHAMPOBJET* f, APPELDIFFERE* sink) {
    // The descriptor gives the value's type and the parameters give the bounds, so both are
    // needed.
    if (!f || f->type != kSaisie || unavailable(f) || !desc(f) || !params(f)) return win::FALSE;
    const BORNECHAMP& low = params(f)->minimum;
    const BORNECHAMP& high = params(f)->maximum;
    if (!low.present && !high.present) return win::FALSE;
    const std::uint16_t type = bytes::get_u16(desc(f), desc_saisie::TypeValeur);
    const Nombre value = parse(read_text(f, kLireValeur, 0, sink), type);
    std::uint32_t message = 0;
    // A value equal to a bound passes. The maximum is tested last, so its message wins if both
    // fail: with minimum 10 and maximum 3, the value 5 gives message 41.
    if (low.present && compare(value, bound_value(low, type)) < 0) message = kMsgMinimum;
    if (high.present && compare(value, bound_value(high, type)) > 0) message = kMsgMaximum;
    if (!message) return win::FALSE;

    std::string bounds;
    // With both bounds set, the message shows the whole range, for example [1,10]. With one, it
    // shows that bound alone, which is then the one that failed.
    if (low.present && high.present)
        bounds = "[" + bound_text(f, bound_value(low, type)) + "," + bound_text(f, bound_value(high, type)) + "]";
    else
        bounds = bound_text(f, bound_value(low.present ? low : high, type));
    show_failure(f, cut(MSG_pszFormate(EXE_pGetBibContexte(), message, f->name, bounds.c_str()), kLongueurBornes),
                 sink);
    return win::TRUE;
}

win::BOOL SAISIE_bDateInvalide(CHAMPOBJET* f, APPELDIFFERE* sink) {
    if (!f || f->type != kSaisie || !desc(f) || !CHAMP_bPeutAvoirFocus(f)) return win::FALSE;
    if (desc(f)[desc_saisie::GenreMasque] != masque::Date) return win::FALSE;
    // Reads the displayed text instead of the value, because it is compared with the display mask.
    const std::string text = read_text(f, kLireAffiche, 0, sink);
    const std::string mask = mask_of(f);
    if (mask.empty()) return win::FALSE;
    return MASQUE_bVerifieDate(text.c_str(), mask.c_str());
}

namespace {

template <typename Check>
win::BOOL search(CHAMPOBJET* head, CHAMPOBJET** out, Check check) {
    if (!head) return win::FALSE;
    // The list is a ring or ends in null. The head itself is not checked; it just marks where the
    // walk stops.
    for (CHAMPOBJET* f = head->next; f && f != head; f = f->next) {
        if (f->type == kTableau) {
            // A table is not checked itself. Its children form a list of the same shape, so their
            // head is skipped too; a table with the kTableLibre bit is passed over whole.
            if (!(f->state & kTableLibre) && f->children && search(f->children, out, check)) return win::TRUE;
            continue;
        }
        if (check(f)) {
            if (out) *out = f;
            return win::TRUE;
        }
    }
    return win::FALSE;
}

} // namespace

win::BOOL FOCUS_bChercheErreurSaisie(CHAMPOBJET* head, CHAMPOBJET** out, APPELDIFFERE* sink,
                                     std::uint32_t argument) {
    return search(head, out, [&](CHAMPOBJET* f) {
        // The bounds are checked after the mandatory test has passed, and the walk ends at the
        // first failure, so one search shows at most one of these failure boxes.
        return SAISIE_bVerifieObligatoire(f, sink, argument) || SAISIE_bVerifieBornes(f, sink);
    });
}

win::BOOL FOCUS_bChercheDateInvalide(CHAMPOBJET* head, CHAMPOBJET** out, APPELDIFFERE* sink) {
    return search(head, out, [&](CHAMPOBJET* f) { return SAISIE_bDateInvalide(f, sink) != win::FALSE; });
}

void FOCUS_vQuitteChamp(CHAMPOBJET* f, APPELDIFFERE* sink, std::uint32_t argument) {
    if (!f) return;
    // A field that showed its message in the message bar takes it away.
    std::uint32_t store = 0;
    const char* message = nullptr;
    std::uint16_t id = 0;
    CHAMP_bGetMessage(f, &store, &message, &id, nullptr, 0);
    // The bar is cleared just when the field has a message of its own, so another text there is
    // left alone.
    if (store && message && *message) QRBIB3_nAfficheMessageBarre(f->window, nullptr);
    std::uint32_t size = 0;
    std::uint8_t* work = EXE_pGetBufferTravail(&size);
    char local[256] = {0};
    // The request is made for its effect on the field; the text left in the buffer is not used.
    FOCUS_nRequeteTexte(f, kReafficher, work ? reinterpret_cast<char*>(work) : local, work ? size : sizeof local);
}

void SAISIE_vSelectionneSiDemande(CHAMPOBJET* f) {
    // Does nothing before the control exists, or for types whose options read as 0.
    if (!f || !f->handle || !(input_options(f) & option_saisie::SelectionTotale)) return;
    SAISIE_dwSelectTout(f->handle, f->type == kCombo ? 1 : 0);
}

} // namespace qx
