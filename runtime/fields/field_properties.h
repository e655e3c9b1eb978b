// The property engine: every operation that reads or changes a field through
// the language, the external command interface, the screen/file transfers or
// the focus machine is one property request (REQPROPRIETE). The dispatcher
// hands it to the handler of the field's kind; a kind handler serves the
// codes it knows and passes the others to the generic handler.
//
// Answers of every handler: 3 served (also when nothing changed), 4 not for
// this field kind, 2 failure already reported. For the language they become
// the call status 0, 32 and 2 (PROP_nStatut).
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

struct CADREAPPEL;
struct CHAMPOBJET;
struct CMDREPONSE; // the reply of the external command being run

namespace reponse_prop {
constexpr std::int16_t Echec = 2, Servi = 3, NonGere = 4;
}

// Request codes.
namespace requete {
constexpr std::int16_t Ecrit = 1, Lit = 2, LitTexte = 3, LitAffiche = 4, Modifie = 5, Ajoute = 6, Insere = 7,
                       Supprime = 8, SupprimeTout = 9, Positionne = 10, Etat = 11, Selection = 20,
                       SelectPlus = 21, SelectTout = 22, SelectMoins = 23, SelectRien = 24, Cherche = 31,
                       Occurrence = 32, Enregistre = 33, AfficheDepuis = 34, Reaffiche = 35,
                       AfficheDebut = 36, Formate1 = 37, Formate2 = 38, OperationFichier = 39,
                       AfficheI = 40, Libelle = 50, FichierOle = 51, Masque = 60, LigneEvt1 = 70,
                       LigneEvt2 = 71, LigneEvt3 = 72, Raz = 80, Recharge = 81, TableSomme = 82,
                       ArbreTri = 83, TableMode = 84;
}

// Option bits of the mode byte (for code 11 the mode is the new state bits).
namespace mode_prop {
constexpr std::uint8_t Option1 = 0x01, ChercheInexact = 0x02, SansBooleen = 0x08, ValeurTexte = 0x10,
                       SansResultat = 0x20, BlocBinaire = 0x80;
}

// Bits of the flags word.
namespace drapeau_prop {
constexpr std::uint16_t Fenetres = 0x01, // apply the change to the windows
    Stocke = 0x02,                       // store the new state in the field
    ForceCache = 0x04,                   // the field sits on a pane that is not shown
    GardeActif = 0x08,                   // keep the control enabled when display only
    SansFocus = 0x10,                    // leave the focus and the windows alone
    Interne = 0x100;                     // cleared by the dispatcher
}

// The state bits of a field the state requests change (the state byte's
// other bits are kept), and the state as a redraw switch.
constexpr std::uint8_t kMasqueEtat = 0x47;
namespace etat_vue {
constexpr std::uint8_t Actif = 0, Cache = 1, Grise = 2, Inactif = 4;
}

struct REQPROPRIETE {
    std::int16_t code;
    // 0-based item, row, option or column; -1 none or the current one; with
    // an index list, its entry count.
    std::int16_t index;
    std::int16_t reserved;
    std::int16_t second_index; // code 31: the item the search starts from
    // NUL-terminated text; with BlocBinaire a block of block_length bytes;
    // for the codes with an index list, its 32-bit entries.
    char* buffer;
    std::uint8_t mode;
    std::uint8_t current_state; // code 11: the state bits before the change
    std::uint16_t flags;
    win::HDWP deferred; // showing and hiding go into this batch when set
    std::uint32_t out_value;
    std::uint32_t block_length;
    std::uint32_t buffer_capacity;
    CADREAPPEL* frame;     // receives a read value; null outside a language call
    CMDREPONSE* reply;     // used when the frame is null
    void* calling_context; // for handlers that start resumable calls
};

// A kind handler: (field, request, TRUE when the request has no call frame).
using PROPHANDLER = std::int16_t (*)(CHAMPOBJET*, REQPROPRIETE*, win::BOOL);

// The single entry of the engine.
std::int16_t PROP_nTraiteChamp(CHAMPOBJET* field, REQPROPRIETE* request, CADREAPPEL* frame);
// The handler common to all kinds; always 3.
std::int16_t PROP_nTraiteGenerique(CHAMPOBJET* field, REQPROPRIETE* request, win::BOOL no_frame);
// The call status of an answer: 0, 32 or 2.
std::uint16_t PROP_nStatut(std::int16_t answer);

// Sets up a request for `code` with the index the language gives (1-based;
// 0 and -1 pass unchanged) and answers the field that serves it (an
// occurrence of an edit-field array). The request's buffer must be set
// before: a list's written value is read from it and it becomes the index
// list (room for one 32-bit entry).
CHAMPOBJET* PROP_pPrepare(CHAMPOBJET* field, REQPROPRIETE* request, std::int16_t index, std::int16_t code);

// Result setters: to the call frame when the request has one, else to the
// command reply.
void PROP_RetourneValeur(REQPROPRIETE* request, const char* text);
void PROP_RetourneValeurChaine(REQPROPRIETE* request, const char* text, int length);
// Value type 4 a 32-bit integer, 5 and 6 a real, 7 a currency number
// (message 281 when the text does not fit), any other a 16-bit integer.
void PROP_RetourneValeurTypee(REQPROPRIETE* request, const char* text, int value_type);
void PROP_RetourneEntier(REQPROPRIETE* request, std::int16_t value);
// A text into the request's buffer, cut to its capacity (none: nothing).
void PROP_vCopieDansBuffer(REQPROPRIETE* request, const char* text);

// The index list of a request (the buffer seen as 32-bit entries).
void PROP_InitIndices(REQPROPRIETE* request, std::int32_t* entries);
void PROP_AjouteIndice(REQPROPRIETE* request, std::int32_t index);
std::int32_t PROP_nGetIndice(const REQPROPRIETE* request, int n);

// The no-blank option of written values (on by default): trailing blanks
// are removed from the texts written into fields.
win::BOOL CHAMP_bSansEspace();
win::BOOL CHAMP_bSetSansEspace(win::BOOL on);
// The instance start's member: switches the option on.
void CHAMP_InitSansEspace(win::BOOL on);
// Drops the trailing blanks of a written text while the option is on.
void PROP_vRetireBlancs(char* text);

// ---- States ------------------------------------------------------------------

// 0 when nothing changes, else 1; stores the new bits when the request asks.
win::BOOL PROP_bAppliqueEtat(CHAMPOBJET* field, REQPROPRIETE* request);
// Shows, hides, enables and disables the field window and its control
// window by the request's state; answers the state switch used.
int PROP_nRedessine(win::HWND field_window, win::HWND control_window, REQPROPRIETE* request);
// Changes a field's state keeping the focus consistent: a field that held
// the focus and becomes unusable passes it to the next one. Answers 1, or
// with SansFocus the request's out value. `deferred` may be null.
std::uint32_t PROP_nAppliqueAvecFocus(CHAMPOBJET* field, std::uint8_t current_bits, std::uint8_t new_bits,
                                      std::int16_t index, std::uint16_t flags, win::HDWP* deferred,
                                      CMDREPONSE* reply);

// The field's state bits (mask 0x47) as its containers make them; `item` is
// an option number (1-based) of an option group, or -1.
std::uint8_t CHAMP_nGetEtat(CHAMPOBJET* field, int item);
// The state an option item shows inside its group: a hidden group hides it,
// a greyed or display-only group lends its state to an active item.
std::uint8_t CHAMP_nEtatDansGroupe(std::uint8_t group_state, std::uint8_t item_state);
// The modified bit (0x08 of the state byte): setting it marks the owner
// table, the group and the container; clearing it clears them only when
// none of their other members is still modified.
void CHAMP_SetModifie(CHAMPOBJET* field, win::BOOL on);
win::BOOL CHAMP_bModifie(const CHAMPOBJET* field);
// The edit-flags word: 0x01 not modifiable (kept on the owner table for a
// column), 0x02 scroll in progress.
namespace edition_champ {
constexpr std::uint16_t NonModifiable = 0x01, Defilement = 0x02;
}
win::BOOL CHAMP_bModifiable(const CHAMPOBJET* field);
win::BOOL CHAMP_bSetModifiable(CHAMPOBJET* field, win::BOOL on); // previous answer
win::BOOL CHAMP_bHorsDefilement(const CHAMPOBJET* field);
std::uint16_t CHAMP_bSetHorsDefilement(CHAMPOBJET* field, win::BOOL on); // previous bit, 0x02 or 0

} // namespace qx
