// Fuzz target over graphic strings: every mode of the interpreter on a
// memory DC, and the colour reader. Error messages are not shown: a box for
// each bad string would cost more than the string.
#include "foundation/messages.h"
#include "lists/graphic_string.h"
#include "win/gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace win;
    static const bool quiet = (qx::MSG_bSetAffichage(0), true);
    (void)quiet;
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(0);
        SelectObject(d, CreateBitmap(64, 32, 1, 32, nullptr));
        return d;
    }();
    if (size > 700) size = 700;
    char text[701], work[701];
    std::memcpy(text, data, size);
    text[size] = 0;
    win::COLORREF colour = 0;
    int read = 0;
    qx::GST_nLitCouleur(text, &colour, &read);
    for (std::uint16_t mode = 1; mode <= 7; ++mode) {
        qx::GSTCONTEXTE ctx{};
        ctx.dc = dc;
        ctx.rect = {0, 0, 64, 32};
        ctx.back_colour = qx::kGstTransparent;
        std::memcpy(work, text, size + 1);
        qx::GST_nInterprete(nullptr, &ctx, work, mode);
        qx::GST_vLibereCache(&ctx);
    }
    return 0;
}
