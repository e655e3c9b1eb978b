/*
 * Records the answer of an external command in the current command context: a key goes into the
 * context's reply buffer, a value into its status field, each with a status kind. The exported
 * reader then hands value and kind back to the host. Without a command context the setters change
 * nothing and the reader answers 0.
 */
#include "links/command_status.h"

#include "foundation/instance.h"

namespace qx {

namespace {
constexpr std::size_t kFlags = 0, kKey = 2, kKeyLength = 3;
constexpr unsigned char kKeyFlag = 0x80;
constexpr std::uint16_t kStatutValeur = 0, kStatutTouche = 1;
} // namespace

void CMD_RenvoieTouche(const char* key) {
    CMDCONTEXTE* command = EXE_pGetContexteCommande();
    char* reply = command ? command->reply : nullptr;
    if (!reply) return;
    bool ended = key == nullptr;
    // Once the end of the key is seen, no further character is read: "f1" gives 'F', '1', 0 and a
    // null key gives three zeros.
    for (std::size_t k = 0; k < kKeyLength; ++k) {
        char c = ended ? 0 : key[k];
        if (c == 0) ended = true;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        reply[kKey + k] = c;
    }
    reply[kFlags] = static_cast<char>(static_cast<unsigned char>(reply[kFlags]) | kKeyFlag);
}

void CMD_SetStatutRetour(CMDREPONSE*, const char* text, std::uint32_t value, std::uint16_t kind) {
    CMDCONTEXTE* command = EXE_pGetContexteCommande();
    if (!command) return;
    if (kind == statut_retour::Valeur) {
        command->status_value = value;
        command->status_kind = kStatutValeur;
    } else if (kind == statut_retour::Touche) {
        CMD_RenvoieTouche(text);
        command->status_kind = kStatutTouche;
    }
}

} // namespace qx

extern "C" std::uint32_t EXE_dwGetStatutRetour(std::uint16_t* kind) {
    const qx::CMDCONTEXTE* command = qx::EXE_pGetContexteCommande();
    if (kind) *kind = command ? command->status_kind : 0;
    return command ? command->status_value : 0;
}
