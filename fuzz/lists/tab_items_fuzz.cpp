// Fuzz target over a tab strip's item list: each item (split at tab
// characters) read into an item, whose parts must end inside their sizes.
#include "lists/tab_strip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    for (const char* p = text; p <= end;) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
        const char* stop = tab ? tab : end;
        qx::ONGLETITEM item{};
        qx::ONGLET_vLitItem(&item, p, static_cast<std::size_t>(stop - p));
        if (!std::memchr(item.name, 0, sizeof item.name) || !std::memchr(item.caption, 0, sizeof item.caption) ||
            !std::memchr(item.tooltip, 0, sizeof item.tooltip))
            std::abort();
        if (!tab) break;
        p = tab + 1;
    }
    return 0;
}
