// The character sort order (character_order.h).
#include "lists/character_order.h"

#include "win/listbox.h"
#include "win/user.h"
#include "win/window.h"

namespace qx {

namespace {

constexpr int kIdTri = 99;

struct Order {
    bool built = false;
    std::uint8_t rank[256] = {};
};
Order order;

} // namespace

win::BOOL TABLE_bConstruitOrdreCaracteres(win::HWND parent) {
    if (order.built) return win::TRUE;
    const auto instance = static_cast<win::HINSTANCE>(win::GetWindowLongA(parent, win::GWL_HINSTANCE));
    const win::HWND list = win::CreateWindowExA(0, "LISTBOX", "Tri", win::WS_CHILD | win::LBS_SORT, 0, 0, 100, 100,
                                                parent, static_cast<win::HMENU>(kIdTri), instance, nullptr);
    if (!list) return win::FALSE;
    for (int c = 0; c < 256; ++c) {
        // Character 0 becomes an empty text; it reads back as text[0] == 0 and so still gets its
        // own rank.
        const char text[2] = {static_cast<char>(c), 0};
        win::SendMessageA(list, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(text));
    }
    for (int i = 0; i < 256; ++i) {
        char text[8] = {};
        win::SendMessageA(list, win::LB_GETTEXT, static_cast<win::WPARAM>(i), reinterpret_cast<win::LPARAM>(text));
        // Inverts the sorted list: the position becomes the rank of the character found there, so
        // a 'b' read at position 70 gives rank['b'] = 70.
        order.rank[static_cast<unsigned char>(text[0])] = static_cast<std::uint8_t>(i);
    }
    win::DestroyWindow(list);
    // Set only once the ranks are filled: when the list box could not be made, the order stays
    // unbuilt and a later call tries again.
    order.built = true;
    return win::TRUE;
}

const std::uint8_t* TABLE_pGetOrdreCaracteres() {
    return order.built ? order.rank : nullptr;
}

} // namespace qx
