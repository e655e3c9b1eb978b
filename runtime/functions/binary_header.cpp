/*
 * Reads and writes the header in place, each function working on the caller's bytes at the fixed
 * offsets of bin_entete and keeping no state of its own. BIN_vInitEntete goes first, since it
 * clears what the other setters store. The name decides where the data begins: BIN_pSetNom stores
 * a header size that grows with it, and both BIN_bEnteteValide and BIN_lTailleTotale rely on that
 * stored size.
 */
#include "functions/binary_header.h"

#include "layer/bytes.h"

#include <algorithm>
#include <cstring>

namespace qx {

namespace e = bin_entete;

void BIN_vInitEntete(std::uint8_t* h) {
    // Clears offsets 0 to 73, the fixed part and the first name byte, so a new header has an
    // empty, terminated name. Its stored header size remains 0 until a name is set or
    // BIN_vSetTailleEntete runs.
    std::memset(h, 0, e::Fixe + 1);
    BIN_vSetMagique(h);
}

void BIN_vSetMagique(std::uint8_t* h) { std::memcpy(h + e::Magique, "BI5", 3); }

win::BOOL BIN_bEnteteValide(const std::uint8_t* h) {
    if (std::memcmp(h + e::Magique, "BI5", 3) != 0)
        return win::FALSE;
    std::uint16_t kind = bytes::get_u16(h, e::Genre);
    // The largest size, 334, is 73 fixed bytes, 260 name characters and the NUL. A header fresh
    // from BIN_vInitEntete is refused, because its kind is still 0.
    return BIN_nTailleEntete(h) <= e::TailleMax && kind >= 1 && kind <= 4 && h[e::Indicateur1] <= 1;
}

void BIN_vSetIndicateur1(std::uint8_t* h, int on) { h[e::Indicateur1] = on ? 1 : 0; }
void BIN_vSetIndicateur2(std::uint8_t* h, int on) { h[e::Indicateur2] = on ? 1 : 0; }
void BIN_vSetGenre(std::uint8_t* h, std::uint16_t kind) { bytes::put_u16(h, e::Genre, kind); }

void BIN_vSetDate(std::uint8_t* h, std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    bytes::put_u16(h, e::Annee, year);
    bytes::put_u16(h, e::Mois, month);
    bytes::put_u16(h, e::Jour, day);
}

void BIN_vSetHeure(std::uint8_t* h, std::uint16_t hour, std::uint8_t minute, std::uint8_t second) {
    bytes::put_u16(h, e::Heure, hour);
    h[e::Minute] = minute;
    h[e::Seconde] = second;
}

void BIN_vSetTailleDonnees(std::uint8_t* h, std::uint32_t size) { bytes::put_u32(h, e::TailleDonnees, size); }

void BIN_vSetCommentaire(std::uint8_t* h, const char* comment) {
    // The bounded length lets a comment of 32 characters or more be cut without reading further; a
    // null one counts as empty.
    std::size_t n = comment ? strnlen(comment, e::CommentaireMax) : 0;
    if (n)
        std::memcpy(h + e::Commentaire, comment, n);
    h[e::Commentaire + n] = 0;
    // Offset 41 is the last byte before the year at 42. With a short comment, the bytes between
    // the two NULs keep their earlier content.
    h[e::Commentaire + e::CommentaireMax] = 0;
}

void BIN_vSetReference(std::uint8_t* h, std::uint32_t word1, std::uint16_t word2, std::uint16_t word3,
                       std::uint32_t word4, std::uint32_t total_size) {
    // The words fill offsets 57 to 68 and the total follows at 69 to 72: one unbroken run, which
    // BIN_vGetBloc16 copies whole. BIN_lTailleTotale does not read this stored total.
    bytes::put_u32(h, e::Reference, word1);
    bytes::put_u16(h, e::Reference2, word2);
    bytes::put_u16(h, e::Reference3, word3);
    bytes::put_u32(h, e::Reference4, word4);
    bytes::put_u32(h, e::TailleTotale, total_size);
}

std::uint8_t* BIN_pSetNom(std::uint8_t* h, const char* name) {
    std::size_t n = name ? strnlen(name, e::NomMax) : 0;
    if (n)
        std::memcpy(h + e::Nom, name, n);
    h[e::Nom + n] = 0;
    h[e::LongueurNom] = static_cast<std::uint8_t>(std::min<std::size_t>(n, 255));
    // The length byte cannot hold 256 to 260; the header size keeps the name
    // actually stored so that the data offset stays right.
    bytes::put_u16(h, e::TailleEntete, static_cast<std::uint16_t>(e::Fixe + 1 + n));
    // Recomputing from the length byte is right only up to 255. A name of 258 gives size 332, but
    // its length byte of 255 would give 329 and place the data three bytes early.
    if (n <= 255)
        BIN_vSetTailleEntete(h);
    return h;
}

void BIN_vSetTailleEntete(std::uint8_t* h) {
    bytes::put_u16(h, e::TailleEntete, static_cast<std::uint16_t>(e::Fixe + 1 + h[e::LongueurNom]));
}

win::BOOL BIN_bIndicateur1(const std::uint8_t* h) { return h[e::Indicateur1] == 1 ? win::TRUE : win::FALSE; }
win::BOOL BIN_bIndicateur2(const std::uint8_t* h) { return h[e::Indicateur2] == 1 ? win::TRUE : win::FALSE; }
std::uint16_t BIN_nGenre(const std::uint8_t* h) { return bytes::get_u16(h, e::Genre); }
std::uint16_t BIN_nTailleEntete(const std::uint8_t* h) { return bytes::get_u16(h, e::TailleEntete); }
std::uint32_t BIN_lTailleDonnees(const std::uint8_t* h) { return bytes::get_u32(h, e::TailleDonnees); }
// Adds up the two stored sizes, so the name must be set first: a 10-character name (header 84)
// with 1000 data bytes gives 1084.
std::uint32_t BIN_lTailleTotale(const std::uint8_t* h) { return BIN_nTailleEntete(h) + BIN_lTailleDonnees(h); }

void BIN_vGetDate(const std::uint8_t* h, std::uint16_t* year, std::uint16_t* month, std::uint16_t* day) {
    *year = bytes::get_u16(h, e::Annee);
    *month = bytes::get_u16(h, e::Mois);
    *day = bytes::get_u16(h, e::Jour);
}

void BIN_vGetHeure(const std::uint8_t* h, std::uint16_t* hour, std::uint16_t* minute, std::uint16_t* second) {
    *hour = bytes::get_u16(h, e::Heure);
    *minute = h[e::Minute];
    *second = h[e::Seconde];
}

namespace {
// At most n (and the field's own limit) characters of a stored text, ended.
char* copy_text(const std::uint8_t* h, std::size_t at, int field_max, char* buffer, int n) {
    // A negative n becomes 0 and yields an empty text; one above the field's limit is lowered to
    // it, so the scan stays inside the field.
    int limit = std::clamp(n, 0, field_max);
    std::size_t len = strnlen(reinterpret_cast<const char*>(h + at), static_cast<std::size_t>(limit));
    std::memcpy(buffer, h + at, len);
    buffer[len] = 0;
    return buffer;
}
} // namespace

// The name is measured by its NUL and not by the length byte, so names of 256 to 260 characters
// come back whole.
char* BIN_pszGetNom(const std::uint8_t* h, char* buffer, int n) { return copy_text(h, e::Nom, e::NomMax, buffer, n); }

char* BIN_pszGetCommentaire(const std::uint8_t* h, char* buffer, int n) {
    return copy_text(h, e::Commentaire, e::CommentaireMax, buffer, n);
}

void BIN_vGetBloc16(const std::uint8_t* h, std::uint8_t* buffer) { std::memcpy(buffer, h + e::Reference, e::Bloc16); }

} // namespace qx
