/*
 * Takes over an edit control's window procedure and keeps an amount in two currencies behind it. A
 * message reaches the object through a map keyed by window handle; text set by the application
 * normally fills the memory amount and is converted for display, while typed text fills the
 * display amount and is converted back. The display text is then formatted by the mask and written
 * through the previous procedure, which keeps it from coming back as a new value. The object lives
 * from its creation call until the control's WM_NCDESTROY.
 */
#include "fields/euro_field.h"

#include "fields/currency_table.h"
#include "fields/euro_identity.h"
#include "fields/numeric_mask_object.h"
#include "functions/display_format.h"
#include "win/edit.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/user.h"
#include "win/window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace qx {

namespace {

constexpr std::size_t kTexte = 32;
constexpr int kDecimalesMax = 6;
constexpr const char* kInvalide = "####";

class CEuroChamp {
public:
    CEuroChamp(win::HWND edit, win::LONG_PTR previous) : hwnd_(edit), previous_(previous) {
        display_.bDeTexte("0");
        memory_.bDeTexte("0");
        set_currency_symbol();
    }
    win::LRESULT handle(win::UINT msg, win::WPARAM wparam, win::LPARAM lparam);
    // Calls the procedure that was in place before the takeover. Sending the message to the window
    // instead would lead back to handle, and a WM_SETTEXT would be taken for a new value.
    win::LRESULT forward(win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) const {
        return win::CallWindowProcA(reinterpret_cast<win::WNDPROC>(previous_), hwnd_, msg, wparam, lparam);
    }
    win::LONG_PTR previous() const { return previous_; }

private:
    std::int32_t display_rate() const { return EURO_lGetTaux(display_currency_, win::TRUE); }
    std::int32_t memory_rate() const { return EURO_lGetTaux(memory_currency_, win::FALSE); }
    void set_currency_symbol() {
        const char* name = EURO_pszGetNom(display_currency_, win::TRUE);
        // One byte longer than the copy and zeroed, so a name that fills its whole width still
        // ends with a zero; without a name the mask gets an empty text.
        char own[kLongueurNomMonnaie + 1] = {};
        if (name) std::memcpy(own, name, kLongueurNomMonnaie);
        mask_.SetTableCaracteres(own);
    }
    void display_from_memory() {
        display_ = memory_.Convertit(memory_rate(), display_rate());
        // Only the display amount is rounded to the mask's decimals; the memory amount keeps its
        // precision.
        display_.Arrondit(mask_.nNbDecimales());
    }
    // Does nothing until a character has been typed or a memory currency chosen. Converting a
    // rounded display back would alter the application's value: at three memory units to one
    // display unit, 10 shows as 3.33 and would return as 9.99.
    void memory_from_display() {
        if (convert_) memory_ = display_.Convertit(display_rate(), memory_rate());
    }
    // The memory amount as the application reads it.
    CMonnaie read_value() const {
        CMonnaie m = memory_;
        // Rounds a copy, so lowering the memory decimals loses nothing stored; at 6 the amount is
        // given as it is.
        if (memory_decimals_ < kDecimalesMax) m.Arrondit(memory_decimals_);
        return m;
    }
    // True when the displayed amount, converted back, differs from the value the application
    // reads: with 10 in memory and 3.33 shown at a rate of 3, the difference of 0.01 is enough.
    bool approximate(const CMonnaie& amount) const {
        CMonnaie difference = read_value();
        difference.Soustrait(amount.Convertit(display_rate(), memory_rate()));
        return !difference.bEstNul();
    }
    void format(const CMonnaie& amount, char* out, std::size_t size, bool focus) const {
        char plain[40];
        if (!amount.bVersTexte(plain)) {
            MASQUE_bCopieBornee(kInvalide, out, size);
            return;
        }
        std::size_t at = 0;
        // The mark is left out while the field has the focus, so it doesn't get into the text
        // being edited.
        if (approximation_ && !focus && size > 1 && approximate(amount)) out[at++] = '~';
        // On failure the whole buffer is rewritten from its start, which also covers a mark
        // already placed.
        if (!mask_.bFormate(plain, out + at, size - at, focus)) MASQUE_bCopieBornee(kInvalide, out, size);
    }
    // An empty shown_ stands for a field without a value and stays empty here, unless force puts
    // in a character that format then overwrites.
    void refresh(bool force) {
        if (force) shown_[0] = '!';
        if (shown_[0]) {
            display_.Arrondit(mask_.nNbDecimales());
            format(display_, shown_, sizeof shown_, win::GetFocus() == hwnd_);
        }
        if (forward(win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(shown_)) != win::TRUE) {
            const auto limit = static_cast<std::size_t>(forward(win::EM_GETLIMITTEXT, 0, 0));
            // When the control refuses the text, stars take its place, 11 at most: a limit of 5
            // gives five. shown_ keeps the real text, so the value can still be read.
            const std::string stars(std::min<std::size_t>(limit, 11), '*');
            forward(win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(stars.c_str()));
        }
    }
    // The control's text read as typed; FALSE (the display kept) when it is
    // no amount of the mask.
    bool typed() {
        char kept[sizeof shown_];
        // The control's text is read over shown_, which must be put back if it is refused: callers
        // write it to the control again.
        std::memcpy(kept, shown_, sizeof shown_);
        forward(win::WM_GETTEXT, sizeof shown_, reinterpret_cast<win::LPARAM>(shown_));
        char plain[kTexte + 2];
        if (mask_.bVersNombre(shown_, plain, sizeof plain) && mask_.bRespecteMasque(plain) &&
            display_.bDeTexte(plain)) {
            memory_from_display();
            return true;
        }
        std::memcpy(shown_, kept, sizeof shown_);
        return false;
    }
    std::string value_text() const {
        // Tells an empty field from one that holds zero, which the amount alone can't do.
        if (!shown_[0]) return "";
        char text[40];
        if (!read_value().bVersTexte(text)) return kInvalide;
        std::string s = text;
        // The application reads the mask's decimal sign: 12.5 becomes "12,5" when that sign is a
        // comma.
        if (const std::size_t dot = s.find('.'); dot != std::string::npos && mask_.cDecimal()) s[dot] = mask_.cDecimal();
        return s;
    }
    win::LRESULT set_text(const char* text);
    win::LRESULT get_text(win::WPARAM size, char* out) const;
    win::LRESULT character(win::WPARAM c, win::LPARAM lparam);
    win::LRESULT set_option(win::WPARAM option, win::LPARAM value);
    win::LRESULT get_option(win::WPARAM code) const;

    win::HWND hwnd_;
    win::LONG_PTR previous_;
    // The last text formatted or accepted from typing, without the stars; its first byte at zero
    // marks an empty field.
    char shown_[kTexte + 1] = {};
    CMonnaie display_, memory_;
    // Whether a change of the display amount may replace the memory amount; it stays set after an
    // accepted character.
    bool convert_ = false;
    CMasqueNumerique mask_;
    std::uint16_t memory_currency_ = 1, display_currency_ = 0;
    win::LPARAM tooltip_ = 1, menu_ = 1, status_bar_ = 1, approximation_ = 1, cell_editor_ = 0;
    win::HWND linked_ = 0;
    int memory_decimals_ = 2;
};

// Owns the objects. Each is held by pointer, so its address stays good when the map grows.
std::unordered_map<win::HWND, std::unique_ptr<CEuroChamp>>& fields() {
    static std::unordered_map<win::HWND, std::unique_ptr<CEuroChamp>> map;
    return map;
}

win::LRESULT euro_procedure(win::HWND h, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    auto found = fields().find(h);
    if (found == fields().end()) return win::DefWindowProcA(h, msg, wparam, lparam);
    if (msg == win::WM_NCDESTROY) {
        // The object dies with its window.
        const auto previous = found->second->previous();
        fields().erase(found);
        win::SetWindowLongPtrA(h, win::GWLP_WNDPROC, previous);
        return win::CallWindowProcA(reinterpret_cast<win::WNDPROC>(previous), h, msg, wparam, lparam);
    }
    return found->second->handle(msg, wparam, lparam);
}

win::LRESULT CEuroChamp::set_text(const char* text) {
    if (!text) text = "";
    // In display-format mode the text is treated as if typed, in the display currency; if the mask
    // refuses it, the refresh brings back the former amount.
    if (MASQUE_bGetFormatAffichage()) {
        forward(win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(text));
        typed();
        refresh(true);
        return 1;
    }
    std::string plain(text, std::min(std::strlen(text), kTexte));
    // The first decimal sign of the mask becomes a dot for the amount's reader: "12,5" is read as
    // "12.5".
    if (const std::size_t sep = mask_.cDecimal() ? plain.find(mask_.cDecimal()) : std::string::npos;
        sep != std::string::npos)
        plain[sep] = '.';
    memory_.bDeTexte(plain.c_str());
    display_from_memory();
    if (plain.empty()) {
        // An empty text is not formatted, otherwise the field would show an amount instead of
        // nothing.
        shown_[0] = 0;
        forward(win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(""));
    } else {
        refresh(true);
    }
    return 1;
}

win::LRESULT CEuroChamp::get_text(win::WPARAM size, char* out) const {
    if (!out || !size) return 0;
    const std::string text = MASQUE_bGetFormatAffichage() ? std::string(shown_) : value_text();
    MASQUE_bCopieBornee(text.c_str(), out, size);
    return static_cast<win::LRESULT>(std::strlen(out));
}

win::LRESULT CEuroChamp::character(win::WPARAM wparam, win::LPARAM lparam) {
    char c = static_cast<char>(wparam & 0xFF);
    if (c == '\t' || c == '\n' || c == '\r') return forward(win::WM_CHAR, wparam, lparam);
    const char point = mask_.cDecimal();
    // Control characters such as backspace pass, as they edit the text. The cast matters where
    // char is signed: an accented letter would be negative and pass as below 32.
    const bool accepted = (c >= '0' && c <= '9') || (point && c == point) || c == '.' || c == '-' ||
                          static_cast<unsigned char>(c) < 32;
    if (!accepted) {
        win::MessageBeep(0);
        return 0;
    }
    if (c == '.' && point) c = point;
    // Taken before the edit changes it; the result packs the start in the low word and the end in
    // the high word, so 3 to 5 reads 0x00050003.
    const win::LRESULT selection = forward(win::EM_GETSEL, 0, 0);
    const bool was_converting = convert_;
    // Set before typed(), which converts to memory only when it is on; a refusal puts the former
    // setting back.
    convert_ = true;
    win::WNDCLASSA edit{};
    win::GetClassInfoA(0, "EDIT", &edit);
    // The character goes to the system's own EDIT procedure, past whatever previous_ would do with
    // it. It is applied first and judged afterwards on the complete text.
    if (edit.lpfnWndProc)
        win::CallWindowProcA(edit.lpfnWndProc, hwnd_, win::WM_CHAR, static_cast<unsigned char>(c), lparam);
    if (!typed()) {
        // typed() has put the former text back in shown_, so this undoes the character; the
        // selection must follow, because setting the text moves the caret.
        forward(win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(shown_));
        convert_ = was_converting;
        forward(win::EM_SETSEL, win::LOWORD(static_cast<win::DWORD>(selection)),
                win::HIWORD(static_cast<win::DWORD>(selection)));
        forward(win::EM_SCROLLCARET, 0, 0);
        win::MessageBeep(0);
    }
    return 0;
}

win::LRESULT CEuroChamp::set_option(win::WPARAM option, win::LPARAM value) {
    switch (option) {
    case 1:
        // An unknown currency is refused with 1 and nothing changes; accepted options return 0.
        if (!EURO_bMonnaieValide(static_cast<std::uint16_t>(value))) return 1;
        display_currency_ = static_cast<std::uint16_t>(value);
        set_currency_symbol();
        // Changing the display currency keeps the memory amount and recomputes what is shown.
        display_from_memory();
        refresh(false);
        return 0;
    case 2:
        if (!EURO_bMonnaieValide(static_cast<std::uint16_t>(value))) return 1;
        memory_currency_ = static_cast<std::uint16_t>(value);
        // Here the displayed amount is the one kept, and the memory amount is recomputed in the
        // new currency even if nothing was typed.
        convert_ = true;
        memory_from_display();
        return 0;
    case 3: linked_ = static_cast<win::HWND>(value); return 0;
    case 4:
        mask_.SetMasque(reinterpret_cast<const char*>(value));
        display_from_memory();
        refresh(false);
        return 0;
    case 5: tooltip_ = value; return 0;
    case 6: status_bar_ = value; return 0;
    case 7: menu_ = value; return 0;
    case 8: approximation_ = value; return 0;
    case 9: cell_editor_ = 1; return 0;
    // Out-of-range values are brought to the nearest bound: 9 gives 6 and -1 gives 0.
    case 10: memory_decimals_ = static_cast<int>(std::clamp<win::LPARAM>(value, 0, kDecimalesMax)); return 0;
    default: return 0;
    }
}

win::LRESULT CEuroChamp::get_option(win::WPARAM code) const {
    switch (code) {
    case 0: return kIdentiteEuro;
    case 1: return display_currency_;
    case 2: return memory_currency_;
    case 3: return static_cast<win::LRESULT>(linked_);
    case 4: return reinterpret_cast<win::LRESULT>(mask_.pszMasque());
    case 8: return approximation_;
    // The options without a case here are stored but read back as 0.
    default: return 0;
    }
}

win::LRESULT CEuroChamp::handle(win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    switch (msg) {
    case win::WM_SETTEXT: return set_text(reinterpret_cast<const char*>(lparam));
    case win::WM_GETTEXT: return get_text(wparam, reinterpret_cast<char*>(lparam));
    case win::WM_GETTEXTLENGTH:
        // Must choose the text as get_text does, since callers size their buffer from this length.
        return static_cast<win::LRESULT>(MASQUE_bGetFormatAffichage() ? std::strlen(shown_) : value_text().size());
    case win::WM_CHAR: return character(wparam, lparam);
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS: {
        const win::LRESULT r = forward(msg, wparam, lparam);
        // The text is formatted again because it depends on the focus: the approximation mark goes
        // on entry and may return on exit.
        refresh(false);
        return r;
    }
    default: break;
    }
    if (msg == kMessageOptionEuro) return set_option(wparam, lparam);
    if (msg == kMessageIdentiteEuro) return get_option(wparam);
    return forward(msg, wparam, lparam);
}

} // namespace

void* EURO_pCreeChampEuro(win::HWND edit, const char* mask) {
    // A control already taken over is refused: a second object would keep euro_procedure as its
    // previous procedure and call itself endlessly.
    if (!edit || !win::IsWindow(edit) || fields().count(edit)) return nullptr;
    const win::LONG_PTR previous = win::GetWindowLongPtrA(edit, win::GWLP_WNDPROC);
    auto object = std::make_unique<CEuroChamp>(edit, previous);
    CEuroChamp* field = object.get();
    // In the map before the procedure is installed, which sends any handle it can't find to the
    // default window procedure. The map owns the object, so the caller must not delete the pointer
    // returned.
    fields()[edit] = std::move(object);
    win::SetWindowLongPtrA(edit, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&euro_procedure));
    if (mask && *mask) win::SendMessageA(edit, kMessageOptionEuro, 4, reinterpret_cast<win::LPARAM>(mask));
    return field;
}

} // namespace qx
