/*
 * Builds one-line identities from two sources and looks up a field's caption text. A binary value
 * supplies its name, size and date from its own header, a library member from the library's
 * records, and both pass through one formatter so that their lines have the same layout. The
 * output buffer is written only once every value has been obtained, so a FALSE result leaves it
 * untouched. Global blocks are unlocked and members closed on the failing paths too.
 */
#include "language/identity_texts.h"

#include "foundation/archive_members.h"
#include "fields/field.h"
#include "fields/field_parameters.h"
#include "functions/binary_header.h"
#include "layer/bytes.h"
#include "windows/description_texts.h"
#include "windows/window.h"
#include "windows/window_loading.h"
#include "win/memory.h"

#include <cstdio>

namespace qx {

namespace {
void write_line(char* out, std::size_t size, const char* name, long length, unsigned year, unsigned month,
                unsigned day, unsigned hour, unsigned minute, unsigned second) {
    // A line longer than the buffer is cut and still terminated, as long as size is not 0.
    std::snprintf(out, size, "%s %ld %04u%02u%02u %02u%02u%02u", name, length, year, month, day, hour, minute,
                  second);
}
} // namespace

win::BOOL BIN_bInfoBinaireMemoire(win::HGLOBAL block, char* out, std::size_t size) {
    auto* h = static_cast<std::uint8_t*>(win::GlobalLock(block));
    if (!h)
        return win::FALSE;
    // A block too small for the fixed part cannot hold a header.
    if (win::GlobalSize(block) < bin_entete::Fixe + 1 || !BIN_bEnteteValide(h)) {
        win::GlobalUnlock(block);
        return win::FALSE;
    }
    std::uint16_t year, month, day, hour, minute, second;
    BIN_vGetDate(h, &year, &month, &day);
    BIN_vGetHeure(h, &hour, &minute, &second);
    char name[bin_entete::NomMax + 1];
    // The name's limit is the smaller of NomMax and the bytes left in the block after the name's
    // start, so a short block lowers it.
    std::size_t room = win::GlobalSize(block) - bin_entete::Nom;
    int n = room > static_cast<std::size_t>(bin_entete::NomMax) ? bin_entete::NomMax : static_cast<int>(room);
    BIN_pszGetNom(h, name, n);
    write_line(out, size, name, static_cast<long>(BIN_lTailleDonnees(h)), year, month, day, hour, minute, second);
    win::GlobalUnlock(block);
    return win::TRUE;
}

win::BOOL BIB_bInfoMembre(BIBCONTEXTE* context, const char* name, char* out, std::size_t size) {
    std::uint16_t number = 0;
    if (!BIB_bOuvreFichierLecture(context, name, &number, -1))
        return win::FALSE;
    // Size and date are both fetched before the member is closed, and judged only afterwards, so a
    // failure of either cannot leave it open.
    std::int32_t length = BIB_bGetTaille(context, number);
    std::uint16_t date = 0, time = 0;
    win::BOOL dated = BIB_bGetDateHeure(context, number, &date, &time);
    BIB_bFerme(context, number);
    if (length < 0 || !dated)
        return win::FALSE;
    // Unpacks the DOS bit fields: a time word of 19397 is 9 x 2048 + 30 x 32 + 5, giving 09:30:10.
    // Seconds therefore come out even.
    write_line(out, size, name, static_cast<long>(length), (date >> 9) + 1980u, (date >> 5) & 15u, date & 31u,
               time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
    return win::TRUE;
}

const char* CHAMP_pszGetTexteAssocie(const CHAMPOBJET* field) {
    if (!field || !field->parameters || !field->window || !field->window->description_number)
        return "";
    // The creation parameters keep the caption text number of the common
    // object (its offset 0) between the words at 48 and 50.
    const std::uint16_t number = static_cast<const PARAMCHAMP*>(field->parameters)->words_48_0_50[1];
    if (!number)
        return "";
    const FENCONTEXTE* w = field->window;
    const std::uint8_t* record = FEN_pObjetDescription(w->description_number, w->description_part);
    if (!record)
        return "";
    return FEN_pszTexteLangueCourante(bytes::get_u32(record, descfen::StockTextes), number);
}

} // namespace qx
