// Message texts of the runtime and message boxes: French text of id N,
// English text of id N + 10000, the type digit first (2: fatal) and a
// wvsprintf format after it; the application's own message file first when one
// is set; the last message kept for the host; fatal messages ending the
// process after the full termination.
#pragma once

#include "win/types.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace qx {

struct BIBCONTEXTE;

constexpr int kTailleTexte = 257;   // usable bytes of the text buffer
constexpr int kTailleMessage = 457; // characters of a formatted message
constexpr std::uint32_t kDecalageAnglais = 10000;

// ---- Main loader -----------------------------------------------------------

void MSG_vInit(const char* module_name, const char* module_directory);
void MSG_vTermine(BIBCONTEXTE* library_context);

// TRUE when a text was loaded into the text buffer.
win::BOOL MSG_bChargeTexte(BIBCONTEXTE* library_context, std::uint32_t id);
// Formats into out (kTailleMessage + 1 bytes); answers the type digit, or -1
// when the id has no text.
int MSG_nFormateV(BIBCONTEXTE* library_context, std::uint32_t id, char* out, va_list args);
void MSG_vErreurV(BIBCONTEXTE* library_context, std::uint32_t id, va_list args);
int MSG_bErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...);
void* MSG_pErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...);
int MSG_nErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...);
// The second buffer, formatted; nothing shown.
const char* MSG_pszFormate(BIBCONTEXTE* library_context, std::uint32_t id, ...);
// A question box by the text's type digit (3-6); -1 for any other type.
int MSG_nBoiteV(BIBCONTEXTE* library_context, win::HWND owner, std::uint32_t id, va_list args);
int MSG_nBoite(BIBCONTEXTE* library_context, win::HWND owner, std::uint32_t id, ...);
// The text buffer, type digit first.
const char* MSG_pszGetTexte(BIBCONTEXTE* library_context, std::uint32_t id);

int MSG_nNoteErreur(std::uint32_t id);
int MSG_nNoteErreurMoinsUn(std::uint32_t id);
// The last message (at most n characters; out holds n + 1); then none is
// pending.
char* MSG_pszGetDernier(char* out, int n);
std::uint32_t MSG_nSetDernier(const char* text, std::uint32_t id);
std::uint32_t MSG_nGetDernierId();

win::BOOL MSG_bSetAffichage(win::BOOL on);
win::BOOL MSG_bAnglais();
win::BOOL MSG_bSetAnglais(win::BOOL on);

// The application message file (at most 260 characters; empty: none).
void MSG_vSetFichierErreurs(const char* name);
const char* MSG_pszGetFichierErreurs();

// 1 found, 0 not.
int MSG_nTexteMessage(std::uint32_t unused, win::HMODULE module, const char* file, std::uint32_t id,
                      char* out, int size, win::BOOL french);
// Reads the text of an id from a message file (block kind 3); 1 found.
int MSG_bLitTexteFichier(std::uint32_t unused, std::uint32_t block_kind, const char* file,
                         std::uint32_t id, char* out, int size);

// Runtime-library text request {id, language, size, buffer, result}.
struct DEMANDETEXTE {
    std::uint16_t id;
    std::uint16_t language; // 1 English
    std::uint16_t size;
    char* buffer;
    std::uint16_t result; // 1 found
};
void MSG_nChargeTexte(win::HMODULE module, DEMANDETEXTE* request);

// ---- Standalone loader (interpreter and language errors) --------------------

void MSG_Init(win::HMODULE module, win::BOOL english);
// Loads the text of a message id into the buffer (English first in the English
// edition, else or then French); without a text: "(?)" for a buffer below 12
// bytes, else "(msg %04d)". Answers the length.
int MSG_nChargeMessage(std::uint32_t id, char* buffer, int size);
const char* MSG_pszGetMessage(std::uint32_t id);
char* MSG_pszFormateDans(char* out, std::uint32_t unused, std::uint32_t id, ...);
const char* MSG_pszFormateStatique(std::uint32_t id, ...);
int UTIL_CopieBornee(char* out, const char* text, int size);

// ---- Conversions of a format ------------------------------------------------

// The conversions of a wvsprintf format in order, one letter each: 'd'
// (signed), 'u' (unsigned), 'x' (hex), 'c' (character), 's' (text), 'S'
// (wide text), 'I' (64-bit); "%%" and unknown types take no argument.
std::string MSG_sConversions(const char* format);

} // namespace qx
