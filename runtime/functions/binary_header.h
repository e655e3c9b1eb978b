// The "BI5" header that begins every binary value: 73 fixed bytes, then the
// source file's name and its NUL. Read and written over bytes, little-endian.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

namespace bin_entete {
constexpr std::size_t Magique = 0, TailleEntete = 3, Indicateur1 = 5, Indicateur2 = 6, Genre = 7,
                      Commentaire = 9, Annee = 42, Mois = 44, Jour = 46, Heure = 48, Minute = 50,
                      Seconde = 51, TailleDonnees = 52, LongueurNom = 56, Reference = 57, TailleTotale = 69,
                      Nom = 73;
constexpr std::size_t Fixe = 73;
constexpr std::uint16_t TailleMax = 334;
constexpr int NomMax = 260;
constexpr int CommentaireMax = 32;
} // namespace bin_entete

// A header buffer holds at least bin_entete::TailleMax bytes.
void BIN_vInitEntete(std::uint8_t* header);
win::BOOL BIN_bEnteteValide(const std::uint8_t* header);
void BIN_vSetIndicateur1(std::uint8_t* header, int on);
void BIN_vSetIndicateur2(std::uint8_t* header, int on);
void BIN_vSetGenre(std::uint8_t* header, std::uint16_t kind);
void BIN_vSetDate(std::uint8_t* header, std::uint16_t year, std::uint16_t month, std::uint16_t day);
void BIN_vSetHeure(std::uint8_t* header, std::uint16_t hour, std::uint8_t minute, std::uint8_t second);
void BIN_vSetTailleDonnees(std::uint8_t* header, std::uint32_t size);
// Stores at most 260 characters of the name and its length, then the header
// size; answers the header.
std::uint8_t* BIN_pSetNom(std::uint8_t* header, const char* name);
// The header size from the stored name length: the fixed part, the name and
// its terminator (74 + length).
void BIN_vSetTailleEntete(std::uint8_t* header);

std::uint16_t BIN_nTailleEntete(const std::uint8_t* header);
std::uint32_t BIN_lTailleDonnees(const std::uint8_t* header);
void BIN_vGetDate(const std::uint8_t* header, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day);
void BIN_vGetHeure(const std::uint8_t* header, std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* second);
// Copies at most n characters of the stored name, stopping at its end, and
// terminates the buffer there (it holds n + 1 bytes); answers the buffer.
char* BIN_pszGetNom(const std::uint8_t* header, char* buffer, int n);

} // namespace qx
