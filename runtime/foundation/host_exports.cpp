// The exports through which the host runs commands, opens projects and
// windows, and reaches the language's functions and names. Each checks the
// instance where it must and hands the call on.
#include "foundation/instance_flags.h"
#include "language/registry/library_registry.h"
#include "links/pending.h"
#include "windows/pending.h"
#include "windows/window_opening.h"

#include <cstdint>
#include <cstring>

namespace {

// Command texts are at most 255 characters; a reply fills at most 4096 bytes.
constexpr std::size_t kLongestReply = 4096;

} // namespace

extern "C" {

void QXCALLC(char* text) {
    if (text)
        qx::CMD_ExecuteTexte(text);
}

// The text comes after its length byte. It is run from a terminated copy,
// whose reply goes back into the caller's text, never beyond its length.
void QXCALLP(unsigned char* text) {
    if (!text || text[0] == 0)
        return;
    std::size_t length = text[0];
    char copy[kLongestReply + 1] = {};
    std::memcpy(copy, text + 1, length);
    qx::CMD_ExecuteTexte(copy);
    std::size_t reply = strnlen(copy, length);
    std::memcpy(text + 1, copy, reply);
    text[0] = static_cast<unsigned char>(reply);
}

void QXCALLVB(char* text) { QXCALLC(text); }

std::uint32_t EXE_Commande(const char* command, void* reply_record) {
    return qx::CMD_bCommandeStructuree(command, reply_record);
}

void AffTexteLongC(const char* field, const char* text, std::uint32_t length, std::uint32_t unused) {
    qx::CMD_AffTexteLongC(field, text, static_cast<std::uint16_t>(length), unused);
}

void AffTexteLongP(const unsigned char* field, const char* text, std::uint32_t length, std::uint32_t unused) {
    qx::CMD_AffTexteLongP(field, text, static_cast<std::uint16_t>(length), unused);
}

std::uint32_t EXE_Projet(char* reply, void* focus_callback, std::uint32_t value, const char* project) {
    return qx::EXE_nLanceProjet(reply, focus_callback, value, project) ? 1 : 0;
}

std::uint32_t EXE_Ouvre(char* reply, void* focus_callback, std::uint32_t value, win::HWND parent,
                        std::uint32_t no_stop_mark, const char* window) {
    return qx::EXE_nOuvreFenetre(reply, focus_callback, value, parent, no_stop_mark != 0, window) ? 1 : 0;
}

void EXE_AppelFonc(std::uint32_t code, void* frame) {
    qx::QRINTERF_vAppelleFonction(static_cast<std::uint16_t>(code), static_cast<qx::CADREAPPEL*>(frame));
}

// Answers the kind of the name (1 function, 2 constant, 3 predefined
// variable, 0 unknown) with its library number, its code and 1 when the name
// given was the English one.
std::int16_t EXE_wGetIdent(const char* name, std::uint16_t* library, std::uint16_t* code, std::uint16_t* english,
                           std::uint32_t instance) {
    if (!qx::EXE_bInstanceValide(instance))
        return 0;
    std::uint16_t found = 0;
    win::BOOL is_english = win::FALSE;
    const int kind = qx::QRINTERF_nChercheNom(qx::QRINTERF_pGetTable(), name, nullptr, &found, &is_english);
    if (kind) {
        if (library)
            *library = static_cast<std::uint16_t>(found >> 8);
        if (code)
            *code = found;
        if (english)
            *english = is_english ? 1 : 0;
    }
    return static_cast<std::int16_t>(kind);
}

// Names are answered as pointers (their full width on this system).
const char* EXE_pszGetNom(std::uint32_t kind, std::uint32_t code, std::uint32_t english, std::uint32_t instance) {
    if (!qx::EXE_bInstanceValide(instance))
        return nullptr;
    return qx::QRINTERF_pszGetNom(qx::QRINTERF_pGetTable(), static_cast<int>(kind), code, english != 0);
}

const char* EXE_pszGetNomDLL(const char* name, std::uint32_t instance) {
    if (!qx::EXE_bInstanceValide(instance))
        return nullptr;
    return qx::QRINTERF_pszNomDLLFonction(qx::QRINTERF_pGetTable(), name);
}

void QSIPPARTAGE(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t, std::uint32_t) {}

void EXE_ArretBrutal(std::uint32_t) {}

} // extern "C"
