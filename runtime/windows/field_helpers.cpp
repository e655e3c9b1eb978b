// Window-level helpers on fields (field_helpers.h).
#include "windows/field_helpers.h"

#include "fields/field.h"
#include "fields/field_creators.h"
#include "fields/field_object.h"
#include "fields/field_properties.h"
#include "foundation/memory.h"
#include "layer/arena.h"
#include "layer/bytes.h"
#include "lists/pending.h"
#include "win/edit.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/user.h"
#include "win/window.h"
#include "windows/window.h"

#include <cstring>

namespace qx {

namespace {

// The bar margins: left, top, right, bottom.
enum { Gauche, Haut, Droite, Bas };

// Runs `change` with the table not modifiable, as it was before afterwards.
template <class Change> void unmodifiable(CHAMPOBJET* table, Change change) {
    // The setter's answer is put back afterwards, so a table that was already not modifiable stays
    // that way.
    const win::BOOL was = CHAMP_bSetModifiable(table, win::FALSE);
    change();
    CHAMP_bSetModifiable(table, was);
}

} // namespace

// Does nothing unless both the field and its window have handles. The control is placed first and
// the field's rectangle then taken from it, so the stored values are those the control really has.
void CHAMP_vAncreHaut(CHAMPOBJET* f, int height) {
    if (!f || !f->handle || !f->window || !f->window->handle) return;
    win::RECT client{};
    win::GetClientRect(f->window->handle, &client);
    const std::int16_t* m = f->bar_margins;
    // With a client width of 800, side margins of 10 and 20, a height of 40 and a top margin of 5,
    // the control is 770 wide and 35 high.
    win::SetWindowPos(f->handle, 0, m[Gauche], m[Haut], client.right - m[Gauche] - m[Droite], height - m[Haut],
                      win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
    win::RECT r{};
    win::GetWindowRect(f->handle, &r);
    win::POINT corner{r.left, r.top};
    // GetWindowRect answers in screen coordinates, while the field stores its position relative to
    // the parent's client area. Width and height are differences and need no conversion.
    if (const win::HWND parent = win::GetParent(f->handle)) win::ScreenToClient(parent, &corner);
    f->x = static_cast<std::int16_t>(corner.x);
    f->y = static_cast<std::int16_t>(corner.y);
    f->width = static_cast<std::int16_t>(r.right - r.left);
    f->height = static_cast<std::int16_t>(r.bottom - r.top);
}

void SAISIE_vSetPoliceMarges(win::HWND edit, win::HFONT font) {
    if (!edit) return;
    // Read before the font is set, because WM_SETFONT can change an edit's margins. The answer
    // packs left in the low word and right in the high word, the layout EM_SETMARGINS expects, so
    // it is passed back as it is.
    const win::LRESULT margins = win::SendMessageA(edit, win::EM_GETMARGINS, 0, 0);
    win::SendMessageA(edit, win::WM_SETFONT, static_cast<win::WPARAM>(font), win::FALSE);
    win::SendMessageA(edit, win::EM_SETMARGINS, win::EC_LEFTMARGIN | win::EC_RIGHTMARGIN, margins);
}

void TABLE_vSetPositionVerticale(FENCONTEXTE* w, CHAMPOBJET* table, int row) {
    const win::HWND bar = TABLE_hGetAscenseurVertical(table);
    if (!w || !w->handle || !bar || win::GetScrollPos(bar, win::SB_CTL) == row) return;
    unmodifiable(table, [&] {
        // WM_VSCROLL wants the request in the low word and the position in the high word: row 5
        // gives 0x00050004. The bar's handle in the last argument tells the window which control
        // is scrolling.
        const auto wparam = static_cast<win::WPARAM>(win::SB_THUMBPOSITION | (static_cast<std::uint32_t>(row) << 16));
        win::SendMessageA(w->handle, win::WM_VSCROLL, wparam, static_cast<win::LPARAM>(bar));
    });
}

void TABLE_vSetMaxVertical(CHAMPOBJET* table, int maximum) {
    const win::HWND bar = TABLE_hGetAscenseurVertical(table);
    if (!bar) return;
    int low = 0, high = 0;
    win::GetScrollRange(bar, win::SB_CTL, &low, &high);
    // An unchanged maximum is skipped, which avoids a redraw. One equal to the minimum is
    // accepted; with a minimum of 1, a maximum of 0 is refused.
    if (high == maximum || maximum < low) return;
    unmodifiable(table, [&] { win::SetScrollRange(bar, win::SB_CTL, low, maximum, win::TRUE); });
}

std::uint16_t CHAMP_nGetDescMot(const CHAMPOBJET* f) {
    // The size asked for reaches the end of the word read next.
    const std::uint8_t* d = CHAMP_pDescripteur(f, descoptions::Courante + 2);
    return d ? bytes::get_u16(d, descoptions::Courante) : 0;
}

char* CHAMP_pszZoneNom(CHAMPOBJET* f) {
    auto* d = f ? static_cast<std::uint8_t*>(f->descriptor) : nullptr;
    if (!d || win::arena::size_of(d) < descimage::Texte + 4) return nullptr;
    auto* text = win::arena::ptr_as<char>(bytes::get_u32(d, descimage::Texte));
    const std::size_t size = win::arena::size_of(d);
    // The area lives at the end of the descriptor block, which grows to
    // hold it.
    const std::size_t at = text ? static_cast<std::size_t>(reinterpret_cast<std::uint8_t*>(text) - d) : size;
    // Testing at > size first keeps the unsigned subtraction from wrapping. A 100-byte block
    // without a text grows to 361 with the area at 100; a text at 300 in a 400-byte block keeps
    // its offset and the block grows to 561.
    if (at > size || size - at < kTailleZoneNom) {
        auto* grown = static_cast<std::uint8_t*>(
            MEM_pRealloue(d, static_cast<std::uint32_t>(at + kTailleZoneNom), gmem::MoveableZero));
        if (!grown) return nullptr;
        // The block may have moved, so the field's pointer, the text pointer and the stored slot
        // are all renewed. Pointers taken into the old block no longer hold.
        f->descriptor = d = grown;
        text = reinterpret_cast<char*>(d + at);
        bytes::put_u32(d, descimage::Texte, win::arena::slot_of(text));
    }
    return text;
}

void CHAMP_vCopieNom(CHAMPOBJET* f, const char* name) {
    char* area = CHAMP_pszZoneNom(f);
    if (!area) return;
    // Clearing all 261 bytes supplies the terminator, as the copy stops at 260. A null name leaves
    // the area empty.
    std::memset(area, 0, kTailleZoneNom);
    if (name) std::strncpy(area, name, kTailleZoneNom - 1);
}

} // namespace qx
