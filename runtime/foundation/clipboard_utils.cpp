// The clipboard helpers. Writing puts a new moveable block in the format,
// replacing what the format held, without emptying the clipboard's other
// formats; reading answers a locked copy the caller frees.
#include "foundation/system_utils.h"

#include "foundation/text_utils.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace qx {

namespace {

// Copies in pieces of 4096 bytes.
void copy_in_pieces(void* to, const void* from, std::uint32_t size) {
    auto* d = static_cast<unsigned char*>(to);
    auto* s = static_cast<const unsigned char*>(from);
    for (std::uint32_t done = 0; done < size;) {
        std::uint32_t n = size - done < 4096 ? size - done : 4096;
        UTIL_vCopieBloc(d + done, s + done, n);
        done += n;
    }
}

} // namespace

win::BOOL UTIL_bEcritPressePapiers(win::UINT format, const void* data, std::uint32_t size) {
    win::HGLOBAL h = win::GlobalAlloc(win::GMEM_MOVEABLE, size);
    if (!h)
        return win::FALSE;
    if (size) {
        void* p = win::GlobalLock(h);
        if (!p || !data) {
            win::GlobalFree(h);
            return win::FALSE;
        }
        copy_in_pieces(p, data, size);
        win::GlobalUnlock(h);
    }
    if (!win::OpenClipboard(0)) {
        win::GlobalFree(h);
        return win::FALSE;
    }
    bool set = win::SetClipboardData(format, h) != 0;
    if (!set)
        win::GlobalFree(h); // not taken: still ours
    win::CloseClipboard();
    return set ? win::TRUE : win::FALSE;
}

void* UTIL_bLitPressePapiers(win::UINT format, std::uint32_t* size) {
    if (size)
        *size = 0;
    if (!win::IsClipboardFormatAvailable(format) || !win::OpenClipboard(0))
        return nullptr;
    void* copy = nullptr;
    win::HANDLE h = win::GetClipboardData(format);
    const void* from = h ? win::GlobalLock(h) : nullptr;
    if (from) {
        std::uint32_t n = static_cast<std::uint32_t>(win::GlobalSize(h));
        win::HGLOBAL c = win::GlobalAlloc(win::GMEM_MOVEABLE, n);
        copy = c ? win::GlobalLock(c) : nullptr;
        if (copy) {
            copy_in_pieces(copy, from, n);
            if (size)
                *size = n;
        } else if (c) {
            win::GlobalFree(c);
        }
        win::GlobalUnlock(h);
    }
    win::CloseClipboard();
    return copy;
}

} // namespace qx
