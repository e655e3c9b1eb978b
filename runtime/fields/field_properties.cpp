// The property engine's dispatcher by field kind, the generic handler, the
// result setters, the index list and the preparation of a request.

#include "fields/field_properties.h"

#include "fields/field.h"
#include "fields/field_object.h"
#include "fields/field_text.h"
#include "fields/kind_properties.h"
#include "fields/pending.h"
#include "data/pending.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "language/registry/call_frame.h"
#include "language/values/currency.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "links/command_replies.h"
#include "links/pending.h"
#include "lists/graphic_string.h"
#include "lists/list_properties.h"
#include "lists/pending.h"
#include "lists/tab_strip.h"
#include "windows/field_names.h"
#include "windows/focus_machine.h"
#include "windows/pending.h"
#include "windows/window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace qx {

namespace {

// Serves property requests on fields: a request carries a code, an index and a buffer, and its
// answer tells whether it was served. PROP_pPrepare settles the code, the index and the field that
// serves it; PROP_nTraiteChamp then stores the call frame in the request and routes it by field
// kind. Handlers give back values through the result setters, which write to that frame or,
// without one, to the command reply. The buffer is either a text or a list of 32-bit entries
// counted by the index, so its text must be read before PROP_InitIndices takes it over. The
// trailing-blank option is the one state kept between requests.
constexpr std::uint32_t kMsgFonctionInterdite = 280, kMsgMonetaire = 281;

// Where the kinds' descriptors keep their captions (32-bit slots of texts),
// as the creators lay them out.
namespace desc {
constexpr std::size_t Libelle = 12, LibelleBouton = 77, NomImage = 93;
// Option groups: the check-box byte and the caption block (its text at
// byte 64).
constexpr std::size_t ModeOptions = 150, BlocLibelle = 178, TexteBlocLibelle = 64;
} // namespace desc

// Option group items carry their own graphic-string flag.
constexpr std::uint16_t kOptionsChaineGraphique = 0x0004;

struct Engine {
    win::BOOL no_blank = win::TRUE;
};
Engine engine;

// Slot 0 means that no text is stored and gives null, which callers must handle.
const char* slot_text(std::uint32_t slot) { return slot ? win::arena::ptr_as<const char>(slot) : nullptr; }

const char* descriptor_text(const CHAMPOBJET* f, std::size_t at) { return CHAMP_pszTexteDescripteur(f, at); }

bool is_check_boxes(const CHAMPOBJET* f) {
    // The size passed is one past the last byte read, here 150 + 1 = 151, and a null answer counts
    // as no check boxes.
    const std::uint8_t* d = CHAMP_pDescripteur(f, desc::ModeOptions + 1);
    return f->type == genre_champ::GroupeOptions && d && d[desc::ModeOptions] == 1;
}

// The caption a code-50 request reads; `graphic` tells whether it may hold
// graphic-string commands. Captions are stored as they were given, by the
// creators and the caption setters alike, and read whole.
const char* caption_of(CHAMPOBJET* f, const REQPROPRIETE* r, bool* graphic) {
    *graphic = (f->flags & drapeau_champ::ChaineGraphique) != 0;
    // Null is not an error here: read_caption turns it into an empty text and still answers
    // served.
    if (f->column) return nullptr; // the owner table's column titles come with tables
    switch (f->type) {
    case genre_champ::Libelle: return descriptor_text(f, desc::Libelle);
    case genre_champ::Saisie: {
        // A request on an edit array may name one occurrence, so both the graphic flag and the
        // caption come from that occurrence and not from the field passed in.
        CHAMPOBJET* o = r->index >= 0 ? CHAMP_pGetOccurrence(f, r->index) : f;
        *graphic = (o->flags & drapeau_champ::ChaineGraphique) != 0;
        return descriptor_text(o, desc::Libelle);
    }
    case genre_champ::Liste:
    case genre_champ::Combo: return descriptor_text(f, desc::Libelle);
    case genre_champ::Bouton: return descriptor_text(f, desc::LibelleBouton);
    case genre_champ::BoutonImage:
    case genre_champ::Image: return descriptor_text(f, desc::NomImage);
    case genre_champ::GroupeOptions: {
        // Index -1 asks for the caption of the group itself; other values name an option, whose
        // text and graphic flag are stored differently.
        if (r->index == -1) {
            const std::uint8_t* d = CHAMP_pDescripteur(f, desc::BlocLibelle + 4);
            const std::uint32_t slot = d ? bytes::get_u32(d, desc::BlocLibelle) : 0;
            const char* block = slot_text(slot);
            // The text starts at byte 64 of the block, so a block of 64 bytes or less has no room
            // for one and counts as no caption.
            if (!block || win::arena::size_of(block) <= desc::TexteBlocLibelle) return nullptr;
            return block + desc::TexteBlocLibelle;
        }
        const std::uint8_t* option = CHAMP_pOption(f, r->index);
        if (!option) return nullptr;
        *graphic = (f->flags & kOptionsChaineGraphique) != 0;
        return slot_text(bytes::get_u32(option, option_champ::Texte));
    }
    default: return nullptr; // tables and trees keep theirs in their own descriptors
    }
}

// The caption goes out twice: into the request's buffer, cut to its capacity, and whole through
// the result setter.
std::int16_t read_caption(CHAMPOBJET* f, REQPROPRIETE* r) {
    bool graphic = false;
    const char* caption = caption_of(f, r, &graphic);
    std::string text = caption ? caption : "";
    if (graphic && !text.empty()) {
        // Mode 7 leaves the plain text in place, never longer than it was.
        GSTCONTEXTE context{};
        // Interpretation works on a copy, so a negative result leaves the caption as stored. On
        // success the text is taken again up to its first NUL, because the copy keeps its old
        // length even when the plain text is shorter.
        std::string work = text;
        if (GST_nInterprete(f->window, &context, work.data(), kGstTexte) >= 0) text = work.c_str();
    }
    PROP_vCopieDansBuffer(r, text.c_str());
    PROP_RetourneValeurChaine(r, text.c_str(), static_cast<int>(text.size()));
    return reponse_prop::Servi;
}

std::int16_t write_text(CHAMPOBJET* f, REQPROPRIETE* r) {
    // Without a buffer the field keeps its text and the request still counts as served.
    if (!r->buffer) return reponse_prop::Servi;
    // The blanks are cut in the request's own buffer, so the caller finds its text shortened
    // afterwards.
    PROP_vRetireBlancs(r->buffer);
    CHAMP_bSetTexte(f, r->buffer);
    return reponse_prop::Servi;
}

// Message 280 has the fatal type, but a request a kind does not serve is an
// ordinary failure of the call (status 32): it is recorded, not fatal.
std::int16_t refuse_kind(CHAMPOBJET* f, const REQPROPRIETE* r) {
    char name[64];
    CHAMP_pszGetNomObjet(f, name);
    MSG_nSetDernier(MSG_pszFormate(EXE_pGetBibContexte(), kMsgFonctionInterdite, name, static_cast<int>(f->type),
                                   static_cast<int>(r->code)),
                    kMsgFonctionInterdite);
    return reponse_prop::NonGere;
}

} // namespace

std::uint16_t PROP_nStatut(std::int16_t answer) {
    switch (answer) {
    case reponse_prop::Servi: return 0;
    case reponse_prop::Echec: return 2;
    // Covers NonGere and any value a handler might answer outside the three known ones.
    default: return 32;
    }
}

std::int16_t PROP_nTraiteChamp(CHAMPOBJET* f, REQPROPRIETE* r, CADREAPPEL* frame) {
    if (!f || !r) return reponse_prop::NonGere;
    // Must come before the dispatch, since the result setters choose their destination by this
    // member.
    r->frame = frame;
    r->flags &= static_cast<std::uint16_t>(~drapeau_prop::Interne);
    const win::BOOL no_frame = frame ? win::FALSE : win::TRUE;
    // A binary block is not NUL-terminated text, so only the two image kinds may receive one; the
    // others are turned away before a handler reads it as a string.
    if (r->code == requete::Ecrit && (r->mode & mode_prop::BlocBinaire) && f->type != genre_champ::BoutonImage &&
        f->type != genre_champ::Image)
        return reponse_prop::NonGere;
    switch (f->type) {
    case 0: return reponse_prop::NonGere; // the sentinel of a field ring
    case genre_champ::Libelle: return PROP_nTraiteLibelle(f, r, no_frame);
    case genre_champ::Bouton:
    case genre_champ::BoutonImage: return PROP_nTraiteBouton(f, r, no_frame);
    case genre_champ::Ascenseur: return PROP_nTraiteAscenseur(f, r, no_frame);
    case genre_champ::Image: return PROP_nTraiteImage(f, r, no_frame);
    case genre_champ::GroupeOptions:
        return is_check_boxes(f) ? PROP_nTraiteInterrupteur(f, r, no_frame) : PROP_nTraiteSelecteur(f, r, no_frame);
    case genre_champ::Saisie:
    case genre_champ::Combo:
        if (f->column) {
            CHAMPOBJET* table = f->owner;
            // A search on a column is really a search in its table, so the table's handler takes
            // it with the table as the field. When the table is bound to a file or has no
            // descriptor, the column handler keeps the request.
            if (r->code == requete::Cherche && table && table->descriptor && !TABLE_bLieeFichier(table))
                return TABLE_nPropriete(table, r, no_frame);
            return f->type == genre_champ::Saisie ? TABLE_nProprieteColonneSaisie(f, r, no_frame)
                                                  : TABLE_nProprieteColonneCombo(f, r, no_frame);
        }
        return f->type == genre_champ::Saisie ? PROP_nTraiteSaisie(f, r, no_frame)
                                              : LISTE_nProprieteCombo(f, r, no_frame);
    case genre_champ::Liste: return LISTE_nProprieteListe(f, r, no_frame);
    case genre_champ::Tableau:
        return TABLE_bLieeFichier(f) ? TABLE_nTraiteProprieteTable(f, r, no_frame) : TABLE_nPropriete(f, r, no_frame);
    case genre_champ::Onglet: return ONGLET_nTraitePropriete(f, r, no_frame);
    case genre_champ::ActiveX: return OLEX_nProprieteOCX(f, r, no_frame);
    case genre_champ::Ole: return PROP_nTraiteGenerique(f, r, no_frame);
    case genre_champ::Arbre: return ARBRE_nProprieteChamp(f, r, no_frame);
    case genre_champ::Spin: return SPIN_nTraitePropriete(f, r, no_frame);
    case genre_champ::Potar: return POTAR_nTraitePropriete(f, r, no_frame);
    case genre_champ::Ombre: return OMBRE_nPropriete(f, r, no_frame);
    // Unlike the ring sentinel above, an unknown kind also records a message naming the field, its
    // kind and the code.
    default: return refuse_kind(f, r);
    }
}

// Codes without a case here are answered as served with no effect, so a kind handler can pass on
// whatever it does not know.
std::int16_t PROP_nTraiteGenerique(CHAMPOBJET* f, REQPROPRIETE* r, win::BOOL) {
    if (!f || !r) return reponse_prop::Servi;
    switch (r->code) {
    case requete::Ecrit:
    case requete::Modifie:
    case requete::Ajoute:
    case requete::Insere: return write_text(f, r);
    case requete::Supprime:
    case requete::SupprimeTout:
        // Deleting is writing an empty text. Two bytes are cleared, so the buffer must hold at
        // least two; with no buffer, write_text leaves the field unchanged.
        if (r->buffer) {
            r->buffer[0] = 0;
            r->buffer[1] = 0;
        }
        return write_text(f, r);
    case requete::Etat:
        // The state is applied first, and when nothing changes the windows are left alone.
        if (!PROP_bAppliqueEtat(f, r)) return reponse_prop::Servi;
        // An ActiveX field's control is shown and enabled through the OLE
        // layer; none exists until that layer does, so its state is only
        // stored.
        if (f->type != genre_champ::ActiveX) PROP_nRedessine(f->main_window, CHAMP_hGetHwnd(f), r);
        return reponse_prop::Servi;
    case requete::Occurrence: PROP_RetourneEntier(r, 0); return reponse_prop::Servi;
    case requete::Libelle: return read_caption(f, r);
    // The asterisks replace the field's text directly; the request's buffer is neither read nor
    // changed.
    case requete::Masque: CHAMP_bSetTexte(f, "**********"); return reponse_prop::Servi;
    default: return reponse_prop::Servi;
    }
}

// ---- Result setters ------------------------------------------------------------

void PROP_RetourneValeur(REQPROPRIETE* r, const char* text) {
    // SansResultat silences this setter alone; the others below do not look at it.
    if (!r || (r->mode & mode_prop::SansResultat)) return;
    if (!text) text = "";
    if (r->frame) QRINTERF_bRenvoieChaine(r->frame, text, static_cast<int>(std::strlen(text)));
    else CMD_RenvoieDonnee(r->reply, text);
}

void PROP_RetourneValeurChaine(REQPROPRIETE* r, const char* text, int length) {
    if (!r) return;
    // A null text is sent as an empty one with length 0, whatever length the caller gave.
    if (r->frame) QRINTERF_bRenvoieChaine(r->frame, text ? text : "", text ? length : 0);
    else if (text) CMD_RenvoieDonneeLongue(r->reply, text, length);
    else CMD_RenvoieDonnee(r->reply, "");
}

void PROP_RetourneValeurTypee(REQPROPRIETE* r, const char* text, int value_type) {
    if (!r) return;
    if (!text) text = "";
    // Without a frame the text goes out unconverted together with its type; the conversions below
    // serve the call frame only.
    if (!r->frame) {
        CMD_RenvoieValeur(r->reply, text, value_type);
        return;
    }
    switch (value_type) {
    case 4: QRINTERF_bRenvoieLong(r->frame, static_cast<std::uint32_t>(std::strtol(text, nullptr, 10))); break;
    case 5:
    case 6: {
        // The frame takes a real as two 32-bit halves, so the 8 bytes of the double are laid out
        // first and read back at offsets 0 and 4.
        std::uint8_t b[8];
        bytes::put_f64(b, 0, std::strtod(text, nullptr));
        QRINTERF_bRenvoieReel(r->frame, bytes::get_u32(b, 0), bytes::get_u32(b, 4));
        break;
    }
    case 7: {
        MONETAIRE10 value{};
        // When the text cannot be converted, the message is raised and the frame receives no
        // value.
        if (!VAL_pMonetaireDepuisTexte(&value, text)) {
            MSG_bErreur(EXE_pGetBibContexte(), kMsgMonetaire);
            break;
        }
        QRINTERF_bRenvoieMonetaire(r->frame, value.bytes);
        break;
    }
    default:
        // Only the low 16 bits are kept: "70000" gives 4464, "-1" gives 65535, and a text that
        // does not begin with a number gives 0.
        QRINTERF_bRenvoieEntier(r->frame, static_cast<std::uint16_t>(std::strtol(text, nullptr, 10)));
        break;
    }
}

void PROP_RetourneEntier(REQPROPRIETE* r, std::int16_t value) {
    if (!r) return;
    if (r->frame) QRINTERF_bRenvoieEntier(r->frame, static_cast<std::uint16_t>(value));
    else CMD_RenvoieEntier(r->reply, value);
}

void PROP_vCopieDansBuffer(REQPROPRIETE* r, const char* text) {
    // A zero capacity counts as no buffer, so callers that want no copy can leave either member at
    // zero.
    if (r && r->buffer && r->buffer_capacity)
        UTIL_nCopieBornee(r->buffer, text ? text : "", static_cast<int>(r->buffer_capacity));
}

// ---- Index list ----------------------------------------------------------------

void PROP_InitIndices(REQPROPRIETE* r, std::int32_t* entries) {
    // From here on the index member counts entries instead of naming an item, and an empty list
    // starts at 0.
    r->index = 0;
    r->buffer = reinterpret_cast<char*>(entries);
}

void PROP_AjouteIndice(REQPROPRIETE* r, std::int32_t index) {
    // The entry goes just after the last one, at byte 8 when two are present. The capacity is not
    // consulted, so the caller must have left room for 4 more bytes. Copying bytes avoids relying
    // on the alignment of a character buffer.
    std::memcpy(r->buffer + sizeof(std::int32_t) * static_cast<std::size_t>(r->index), &index, sizeof index);
    ++r->index;
}

std::int32_t PROP_nGetIndice(const REQPROPRIETE* r, int n) {
    // Positions run from 0 to the count less one; anything else, or a missing list, gives -1.
    if (!r || !r->buffer || n < 0 || n >= r->index) return -1;
    std::int32_t v;
    std::memcpy(&v, r->buffer + sizeof(std::int32_t) * static_cast<std::size_t>(n), sizeof v);
    return v;
}

// ---- Preparing a request ---------------------------------------------------------

CHAMPOBJET* PROP_pPrepare(CHAMPOBJET* f, REQPROPRIETE* r, std::int16_t index, std::int16_t code) {
    r->code = code;
    // Item 3 becomes index 2. As 0 passes unchanged, 0 and 1 both end up as the first item, while
    // negative values stay negative.
    if (index > 0) --index;
    r->index = index;
    if (!f) return f;
    if (f->column) {
        // The table's current row stands for -1 once tables keep one.
        return f;
    }
    switch (f->type) {
    case genre_champ::Saisie:
        if (index >= 0) return CHAMP_pGetOccurrence(f, index);
        if (f->window) {
            // Without an index, an array means the occurrence being edited: if the field with the
            // focus is another object of the same name, it serves the request and its occurrence
            // number replaces the index.
            CHAMPOBJET* current = f->window->focus_fields[focus::Courant];
            if (current && current != f && std::strcmp(current->name, f->name) == 0) {
                r->index = static_cast<std::int16_t>(current->occurrence);
                return current;
            }
        }
        return f;
    case genre_champ::Liste:
    case genre_champ::Combo:
    case genre_champ::Tableau:
    case genre_champ::Arbre: {
        if (code != requete::Ecrit) {
            // Reading the text concerns the field as a whole, so an item index given with it is
            // dropped.
            if (code == requete::LitTexte) r->index = -1;
            return f;
        }
        // A value to be written as text stays a plain write; otherwise the written value is taken
        // as an item number further down.
        if (LISTE_bValeurTexte(f, r)) return f;
        if (index >= 0) {
            // A write that names an item changes that item, not the selection.
            r->code = requete::Modifie;
            return f;
        }
        if (f->type == genre_champ::Combo && CHAMP_bComboSaisie(f)) return f;
        // The number must be read before the next line, because the index list reuses the same
        // buffer and its first entry overwrites the digits. Writing "3" gives n = 2, so the list
        // holds the single entry 2 and the request becomes SelectPlus. "0", a text without a
        // number or no buffer gives -1, which ends in SelectRien with an empty list.
        const long n = r->buffer ? std::strtol(r->buffer, nullptr, 10) - 1 : -1;
        PROP_InitIndices(r, reinterpret_cast<std::int32_t*>(r->buffer));
        if (n >= 0 && r->buffer) {
            r->code = requete::SelectPlus;
            PROP_AjouteIndice(r, static_cast<std::int32_t>(n));
        } else {
            r->code = requete::SelectRien;
        }
        return f;
    }
    case genre_champ::GroupeOptions:
        // Without an index, a check-box group works on its current element; other option groups
        // keep the negative index.
        if (is_check_boxes(f) && index < 0) r->index = static_cast<std::int16_t>(f->current_element);
        return f;
    default: return f;
    }
}

// ---- The no-blank option -----------------------------------------------------------

void PROP_vRetireBlancs(char* text) {
    // While the option is off the text keeps its blanks. Only spaces at the end are cut, in place:
    // a text made of spaces becomes empty, and tabs stay.
    if (!text || !engine.no_blank) return;
    std::size_t n = std::strlen(text);
    while (n && text[n - 1] == ' ') text[--n] = 0;
}

win::BOOL CHAMP_bSansEspace() {
    return engine.no_blank;
}

win::BOOL CHAMP_bSetSansEspace(win::BOOL on) {
    // The previous setting is returned so that a caller can switch the option for a while and put
    // it back.
    const win::BOOL previous = engine.no_blank;
    engine.no_blank = on ? win::TRUE : win::FALSE;
    return previous;
}

void CHAMP_InitSansEspace(win::BOOL on) {
    CHAMP_bSetSansEspace(on);
}

} // namespace qx
