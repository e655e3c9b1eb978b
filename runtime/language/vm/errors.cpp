/*
 * Builds, words and reports a context's runtime errors through one record kept in ctx->error. A
 * raise fills that record with ERR_vRemplit, then ERR_nRapporte offers it to the VM and shows a
 * message box if the VM does not take it. The wording is composed on first reading and cached in
 * the record. Once a record is flagged Reported, the next fill or ERR_vCompleteInfo starts from a
 * blank one; until then successive calls add to it. A separate file-wide location keeps copies of
 * the last noted error text, line and procedure.
 */
#include "language/vm/errors.h"

#include "foundation/messages.h"
#include "language/registry/library_registry.h"
#include "language/values/conversions.h"
#include "language/vm/procedure.h"
#include "language/vm/vm.h"
#include "links/debugger.h"
#include "win/input.h"
#include "win/profile.h"
#include "win/user.h"
#include "win/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

namespace {

constexpr std::size_t kComposeSize = 2000; // the composing buffers hold 2001 bytes
// Applied before the test-mode lines are appended, so the box can hold more than this.
constexpr std::size_t kShowSize = 2299;

// Prints a message text of the runtime's own table: "%s" takes the next text
// argument, "%u" and "%d" the next number, "%%" is a percent sign; anything
// else stands as written. No text is ever used as a format for arguments it
// was not written for.
struct Args {
    const char* texts[2] = {nullptr, nullptr};
    long numbers[2] = {0, 0};
};

// Texts and numbers are counted separately: "%s: %d%%" with "Main" and 12 gives "Main: 12%". A
// null or surplus text prints nothing, a surplus number prints 0, and a lone "%" at the end is
// kept. Inserted texts are not scanned again, so percent signs in them are harmless.
std::string format(const std::string& fmt, const Args& args) {
    std::string out;
    int t = 0, n = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '%' && i + 1 < fmt.size()) {
            char k = fmt[i + 1];
            if (k == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
            if (k == 's') {
                if (t < 2 && args.texts[t])
                    out += args.texts[t];
                ++t;
                ++i;
                continue;
            }
            if (k == 'u' || k == 'd') {
                out += std::to_string(n < 2 ? args.numbers[n] : 0);
                ++n;
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    if (out.size() > kComposeSize)
        out.resize(kComposeSize);
    return out;
}

// Replaces the first literal "%s" of an own text by the detail; answers false
// when the text has none.
bool substitute_detail(std::string& text, const std::string& detail) {
    std::size_t at = text.find("%s");
    if (at == std::string::npos)
        return false;
    text.replace(at, 2, detail);
    return true;
}

// Shared by every context: a new note replaces the previous one.
ErrorLocation location;

std::string cut(const char* text, std::size_t n) {
    std::string s = text ? text : "";
    if (s.size() > n)
        s.resize(n);
    return s;
}

// Null or empty leaves the field as it was, so a detail stored by an earlier fill of the same
// unreported error survives a raise that has none.
void store(std::string& field, const char* text) {
    if (text && *text)
        field = text;
}

} // namespace

std::string ERR_sTexteMessage(std::uint32_t id) {
    char buffer[601];
    MSG_nChargeMessage(id, buffer, sizeof buffer);
    // Texts of the message file carry their type digit (1 to 7) first; the
    // libraries raise some of them as language errors, whose texts have none.
    const char* text = buffer;
    // One digit at most is dropped: "412" becomes "12", while a leading 0, 8 or 9 stays.
    if (*text >= '1' && *text <= '7')
        ++text;
    return text;
}

// Assigning a fresh record clears the flags along with the texts, so a location given for the
// previous error does not carry over to the next.
void CErreurInfo::Reinitialise() { *this = CErreurInfo{}; }

// The reference leads into the cache, so it must not be kept across a refill of the record.
const std::string& CErreurInfo::pszMessage() {
    if (message_cache_)
        return *message_cache_;
    std::string m;
    if (flags & errflag::OwnText) {
        // An own text comes from the application: it is taken literally.
        m = own_text;
        // With detail "A.TXT", "Cannot open %s" becomes "Cannot open A.TXT" and "Cannot open"
        // becomes "Cannot open (A.TXT)". With no detail, a "%s" in an own text stays visible.
        if (!detail.empty() && !substitute_detail(m, detail))
            m += " (" + detail + ")";
    } else {
        const std::string text = ERR_sTexteMessage(message_id);
        Args a;
        // The detail is appended after formatting, so a catalogue text without a place for it
        // still shows it. With an empty detail the other branch runs and "%s" vanishes.
        if (!detail.empty() && text.find("%s") == std::string::npos) {
            m = format(text, a) + " (" + detail + ")";
        } else {
            a.texts[0] = detail.c_str();
            m = format(text, a);
        }
    }
    if (m.size() > kComposeSize)
        m.resize(kComposeSize);
    message_cache_ = m;
    return *message_cache_;
}

const std::string& CErreurInfo::pszTexteComplet() {
    if (full_cache_)
        return *full_cache_;
    std::string t;
    if (code_block) {
        Args a;
        a.texts[0] = procedure.c_str();
        if (line) {
            a.numbers[0] = static_cast<long>(line);
            t = format(ERR_sTexteMessage(msg::ErreurLigne), a);
        } else {
            t = format(ERR_sTexteMessage(msg::ErreurProcedure), a);
        }
        t += "\r\n";
    }
    t += pszMessage();
    if (!during.empty())
        t += " " + ERR_sTexteMessage(msg::Pendant) + " " + during;
    if (t.size() > kComposeSize)
        t.resize(kComposeSize);
    full_cache_ = t;
    return *full_cache_;
}

// Creates the record on first use and leaves it in the context, so the result is null just for a
// null context.
CErreurInfo* ERR_pGetInfo(VMCONTEXTE* ctx) {
    if (!ctx)
        return nullptr;
    if (!ctx->error)
        ctx->error = new CErreurInfo;
    return ctx->error;
}

void ERR_vRemplit(VMCONTEXTE* ctx, bool has_own_text, std::uint32_t id, const char* detail, const char* during,
                  const char* own_text) {
    CErreurInfo* e = ERR_pGetInfo(ctx);
    if (!e)
        return;
    // An error already reported is finished. One not yet reported keeps its fields, which is how a
    // location set by ERR_vCompleteInfo reaches this raise.
    if (e->flags & errflag::Reported)
        e->Reinitialise();
    // pszMessage and pszTexteComplet return a cached string without looking at the fields, so no
    // cache may outlive the changes below.
    e->forget_texts();
    if (has_own_text) {
        e->flags |= errflag::OwnText;
        e->own_text = own_text ? own_text : "";
    }
    e->message_id = id;
    if (!(e->flags & errflag::LocationGiven))
        e->code_block = ctx->procedure;
    if (e->code_block)
        e->procedure = e->code_block->name;
    if (e->code_block && !(e->flags & errflag::LocationGiven)) {
        if (id == msg::IdentificateurInconnu && !has_own_text) {
            // This message carries a line number in place of its "during" text.
            if (during && *during)
                e->line = static_cast<std::uint32_t>(std::strtoul(during, nullptr, 10)) & 0xFFFF;
            during = nullptr;
        }
        if (e->line == 0 && ctx->procedure == e->code_block) {
            std::uint16_t offset = VM_nOffsetCourant(ctx);
            // Steps back into the code before the current offset, so 40 is looked up as 39. Offset
            // 0 stays, since the unsigned value would wrap to 65535.
            if (offset > 0)
                --offset;
            e->line = static_cast<std::uint32_t>(VM_nLigneDeOffset(e->code_block, offset, nullptr, nullptr));
        }
    }
    store(e->during, during);
    store(e->detail, detail);
}

// Stage 0 asks the VM whether it deals with the error; a zero answer flags the record and shows
// the box. Stage 1 follows in both cases and its answer is the result.
int ERR_nRapporte(VMCONTEXTE* ctx) {
    if (!ctx)
        return 0;
    if (!VM_nTraiteErreur(ctx, 0)) {
        if (CErreurInfo* e = ERR_pGetInfo(ctx))
            e->flags |= errflag::Reported;
        ERR_vAfficheErreur(ctx);
    }
    return VM_nTraiteErreur(ctx, 1);
}

void ERR_vDeclenche(VMCONTEXTE* ctx, std::uint32_t id, std::uint32_t detail_id, std::uint32_t during_id) {
    // A zero id gives an empty string, which store() ignores.
    const std::string detail = detail_id ? ERR_sTexteMessage(detail_id) : std::string();
    const std::string during = during_id ? ERR_sTexteMessage(during_id) : std::string();
    ERR_vRemplit(ctx, false, id, detail.c_str(), during.c_str(), nullptr);
    ERR_nRapporte(ctx);
}

int ERR_nSignale(VMCONTEXTE* ctx, std::uint32_t id, const char* detail, const char* during) {
    ERR_vRemplit(ctx, false, id, detail, during, nullptr);
    return ERR_nRapporte(ctx);
}

// Here during comes before detail, the reverse of ERR_nSignale. Both are plain char pointers, so
// the compiler cannot catch a swap.
int ERR_nSignaleTexte(VMCONTEXTE* ctx, std::uint32_t id, const char* own_text, const char* during,
                      const char* detail) {
    ERR_vRemplit(ctx, true, id, detail, during, own_text);
    return ERR_nRapporte(ctx);
}

// Call it before the raise: LocationGiven makes ERR_vRemplit keep this block instead of the
// running procedure. A null block with a line sets just the line.
void ERR_vCompleteInfo(VMCONTEXTE* ctx, const CodeBlock* block, std::uint32_t line) {
    CErreurInfo* e = ERR_pGetInfo(ctx);
    if (!e)
        return;
    if (e->flags & errflag::Reported)
        e->Reinitialise();
    if (block) {
        e->code_block = block;
        e->flags |= errflag::LocationGiven;
    }
    if (line)
        e->line = line;
}

int ERR_nAbandonUtilisateur(VMCONTEXTE* ctx) {
    ERR_vRemplit(ctx, false, msg::AbandonUtilisateur, nullptr, nullptr, nullptr);
    CErreurInfo* e = ERR_pGetInfo(ctx);
    if (!e)
        return 0;
    e->set_full_text(ERR_sTexteMessage(msg::AbandonUtilisateur));
    if (e->code_block && ctx->procedure == e->code_block)
        e->line = static_cast<std::uint32_t>(
            VM_nLigneDeOffset(e->code_block, VM_nOffsetCourant(ctx), nullptr, nullptr));
    // Flagged without any box being shown here, so the next error starts from a blank record.
    e->flags |= errflag::Reported;
    return VM_nTraiteErreur(ctx, 2);
}

void ERR_SignaleParametre(VMCONTEXTE* ctx, const char* detail, std::uint32_t id, std::uint16_t function_code) {
    // Zeroed, so a name left unwritten is an empty string and adds no "during" text.
    char name[100] = {};
    QRINTERF_pszNomFonction(function_code, name, sizeof name);
    ERR_nSignale(ctx, id, detail, name);
    // Without a recovery point the raise comes back: leave the call.
    VM_vAbandonne(ctx, abandon::Error);
}

// The pointer belongs to the context's record; copy the text if it must outlast the next error.
const char* ERR_pszGetMessage(VMCONTEXTE* ctx) {
    CErreurInfo* e = ERR_pGetInfo(ctx);
    return e ? e->pszTexteComplet().c_str() : nullptr;
}

int ERR_nGetLigne(VMCONTEXTE* ctx) {
    if (!ctx || !ctx->error)
        return -1;
    if (ctx->error->flags & errflag::LocationGiven)
        return 1;
    if (!ctx->procedure)
        return -1;
    // The recorded line comes first, as the current offset may have moved on since the error was
    // filled.
    if (ctx->error->line)
        return static_cast<int>(ctx->error->line);
    return VM_nLigneDeOffset(ctx->procedure, VM_nOffsetCourant(ctx), nullptr, nullptr);
}

// The caller owns the copy and must release it with ERR_vDetruitInfo; texts obtained from it end
// with it.
CErreurInfo* ERR_pCopieInfo(const CErreurInfo* info) { return info ? new CErreurInfo(*info) : nullptr; }
void ERR_vDetruitInfo(CErreurInfo* info) { delete info; }
const char* ERR_pszTexteCompletInfo(CErreurInfo* info) { return info ? info->pszTexteComplet().c_str() : nullptr; }
const char* ERR_pszMessageInfo(CErreurInfo* info) { return info ? info->pszMessage().c_str() : nullptr; }

// Keeps cut copies, 400 characters of text and 29 of the name, so they remain readable after the
// error record is reused.
void ERR_vNoteEmplacement(VMCONTEXTE* ctx, const char* full_text) {
    location.text = cut(full_text, 400);
    location.line = static_cast<std::int16_t>(ERR_nGetLigne(ctx));
    location.procedure = cut(ctx && ctx->procedure ? ctx->procedure->name.c_str() : "<NULL>", 29);
    // The source of the running code comes from the window-description
    // library, else the window's name: neither is there yet.
    location.element.clear();
}

void ERR_vRazEmplacement() { location = ErrorLocation{}; }
const ErrorLocation& ERR_rEmplacement() { return location; }

void ERR_vAfficheErreur(VMCONTEXTE* ctx) {
    CErreurInfo* e = ERR_pGetInfo(ctx);
    if (!e)
        return;
    // A copy, because the lines added below must not enter the record's cached text.
    std::string text = e->pszTexteComplet();
    if (text.size() > kShowSize)
        text.resize(kShowSize);
    const std::string caption = ERR_sTexteMessage(msg::TitreErreur);
    if (EXE_bModeTest() && ctx->procedure) {
        // The box belongs to the debugger's window when the profile names a
        // visible one, else to the active window.
        win::HWND owner = win::GetPrivateProfileIntA("TEST", "hDbgWin", 0, "Quilex.ini");
        // The profile holds a mere number, which may be 0 or name a window since closed.
        if (!win::IsWindow(owner) || !win::IsWindowVisible(owner))
            owner = win::GetActiveWindow();
        text += "\n\n" + ERR_sTexteMessage(msg::LigneTirets) + "\n\n" + ERR_sTexteMessage(msg::VoirSource);
        if (win::MessageBoxA(owner, text.c_str(), caption.c_str(), win::MB_YESNO | win::MB_ICONSTOP) == win::IDYES)
            DBG_SignalePosition(ctx, ERR_nGetLigne(ctx));
        return;
    }
    win::MessageBoxA(win::GetActiveWindow(), text.c_str(), caption.c_str(), win::MB_OK | win::MB_ICONSTOP);
}

// Silent for a zero count or outside test mode. The text of id must suit the call: a string then
// an unsigned long when name is given, the number alone when it is null. Output beyond 99
// characters is cut.
void ERR_vSignaleNonLiberes(std::uint32_t id, const char* name, unsigned long count) {
    if (!count || !VAL_bModeTest())
        return;
    char text[100];
    // The catalogue's own format for these messages; nothing else goes in.
    const std::string format = ERR_sTexteMessage(id);
    if (name)
        std::snprintf(text, sizeof text, format.c_str(), name, count);
    else
        std::snprintf(text, sizeof text, format.c_str(), count);
    const std::string caption = ERR_sTexteMessage(msg::NomLangage);
    win::MessageBoxA(win::GetActiveWindow(), text, caption.c_str(), win::MB_OK);
}

} // namespace qx
