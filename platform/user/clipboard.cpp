// The clipboard: the formats in the order they were put there, each with the
// handle the clipboard owns from then on.
#include "win/clipboard.h"

#include "win/gdi.h"
#include "win/last_error.h"
#include "win/memory.h"
#include "win/user.h"
#include "win/user_errors.h"

#include <algorithm>
#include <vector>

namespace win {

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

Entry* find_entry(UINT format) {
    auto& es = board().entries;
    auto it = std::find_if(es.begin(), es.end(), [&](const Entry& e) { return e.format == format; });
    return it == es.end() ? nullptr : &*it;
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
    if (!e)
        return 0;
    if (!e->data && board().owner && IsWindow(board().owner)) {
        // Promised data: the owner renders it now with SetClipboardData.
        SendMessageA(board().owner, WM_RENDERFORMAT, format, 0);
        e = find_entry(format);
    }
    return e ? e->data : 0;
}

BOOL IsClipboardFormatAvailable(UINT format) { return find_entry(format) != nullptr; }

int CountClipboardFormats() { return static_cast<int>(board().entries.size()); }

UINT EnumClipboardFormats(UINT format) {
    if (!is_open())
        return 0;
    SetLastError(0);
    auto& es = board().entries;
    if (format == 0)
        return es.empty() ? 0 : es.front().format;
    for (std::size_t i = 0; i + 1 < es.size(); ++i)
        if (es[i].format == format)
            return es[i + 1].format;
    return 0;
}

UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }

HWND GetClipboardOwner() {
    HWND h = board().owner;
    return h && IsWindow(h) ? h : 0;
}

HWND GetOpenClipboardWindow() { return board().open ? board().opener : 0; }

} // namespace win
