// The handlers of the property table: what a property does on each kind of
// object when the language writes or reads it. Each gets the call frame the
// write and read paths build (argument 1 the object, 2 its kind, 3 index 1,
// 4 the value written).
#pragma once

#include "language/registry/call_frame.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;
struct FENCONTEXTE;

// The object a property call is about, as its frame carries it.
struct PROPOBJET {
    std::uint32_t object;
    std::uint8_t kind;   // genre_objet, or 100 + n for pane n
    std::int16_t index;  // 1-based, -1 none
    CHAMPOBJET* field;   // the object when it is a live field (kinds 4, 6, 7)
    FENCONTEXTE* window; // the object when it is a live window (kinds 3, 5 and panes)
};
PROPOBJET PROP_Objet(const CADREAPPEL* frame);
// Raises 2791 "not available" with the property's name: what a handler
// answers for an object whose behaviour this version does not have.
win::BOOL PROP_bNonDisponible(CADREAPPEL* frame);

// The language's state bits (1 display only, 2 hidden, 4 greyed) and the
// field's (0x04, 0x01, 0x02).
std::uint8_t PROP_nEtatDepuisLangage(std::int32_t bits);
std::uint16_t PROP_nEtatVersLangage(std::uint8_t state);

// The language's type code of a field (Type).
std::uint16_t PROP_nLangueType(const CHAMPOBJET* field);

// The name of the input mask of an edit field into `buffer` (`capacity`
// bytes, NUL terminated); its length. Empty for other kinds.
int CHAMP_pszNomMasque(const CHAMPOBJET* field, char* buffer, std::size_t capacity);

// A field's position in its window's scrolled coordinates, and its size.
void CHAMP_GetPositionDefilee(const CHAMPOBJET* field, int out[4]);

// A scroll bar's range and page, 32769 keeping the stored value; FALSE for
// another kind, a maximum below the minimum or a span above 32767.
constexpr std::int32_t kBorneGardee = 32769;
win::BOOL PROP_bSetBornes(CHAMPOBJET* field, std::int32_t minimum, std::int32_t maximum, std::int32_t page);
win::BOOL PROP_bGetBornes(const CHAMPOBJET* field, std::int32_t* minimum, std::int32_t* maximum,
                          std::int32_t* page);

// TRUE when a field of the window's ring is modified.
win::BOOL PROP_bModifieFenetre(const CHAMPOBJET* ring);

// Write handlers.
win::BOOL PROP_Etat(CADREAPPEL* f);
win::BOOL PROP_Message(CADREAPPEL* f);
win::BOOL PROP_Ligne(CADREAPPEL* f);
win::BOOL PROP_Colonne(CADREAPPEL* f);
win::BOOL PROP_Hauteur(CADREAPPEL* f);
win::BOOL PROP_Largeur(CADREAPPEL* f);
win::BOOL PROP_Taille(CADREAPPEL* f);
win::BOOL PROP_BorneMin(CADREAPPEL* f);
win::BOOL PROP_BorneMax(CADREAPPEL* f);
win::BOOL PROP_AvanceRapide(CADREAPPEL* f);
win::BOOL PROP_Modifie(CADREAPPEL* f);
win::BOOL PROP_Note(CADREAPPEL* f);
win::BOOL PROP_Couleur(CADREAPPEL* f);
win::BOOL PROP_CouleurFond(CADREAPPEL* f);
win::BOOL PROP_Curseur(CADREAPPEL* f);
win::BOOL PROP_FinCurseur(CADREAPPEL* f);
win::BOOL PROP_DnDSource(CADREAPPEL* f);
win::BOOL PROP_DnDCible(CADREAPPEL* f);
win::BOOL PROP_Police(CADREAPPEL* f);
win::BOOL PROP_MasqueSaisie(CADREAPPEL* f);
win::BOOL PROP_DeviseAffichage(CADREAPPEL* f);
win::BOOL PROP_DeviseMemoire(CADREAPPEL* f);
win::BOOL PROP_MenuContextuel(CADREAPPEL* f);
// Bulle: a field's tooltip; CurseurSouris: a field's or window's cursor.
win::BOOL PROP_Bulle(CADREAPPEL* f);
win::BOOL PROP_CurseurSouris(CADREAPPEL* f);
// Nouveau: tables only.
win::BOOL PROP_Nouveau(CADREAPPEL* f);
// Libellé: a window's title; a field's caption.
win::BOOL PROP_Libelle(CADREAPPEL* f);
// Nom, Occurrence, EnCours, Vide, FichierOLE, Type, FormatRetourné.
win::BOOL PROP_SansEffet(CADREAPPEL* f);

// Read handlers.
win::BOOL PROP_LitEtat(CADREAPPEL* f);
win::BOOL PROP_LitMessage(CADREAPPEL* f);
win::BOOL PROP_LitLigne(CADREAPPEL* f);
win::BOOL PROP_LitColonne(CADREAPPEL* f);
win::BOOL PROP_LitLargeur(CADREAPPEL* f);
win::BOOL PROP_LitHauteur(CADREAPPEL* f);
win::BOOL PROP_LitNom(CADREAPPEL* f);
win::BOOL PROP_LitOccurrence(CADREAPPEL* f);
win::BOOL PROP_LitTaille(CADREAPPEL* f);
win::BOOL PROP_LitBorneMin(CADREAPPEL* f);
win::BOOL PROP_LitBorneMax(CADREAPPEL* f);
win::BOOL PROP_LitAvanceRapide(CADREAPPEL* f);
win::BOOL PROP_LitModifie(CADREAPPEL* f);
win::BOOL PROP_LitNote(CADREAPPEL* f);
win::BOOL PROP_LitCouleur(CADREAPPEL* f);
win::BOOL PROP_LitCouleurFond(CADREAPPEL* f);
win::BOOL PROP_LitLibelle(CADREAPPEL* f);
win::BOOL PROP_LitCurseur(CADREAPPEL* f);
win::BOOL PROP_LitFinCurseur(CADREAPPEL* f);
win::BOOL PROP_LitDnDSource(CADREAPPEL* f);
win::BOOL PROP_LitDnDCible(CADREAPPEL* f);
win::BOOL PROP_LitFichierOLE(CADREAPPEL* f);
win::BOOL PROP_LitPolice(CADREAPPEL* f);
win::BOOL PROP_LitMasqueSaisie(CADREAPPEL* f);
win::BOOL PROP_LitDeviseAffichage(CADREAPPEL* f);
win::BOOL PROP_LitDeviseMemoire(CADREAPPEL* f);
win::BOOL PROP_LitMenuContextuel(CADREAPPEL* f);
win::BOOL PROP_LitType(CADREAPPEL* f);
win::BOOL PROP_LitBulle(CADREAPPEL* f);
// EnCours: FALSE.
win::BOOL PROP_LitFaux(CADREAPPEL* f);
// Nouveau and Vide: what only tables answer; 0 for other objects.
win::BOOL PROP_LitTable(CADREAPPEL* f);
// CurseurSouris and FormatRetourné: an empty text.
win::BOOL PROP_LitVide(CADREAPPEL* f);

} // namespace qx
