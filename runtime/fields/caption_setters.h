// Captions of fields: the one entry point that sets a field's caption
// (`Libellé`), its setters by kind, the two control texts it also takes
// (a colour text, byte 31 and 'C', and a style text, byte 31 and an
// operation), and the keyboard mnemonics that captions name with '&'.
#pragma once

#include "drawing/colours.h"
#include "win/types.h"

#include <cstdint>

namespace qx {

struct CHAMPOBJET;

// Sets the caption of a field by its kind: static texts, edits, buttons,
// lists, combos, image buttons and images (an existing file or library
// member of that name is shown as the image), option groups, tables. TRUE
// when stored; FALSE for a kind without caption or a caption that could not
// be stored (the old one is kept).
win::BOOL CHAMP_bSetLibelle(CHAMPOBJET* field, const char* text);

// The setters by kind: static text, edit, button, list, combo, option
// group, and image buttons and images, whose caption holding graphic-string
// commands is drawn on the field's drawing surface, over its image.
win::BOOL CHAMP_bSetLibelleSaisie(CHAMPOBJET* field, const char* text);
win::BOOL CHAMP_bSetLibelleSaisie3(CHAMPOBJET* field, const char* text);
win::BOOL CHAMP_bSetLibelleListe(CHAMPOBJET* field, const char* text);
win::BOOL CHAMP_bSetLibelleListeBox(CHAMPOBJET* field, const char* text);
win::BOOL CHAMP_bSetLibelleCombo(CHAMPOBJET* field, const char* text);
win::BOOL CHAMP_bSetLibelleOptions(CHAMPOBJET* field, const char* text);
win::BOOL CHAMP_bSetLibelleImage(CHAMPOBJET* field, const char* text);

// A colour text ("\x1f" "C", then ESC 'F' background and ESC 'T' text
// commands, each followed by 'D' or a colour of the graphic strings) applied
// to up to `maximum` colour blocks. Answers (text colours set << 16) |
// backgrounds set; 0 when the text is not a colour text. An empty rest sets
// the default colours; commands past `maximum` blocks are read and ignored.
std::uint32_t CHAMP_nAppliqueCouleurs(const char* text, COULEURBLOC* blocks, int maximum);

// A style text ("\x1f", an optional operation 'A', 'O', 'R' or 'X', a
// decimal number) applied to the style word of an edit, combo or table
// field; TRUE when the text is one (the word changed), FALSE otherwise.
win::BOOL CHAMP_bAppliqueStyle(std::int16_t kind, const char* text, std::uint16_t* style);

// The mnemonic code of a caption: the character after its first single '&'
// ("&&" stands for itself), a small letter put in capitals, OR 0x2000; 0
// when there is none.
std::uint16_t CHAMP_nMnemoniqueTexte(const char* text);
// Registers the mnemonic of the text for the field (nothing for none).
void CHAMP_nMnemonique(CHAMPOBJET* field, std::uint16_t extra, const char* text);

// Recomputes the field's graphic-string flag from its caption text.
void CHAMP_vMarqueLibelle(CHAMPOBJET* field, const char* text);
// Repaints the field after a colour or style change.
win::BOOL CHAMP_bRedessineLibelle(CHAMPOBJET* field);

} // namespace qx
