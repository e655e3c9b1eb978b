// The clipboard: the formats in the order they were put there, each with the
// handle the clipboard owns from then on; then the formats made from them
// (clipboard_convert.h), converted when first asked for and kept until the
// clipboard is emptied or their source is replaced.
#include "user/clipboard_convert.h"

#include "win/clipboard.h"

#include "win/gdi.h"
#include "win/last_error.h"
#include "win/memory.h"
#include "win/user.h"
#include "win/user_errors.h"

#include <algorithm>
#include <vector>

namespace win {

using user::clipboard_family;
using user::convert_clipboard_data;

namespace {

struct Entry {
    UINT format;
    HANDLE data;
};

struct Board {
    bool open = false;
    HWND opener = 0;
    HWND owner = 0;
    std::vector<Entry> entries;
    std::vector<Entry> made; // converted from an entry of the same family
};

Board& board() {
    static Board b;
    return b;
}

bool is_open() {
    if (board().open)
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

void release(const Entry& e) {
    if (!e.data)
        return;
    if (e.format == CF_BITMAP || e.format == CF_PALETTE)
        DeleteObject(e.data);
    else if (e.format != CF_ENHMETAFILE)
        GlobalFree(e.data);
}

Entry* find_in(std::vector<Entry>& es, UINT format) {
    auto it = std::find_if(es.begin(), es.end(), [&](const Entry& e) { return e.format == format; });
    return it == es.end() ? nullptr : &*it;
}

Entry* find_entry(UINT format) { return find_in(board().entries, format); }

bool in_family(const UINT* family, UINT format) {
    for (; family && *family; ++family)
        if (*family == format)
            return true;
    return false;
}

// The entry a format absent from the clipboard is made from: the first put
// there of its family.
Entry* source_of(UINT format) {
    const UINT* family = clipboard_family(format);
    if (!family || find_entry(format))
        return nullptr;
    for (Entry& e : board().entries)
        if (in_family(family, e.format))
            return &e;
    return nullptr;
}

// The formats on the clipboard: those put there in their order, then those
// that can be made from them, by number.
std::vector<UINT> listed_formats() {
    std::vector<UINT> out;
    for (const Entry& e : board().entries)
        out.push_back(e.format);
    for (UINT f : {CF_TEXT, CF_BITMAP, CF_OEMTEXT, CF_DIB, CF_UNICODETEXT})
        if (source_of(f))
            out.push_back(f);
    return out;
}

// Drops what was made from the family of `format` (its source changed).
void forget_made(UINT format) {
    const UINT* family = clipboard_family(format);
    auto& made = board().made;
    for (auto it = made.begin(); it != made.end();)
        if (in_family(family, it->format)) {
            release(*it);
            it = made.erase(it);
        } else {
            ++it;
        }
}

} // namespace

BOOL OpenClipboard(HWND owner) {
    Board& b = board();
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (b.open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    b.open = true;
    b.opener = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!is_open())
        return FALSE;
    board().open = false;
    board().opener = 0;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!is_open())
        return FALSE;
    Board& b = board();
    HWND previous = b.owner;
    if (previous && IsWindow(previous))
        SendMessageA(previous, WM_DESTROYCLIPBOARD, 0, 0);
    std::vector<Entry> old;
    old.swap(b.entries);
    old.insert(old.end(), b.made.begin(), b.made.end());
    b.made.clear();
    for (const Entry& e : old)
        release(e);
    b.owner = b.opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!is_open())
        return 0;
    if (format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    forget_made(format);
    if (Entry* e = find_entry(format)) {
        if (e->data != data)
            release(*e);
        e->data = data;
    } else {
        board().entries.push_back({format, data});
    }
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!is_open())
        return 0;
    Entry* e = find_entry(format);
    if (!e) {
        Entry* source = source_of(format);
        if (!source)
            return 0;
        if (Entry* made = find_in(board().made, format))
            return made->data;
        UINT from = source->format;
        HANDLE data = GetClipboardData(from); // the owner renders a promise first
        HANDLE converted = data ? convert_clipboard_data(format, from, data) : 0;
        if (converted)
            board().made.push_back({format, converted});
        return converted;
    }
    if (!e->data && board().owner && IsWindow(board().owner)) {
        // Promised data: the owner renders it now with SetClipboardData.
        SendMessageA(board().owner, WM_RENDERFORMAT, format, 0);
        e = find_entry(format);
    }
    return e ? e->data : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) { return find_entry(format) || source_of(format); }

int CountClipboardFormats() { return static_cast<int>(listed_formats().size()); }

UINT EnumClipboardFormats(UINT format) {
    if (!is_open())
        return 0;
    SetLastError(0);
    std::vector<UINT> fs = listed_formats();
    if (format == 0)
        return fs.empty() ? 0 : fs.front();
    for (std::size_t i = 0; i + 1 < fs.size(); ++i)
        if (fs[i] == format)
            return fs[i + 1];
    return 0;
}

UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }

HWND GetClipboardOwner() {
    HWND h = board().owner;
    return h && IsWindow(h) ? h : 0;
}

HWND GetOpenClipboardWindow() { return board().open ? board().opener : 0; }

} // namespace win
