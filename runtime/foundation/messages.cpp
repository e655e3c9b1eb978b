// Message texts, formatting, reports, question boxes and the last message.
#include "foundation/messages.h"

#include "layer/bytes.h"
#include "foundation/instance.h"
#include "foundation/pending.h"
#include "foundation/start_block.h"
#include "functions/pending.h"
#include "win/files.h"
#include "win/input.h"
#include "win/kernel_object.h"
#include "win/module.h"
#include "win/process.h"
#include "win/resource.h"
#include "win/user.h"
#include "win/wsprintf.h"

#include <cstring>
#include <vector>

namespace qx {

namespace {

// Turns message ids into texts, formats them and shows or records the result. The main loader
// takes a text from the application's message file or a module's string table; its first character
// is a type digit that decides between error, fatal error and question box, and the rest is the
// format. The last message and its id stay in main_loader for the host to collect. The standalone
// loader has its own module, language and buffers, and its texts have no type digit. Formats from
// a message file are checked against the built-in text by comparing their conversions.
constexpr int kTailleNomFichier = 260;
// Message files bigger than this are not message files.
constexpr std::uint32_t kTailleMaxFichierMessages = 16u << 20;

// The buffers are the layer's own arrays, so that a message reported before
// the layer is started (or after it ended) still has room to be formatted.
struct MainLoader {
    // Text as loaded, type digit included. Each load overwrites it.
    char text[kTailleTexte + 1] = {};
    char message[kTailleMessage + 1] = {};
    // Separate from message, so that MSG_pszFormate does not disturb the recorded message.
    char second[kTailleMessage + 1] = {};
    // 0 means that no message is waiting for MSG_pszGetDernier.
    std::uint16_t last_id = 0;
    win::BOOL show = win::TRUE;
    win::BOOL english = win::FALSE;
    win::HMODULE module = 0;
    char message_file[kTailleNomFichier + 1] = {};
};
MainLoader main_loader;

struct StandaloneLoader {
    win::HMODULE module = 0;
    bool english = false;
    char format[301] = {};
    char result[601] = {};
};
StandaloneLoader standalone;

// The runtime's own module, whose string table holds the texts. Asked each
// time: a host that frees the runtime and loads it again gets a new handle.
win::HMODULE runtime_module() {
    return win::GetModuleHandleA(EXE_pszGetNomModule(0)[0] ? EXE_pszGetNomModule(0) : "QX553EXE.DLL");
}

win::HMODULE table_module() {
    return main_loader.module ? main_loader.module : runtime_module();
}

bool load_string(win::HMODULE module, std::uint32_t id, char* out, int size) {
    out[0] = 0;
    // String ids have 16 bits, so a larger id is refused instead of being cut to another message's
    // id. On failure the buffer holds an empty string.
    return id <= 0xFFFF && win::LoadStringA(module, id, out, size) > 0;
}

// Capacity counts characters without the terminator, so out needs capacity + 1 bytes. A null text
// gives an empty string.
void copy_bounded(char* out, const char* text, std::size_t capacity) {
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > capacity) n = capacity;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// A text taken from a message file is used as a format only when it asks for
// the same arguments as the runtime's own text of that id.
bool same_arguments_as_builtin(win::HMODULE module, std::uint32_t string_id, const char* text) {
    char builtin[kTailleTexte + 1];
    const char* theirs = text[0] ? text + 1 : text;
    // Without a built-in text the arguments are unknown, so only a text that takes none is
    // accepted. A format asking for other arguments would make the formatter misread the argument
    // list.
    if (!load_string(module, string_id, builtin, sizeof builtin))
        return MSG_sConversions(theirs).empty();
    return MSG_sConversions(theirs) == MSG_sConversions(builtin + 1);
}

} // namespace

// ---- Main loader -------------------------------------------------------------

void MSG_vInit(const char* module_name, const char* module_directory) {
    // The named module must already be loaded. If it is not, the handle is 0 and table_module
    // falls back to the runtime's own module.
    main_loader.module = module_name && *module_name ? win::GetModuleHandleA(module_name) : 0;
    main_loader.text[0] = 0;
    main_loader.message[0] = 0;
    main_loader.second[0] = 0;
    main_loader.last_id = 0;
    main_loader.show = win::TRUE;
    main_loader.english = win::FALSE;
    main_loader.message_file[0] = 0;
}

// Forgets only the module and the file name; the language, the display switch and the last message
// are kept.
void MSG_vTermine(BIBCONTEXTE*) {
    main_loader.module = 0;
    main_loader.message_file[0] = 0;
}

int MSG_nTexteMessage(std::uint32_t, win::HMODULE module, const char* file, std::uint32_t id,
                      char* out, int size, win::BOOL french) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    // English texts sit at a fixed distance from the French ones in the string table. The message
    // file is searched with the plain id in either language.
    const std::uint32_t string_id = french ? id : id + kDecalageAnglais;
    if (file && *file && MSG_bLitTexteFichier(0, 3, file, id, out, size)) {
        if (same_arguments_as_builtin(module, string_id, out)) return 1;
        // The refused text is wiped before the string table is tried.
        out[0] = 0;
    }
    return load_string(module, string_id, out, size) ? 1 : 0;
}

win::BOOL MSG_bChargeTexte(BIBCONTEXTE* library_context, std::uint32_t id) {
    char* text = main_loader.text;
    // Callers format from text + 1, so the second character is cleared as well: after a failed
    // load that part is an empty string too.
    text[0] = text[1] = 0;
    if (library_context)
        return MSG_nTexteMessage(
            0, library_context->module ? library_context->module : table_module(),
            MSG_pszGetFichierErreurs(), id, text, kTailleTexte + 1, !main_loader.english);
    const win::HMODULE module = table_module();
    // Without a library context no message file is read, and an English text that is missing falls
    // back to the plain id.
    if (main_loader.english && load_string(module, id + kDecalageAnglais, text, kTailleTexte + 1))
        return win::TRUE;
    return load_string(module, id, text, kTailleTexte + 1);
}

// Formats into out, which must hold kTailleMessage + 1 characters, and returns the type from the
// leading digit: '2' gives 2. If no text can be loaded, out gets a line with the id and the answer
// is -1.
int MSG_nFormateV(BIBCONTEXTE* library_context, std::uint32_t id, char* out, va_list args) {
    out[0] = 0;
    if (!MSG_bChargeTexte(library_context, id)) {
        win::wnsprintfA(out, kTailleMessage + 1, "Err n\260%d", static_cast<int>(id));
        return -1;
    }
    const char* text = main_loader.text;
    win::wvnsprintfA(out, kTailleMessage + 1, text + 1, args);
    return text[0] - '0';
}

void MSG_vErreurV(BIBCONTEXTE* library_context, std::uint32_t id, va_list args) {
    // Set before formatting, so the id is recorded even when its text is missing or the box is
    // switched off.
    main_loader.last_id = static_cast<std::uint16_t>(id);
    const int type = MSG_nFormateV(library_context, id, main_loader.message, args);
    // Type 2 is fatal and is shown even when display is off.
    if (main_loader.show || type == 2)
        win::MessageBoxA(win::GetActiveWindow(), main_loader.message,
                         main_loader.english
                             ? "Quilex has detected an application runtime error"
                             : "Quilex a d\351tect\351 une erreur d'ex\351cution de l'application",
                         48);
    if (type != 2) return;
    // Copied before EXE_Termine, so the closing text does not depend on what the shutdown does to
    // main_loader.
    const bool english = main_loader.english;
    EXE_Termine();
    // In web mode the process ends with code 2, without the closing box.
    if (WEB_bEnModeWeb()) win::ExitProcess(2);
    win::FatalAppExitA(0, english ? "Program terminated. Exit to system"
                                  : "Fin d'ex\351cution. Retour au syst\350me");
}

// The answer is fixed at 0 so that a caller can report and fail in one return statement.
// MSG_pErreur and MSG_nErreur do the same with a null pointer and -1.
int MSG_bErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    MSG_vErreurV(library_context, id, args);
    va_end(args);
    return 0;
}

void* MSG_pErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    MSG_vErreurV(library_context, id, args);
    va_end(args);
    return nullptr;
}

int MSG_nErreur(BIBCONTEXTE* library_context, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    MSG_vErreurV(library_context, id, args);
    va_end(args);
    return -1;
}

// Only formats: nothing is shown and last_id is untouched. The result lasts until the next call.
const char* MSG_pszFormate(BIBCONTEXTE* library_context, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    MSG_nFormateV(library_context, id, main_loader.second, args);
    va_end(args);
    return main_loader.second;
}

int MSG_nBoiteV(BIBCONTEXTE* library_context, win::HWND owner, std::uint32_t id, va_list args) {
    const int type = MSG_nFormateV(library_context, id, main_loader.message, args);
    win::UINT flags;
    // The flags are the usual message box values: 64 is the information icon with OK, 36 a
    // question with Yes and No, 35 a question with Yes, No and Cancel, 49 a warning with OK and
    // Cancel. Other types, a missing text included, show no box and answer -1.
    switch (type) {
    case 3:
        flags = 64;
        break;
    case 4:
        flags = 36;
        break;
    case 5:
        flags = 35;
        break;
    case 6:
        flags = 49;
        break;
    default:
        return -1;
    }
    return win::MessageBoxA(owner ? owner : win::GetActiveWindow(), main_loader.message,
                            "DRAVELO Quilex", flags);
}

int MSG_nBoite(BIBCONTEXTE* library_context, win::HWND owner, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    const int answer = MSG_nBoiteV(library_context, owner, id, args);
    va_end(args);
    return answer;
}

// The text comes unformatted and with its type digit. It is empty when the load fails, and lasts
// until the next load.
const char* MSG_pszGetTexte(BIBCONTEXTE* library_context, std::uint32_t id) {
    MSG_bChargeTexte(library_context, id);
    return main_loader.text;
}

// The recorded message keeps the id's text (its arguments are not known
// here), so that the host reading it gets this message and not an older one.
int MSG_nNoteErreur(std::uint32_t id) {
    main_loader.last_id = static_cast<std::uint16_t>(id);
    if (MSG_bChargeTexte(nullptr, id))
        copy_bounded(main_loader.message, main_loader.text + 1, kTailleMessage);
    else
        win::wnsprintfA(main_loader.message, kTailleMessage + 1, "Err n\260%d",
                        static_cast<int>(id));
    return 0;
}

int MSG_nNoteErreurMoinsUn(std::uint32_t id) {
    MSG_nNoteErreur(id);
    return -1;
}

// Hands the recorded message over once: last_id is cleared, so a second call gives an empty string
// until another message is recorded.
char* MSG_pszGetDernier(char* out, int n) {
    if (!out) return out;
    if (main_loader.last_id && n > 0)
        copy_bounded(out, main_loader.message, static_cast<std::size_t>(n));
    else
        out[0] = 0;
    main_loader.last_id = 0;
    return out;
}

// With id 0 the text is stored, but MSG_pszGetDernier then answers an empty string.
std::uint32_t MSG_nSetDernier(const char* text, std::uint32_t id) {
    copy_bounded(main_loader.message, text, kTailleMessage);
    main_loader.last_id = static_cast<std::uint16_t>(id);
    return id;
}

std::uint32_t MSG_nGetDernierId() {
    return main_loader.last_id;
}

// Returns the earlier setting so that the caller can restore it. Type 2 errors ignore the switch.
win::BOOL MSG_bSetAffichage(win::BOOL on) {
    const win::BOOL previous = main_loader.show;
    main_loader.show = on ? win::TRUE : win::FALSE;
    return previous;
}

win::BOOL MSG_bAnglais() {
    return main_loader.english;
}

win::BOOL MSG_bSetAnglais(win::BOOL on) {
    const win::BOOL previous = main_loader.english;
    main_loader.english = on ? win::TRUE : win::FALSE;
    return previous;
}

// A null or empty name switches the message file off, since MSG_pszGetFichierErreurs then answers
// null.
void MSG_vSetFichierErreurs(const char* name) {
    copy_bounded(main_loader.message_file, name, kTailleNomFichier);
}

const char* MSG_pszGetFichierErreurs() {
    return main_loader.message_file[0] ? main_loader.message_file : nullptr;
}

// ---- Application message file --------------------------------------------------

namespace {

// The whole file, or nothing when it cannot be read.
bool read_file(const char* name, std::vector<std::uint8_t>& bytes) {
    const win::HANDLE h = win::CreateFileA(name, win::GENERIC_READ, win::FILE_SHARE_READ, nullptr,
                                           win::OPEN_EXISTING, 0, 0);
    if (h == win::INVALID_HANDLE_VALUE) return false;
    win::DWORD high = 0;
    const win::DWORD size = win::GetFileSize(h, &high);
    // 0xFFFFFFFF is GetFileSize's failure value. The size is checked before the vector is resized
    // to it.
    bool ok = high == 0 && size != 0xFFFFFFFFu && size <= kTailleMaxFichierMessages;
    if (ok) {
        bytes.resize(size);
        win::DWORD got = 0;
        // An empty file counts as read; a short read counts as a failure.
        ok = size == 0 || (win::ReadFile(h, bytes.data(), size, &got, nullptr) && got == size);
    }
    win::CloseHandle(h);
    return ok;
}

// The offset of the first 8-byte entry {key, value} of a table whose key
// matches; 0 when the table ends first (`end` entry) or runs past the file.
bool find_entry(const std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t key,
                bool block_directory, std::uint32_t& value) {
    // Says by its return value whether the key was found; value is written only on a match. An
    // entry cut off by the end of the file is not read.
    for (; at + 8 <= f.size(); at += 8) {
        const std::uint32_t k = bytes::get_u32(f.data(), at);
        const std::uint32_t v = bytes::get_u32(f.data(), at + 4);
        // A key of 0 ends a text table, which is why id 0 is refused by the caller. The block
        // directory ends only when both fields are 0, so 0 remains usable as a block kind there.
        if (block_directory ? (k == 0 && v == 0) : k == 0) return false;
        if (k == key) {
            value = v;
            return true;
        }
    }
    return false;
}

} // namespace

// Follows three steps: directory at offset 4, table of the block, text. For example {3, 20} in the
// directory leads to a table at 20, its entry {7, 36} leads to offset 36, and there a 4-byte
// length of 5 precedes the characters at 40 to 44. On failure out is left untouched.
int MSG_bLitTexteFichier(std::uint32_t, std::uint32_t block_kind, const char* file,
                         std::uint32_t id, char* out, int size) {
    if (!out || size <= 0 || id == 0) return 0;
    std::vector<std::uint8_t> f;
    if (!read_file(file, f) || f.size() < 4 || bytes::get_u16(f.data(), 2) != 1) return 0;
    std::uint32_t block = 0, text = 0;
    if (!find_entry(f, 4, block_kind, true, block) || !find_entry(f, block, id, false, text))
        return 0;
    // The length field must lie inside the file before it is read. This also keeps the subtraction
    // in the next test from going below zero.
    if (std::size_t(text) + 4 > f.size()) return 0;
    const std::uint32_t length = bytes::get_u32(f.data(), text);
    if (length > f.size() - text - 4) return 0; // the text runs past the end of the file
    // Cuts to leave room for the terminator: length 10 in a buffer of 8 copies 7.
    const std::size_t n = length < std::uint32_t(size) ? length : std::uint32_t(size) - 1;
    std::memcpy(out, f.data() + text + 4, n);
    out[n] = 0;
    return 1;
}

// The outcome goes into request->result, preset to 0 so that an unusable buffer reads as failure.
// English has no fallback to the French text here.
void MSG_nChargeTexte(win::HMODULE module, DEMANDETEXTE* request) {
    if (!request) return;
    request->result = 0;
    if (!request->buffer || request->size == 0) return;
    const std::uint32_t id = request->id + (request->language == 1 ? kDecalageAnglais : 0);
    request->result =
        load_string(module ? module : table_module(), id, request->buffer, request->size) ? 1 : 0;
}

// ---- Standalone loader ---------------------------------------------------------

void MSG_Init(win::HMODULE module, win::BOOL english) {
    // This language choice is separate from the one MSG_bSetAnglais changes.
    standalone.module = module;
    standalone.english = english != 0;
}

namespace {
// The module given at start first, then the runtime's own string table.
bool standalone_string(std::uint32_t id, char* out, int size) {
    if (standalone.module && load_string(standalone.module, id, out, size)) return true;
    return load_string(runtime_module(), id, out, size);
}
} // namespace

// Tries the English text if chosen, then the plain id, so the buffer gets something to show even
// for an unknown id.
int MSG_nChargeMessage(std::uint32_t id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    if ((standalone.english && standalone_string(id + kDecalageAnglais, buffer, size)) ||
        standalone_string(id, buffer, size))
        return static_cast<int>(std::strlen(buffer));
    // The numbered form needs 12 bytes for a five-digit id with its terminator. Id 42 gives "(msg
    // 0042)"; a smaller buffer gets "(?)", cut if necessary.
    if (size < 12) return UTIL_CopieBornee(buffer, "(?)", size);
    return win::wnsprintfA(buffer, size, "(msg %04d)", static_cast<int>(id));
}

const char* MSG_pszGetMessage(std::uint32_t id) {
    MSG_nChargeMessage(id, standalone.result, sizeof standalone.result);
    return standalone.result;
}

namespace {
// The format is loaded into its own buffer, so writing to standalone.result cannot overwrite the
// format being read.
char* format_into(char* out, int size, std::uint32_t id, va_list args) {
    MSG_nChargeMessage(id, standalone.format, sizeof standalone.format);
    win::wvnsprintfA(out, size, standalone.format, args);
    return out;
}
} // namespace

char* MSG_pszFormateDans(char* out, std::uint32_t, std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    // The bound is the size of standalone.result, so out needs room for 601 bytes.
    format_into(out, sizeof standalone.result, id, args);
    va_end(args);
    return out;
}

// Shares its buffer with MSG_pszGetMessage: a pointer from either is overwritten by the next call
// of either, and must not be passed back as an argument.
const char* MSG_pszFormateStatique(std::uint32_t id, ...) {
    va_list args;
    va_start(args, id);
    format_into(standalone.result, sizeof standalone.result, id, args);
    va_end(args);
    return standalone.result;
}

// Returns the number of characters copied, without the terminator: "abcdef" into 4 bytes gives
// "abc" and 3. A null text counts as empty.
int UTIL_CopieBornee(char* out, const char* text, int size) {
    if (!out || size <= 0) return 0;
    const std::size_t n = text ? std::strlen(text) : 0;
    if (n < std::size_t(size)) {
        std::memcpy(out, text ? text : "", n + 1);
        return static_cast<int>(n);
    }
    std::memcpy(out, text, std::size_t(size) - 1);
    out[size - 1] = 0;
    return size - 1;
}

// ---- Conversions -----------------------------------------------------------------

std::string MSG_sConversions(const char* format) {
    std::string out;
    for (const char* p = format ? format : ""; *p;) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        // Flags, width and precision change the look of a value, not the argument read, so they
        // are skipped.
        while (*p == '-' || *p == '#' || *p == '0')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        char size = 0;
        if (*p == 'l' || *p == 'w' || *p == 'h') {
            size = *p++;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            size = 'I';
            p += 3;
        }
        switch (*p) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
            // With l, w, h or no prefix the integer takes 32 bits in a Windows argument list, so
            // these are interchangeable; I64 takes 64 bits and gets its own letter.
            out += size == 'I' ? 'I' : 'd';
            break;
        case 'c':
        case 'C':
            out += 'c';
            break;
        case 's':
            // Narrow and wide strings are kept apart, because the formatter reads the pointer
            // differently: %ls and %ws count as S, and %hS as s.
            out += size == 'l' || size == 'w' ? 'S' : 's';
            break;
        case 'S':
            out += size == 'h' ? 's' : 'S';
            break;
        default:
            break;
        }
        // A format ending in the middle of a conversion must not move p past the terminator.
        if (*p) ++p;
    }
    return out;
}

} // namespace qx
