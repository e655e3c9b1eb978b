/*
 * Reads single members out of a table's descriptor block, answering 0 or FALSE for a null or short
 * one.
 */
#include "lists/table_descriptor.h"

#include "layer/arena.h"
#include "layer/bytes.h"

namespace qx {

namespace {
const std::uint8_t* table_block(const void* d) {
    // Requiring all 687 bytes keeps the read at offset 600 inside the block.
    return d && win::arena::size_of(d) >= desctable::Taille ? static_cast<const std::uint8_t*>(d) : nullptr;
}
} // namespace

win::HWND TABLE_hGetSaisie(const void* d) {
    const std::uint8_t* t = table_block(d);
    return t ? static_cast<win::HWND>(bytes::get_u32(t, desctable::Saisie)) : 0;
}

win::BOOL TABLE_bVideSaisissable(const void* d) {
    const std::uint8_t* t = table_block(d);
    return t && t[desctable::VideSaisissable] ? win::TRUE : win::FALSE;
}

} // namespace qx
