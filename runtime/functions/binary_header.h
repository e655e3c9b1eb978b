// The "BI5" header that begins every binary value: 73 fixed bytes, then the
// source file's name and its NUL. Read and written over bytes, little-endian.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

namespace bin_entete {
constexpr std::size_t Magique = 0, TailleEntete = 3, Indicateur1 = 5, Indicateur2 = 6, Genre = 7,
                      Commentaire = 9, Annee = 42, Mois = 44, Jour = 46, Heure = 48, Minute = 50,
                      Seconde = 51, TailleDonnees = 52, LongueurNom = 56, Reference = 57, Reference2 = 61,
                      Reference3 = 63, Reference4 = 65, TailleTotale = 69, Nom = 73;
constexpr std::size_t Fixe = 73;
constexpr std::uint16_t TailleMax = 334;
constexpr int NomMax = 260;
constexpr int CommentaireMax = 32;
constexpr std::size_t Bloc16 = 16; // the deferred-read reference and the total size
} // namespace bin_entete

// A header buffer holds at least bin_entete::TailleMax bytes.
void BIN_vInitEntete(std::uint8_t* header);
void BIN_vSetMagique(std::uint8_t* header);
win::BOOL BIN_bEnteteValide(const std::uint8_t* header);
void BIN_vSetIndicateur1(std::uint8_t* header, int on);
void BIN_vSetIndicateur2(std::uint8_t* header, int on);
void BIN_vSetGenre(std::uint8_t* header, std::uint16_t kind);
void BIN_vSetDate(std::uint8_t* header, std::uint16_t year, std::uint16_t month, std::uint16_t day);
void BIN_vSetHeure(std::uint8_t* header, std::uint16_t hour, std::uint8_t minute, std::uint8_t second);
void BIN_vSetTailleDonnees(std::uint8_t* header, std::uint32_t size);
// At most 32 characters, the NUL after them and at offset 41 in any case.
void BIN_vSetCommentaire(std::uint8_t* header, const char* comment);
// The reference the database engine reads deferred data by (its four words)
// and the total size of the block once that data is read.
void BIN_vSetReference(std::uint8_t* header, std::uint32_t word1, std::uint16_t word2, std::uint16_t word3,
                       std::uint32_t word4, std::uint32_t total_size);
// Stores at most 260 characters of the name and its length, then the header
// size; answers the header.
std::uint8_t* BIN_pSetNom(std::uint8_t* header, const char* name);
// The header size from the stored name length: the fixed part, the name and
// its terminator (74 + length).
void BIN_vSetTailleEntete(std::uint8_t* header);

win::BOOL BIN_bIndicateur1(const std::uint8_t* header);
win::BOOL BIN_bIndicateur2(const std::uint8_t* header);
std::uint16_t BIN_nGenre(const std::uint8_t* header);
std::uint16_t BIN_nTailleEntete(const std::uint8_t* header);
std::uint32_t BIN_lTailleDonnees(const std::uint8_t* header);
// The header size and the data size together: what the block holds.
std::uint32_t BIN_lTailleTotale(const std::uint8_t* header);
void BIN_vGetDate(const std::uint8_t* header, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day);
void BIN_vGetHeure(const std::uint8_t* header, std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* second);
// Copies at most n characters of the stored name, stopping at its end, and
// terminates the buffer there (it holds n + 1 bytes); answers the buffer.
char* BIN_pszGetNom(const std::uint8_t* header, char* buffer, int n);
// The same for the comment (at most 32 characters).
char* BIN_pszGetCommentaire(const std::uint8_t* header, char* buffer, int n);
// Copies the 16 bytes of the deferred-read reference and the total size.
void BIN_vGetBloc16(const std::uint8_t* header, std::uint8_t* buffer);

} // namespace qx
