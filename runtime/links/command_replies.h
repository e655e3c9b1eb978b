// Answers of the external command being run: a text datum, a long text, a
// typed value, a 16-bit integer, a number with a content. Each goes into the
// structured reply record of the command when it has one, else into the
// reply buffer of the global command context, whose layout the host reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

// The structured reply record a host hands to a command; the runtime reads
// and writes only the bytes named here.
namespace reponsecmd {
constexpr std::size_t Flags = 299, Entier = 310, Long = 312, Reel = 316, Texte = 324, LongueurTexte = 259,
                      TexteLong = 619, LongueurTexteLong = 623, Taille = 631;
// Flags of what the record holds.
constexpr std::uint16_t AEntier = 0x0004, ALong = 0x0008, AReel = 0x0010, ATexte = 0x0020, ATexteLong = 0x0100;
} // namespace reponsecmd

struct CMDREPONSE {
    std::uint8_t b[reponsecmd::Taille];
};

// The reply buffer: its flags byte, the datum's length and the datum (at
// most 205 characters, not NUL-terminated), the address and full length of
// a long text.
namespace tamponcmd {
constexpr std::size_t Flags = 0, AdresseLongue = 5, LongueurLongue = 9, LongueurDonnee = 47, Donnee = 48,
                      TailleDonnee = 205;
// Flag bits: a datum, a number with a content, and the datum's type (0 text,
// 1 16-bit integer, 2 32-bit integer, 3 and 4 reals, 5 a long text).
constexpr std::uint8_t ADonnee = 0x10, NumeroContenu = 0x08, Entier = 1, EntierLong = 2, Reel5 = 3, Reel6 = 4,
                       Longue = 5;
} // namespace tamponcmd

void CMD_RenvoieDonnee(CMDREPONSE* reply, const char* text);
void CMD_RenvoieDonneeLongue(CMDREPONSE* reply, const char* text, int length);
// `value_type` 4 a 32-bit integer, 5 and 6 a real, 7 a text, any other a
// 16-bit integer, all given as text.
void CMD_RenvoieValeur(CMDREPONSE* reply, const char* text, int value_type);
void CMD_RenvoieEntier(CMDREPONSE* reply, std::int16_t value);
// A number and a content text (a check box's "1" and "O").
void CMD_RenvoieNumeroContenu(CMDREPONSE* reply, const char* number, const char* content);

} // namespace qx
