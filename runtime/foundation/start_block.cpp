// The start parameter block and the names of the sibling modules.
#include "foundation/start_block.h"

#include "layer/bytes.h"
#include "language/registry/library_registry.h"

#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr const char* kNomsFixes[kNbModules] = {
    "QX553EXE.DLL", "QX553NF.DLL",  "QX553DB.DLL",  "QX553SQL.DLL", "QX553CPL.DLL",
    "QX553IMG.DLL", "QX551FIC.DLL", "QX553EXE.DLL", "QX553OLE.DLL", "QX553QXW.DLL",
    "QX553STD.DLL", "QX553COM.DLL", "QX553GRF.DLL", "QX553PRN.DLL", "QX553MAT.DLL",
    "QX553RPL.DLL", "QX553ODB.DLL", "QX553JAV.DLL", "QX553ACC.DLL", "QX553AGT.DLL"};

// Longest start block read: entries are walked up to their end byte only.
constexpr std::size_t kTailleMaxBloc = 65536;
constexpr std::size_t kTailleNom = 12;
constexpr int kNbLibrairies = 20;

struct StartTable {
    ModuleEntree entries[kNbModules] = {};
    MODULEENTREE header = {};
};
StartTable start_table;
MODULEENTREE* module_table = nullptr;

// One entry of a block: where its texts are and what follows them.
struct BlockEntry {
    std::uint8_t flags = 0;
    const char* file = nullptr;
    std::size_t file_length = 0;
    std::uint16_t index = 0;
    std::uint16_t library = 0;
    std::size_t next = 0;
};

// The end of a zero-terminated text starting at `at`, or 0 past the limit.
std::size_t text_end(const std::uint8_t* b, std::size_t at, std::size_t limit) {
    for (std::size_t i = at; i < limit; ++i)
        if (b[i] == 0) return i;
    return 0;
}

// Reads the entry at `at`; false when it runs past the limit.
bool read_entry(const std::uint8_t* b, std::size_t at, std::size_t limit, BlockEntry& e) {
    if (at >= limit) return false;
    e.flags = b[at];
    if (e.flags & 0x80) {
        e.next = at + 1;
        return true;
    }
    const std::size_t label_end = text_end(b, at + 1, limit);
    if (!label_end) return false;
    const std::size_t file_end = text_end(b, label_end + 1, limit);
    if (!file_end || file_end + 5 > limit) return false;
    e.file = reinterpret_cast<const char*>(b + label_end + 1);
    e.file_length = file_end - (label_end + 1);
    e.index = bytes::get_u16(b, file_end + 1);
    e.library = bytes::get_u16(b, file_end + 3);
    e.next = file_end + 5;
    return true;
}

void register_default_libraries() {
    static constexpr struct {
        int module, number;
    } kDefauts[] = {{10, 8}, {11, 10}, {12, 6}, {13, 9}, {14, 7}, {17, 11}};
    for (const auto& d : kDefauts)
        QRINTERF_AddLibrary(kNomsFixes[d.module], d.number, 0);
}

} // namespace

const char* EXE_pszGetNomModule(int index) {
    if (module_table) {
        if (index >= 0 && index < module_table->count && module_table->entries)
            return module_table->entries[index].name;
        return "";
    }
    return index >= 0 && index < kNbModules ? kNomsFixes[index] : "";
}

const char* EXE_pszSetVersionModule(int index, const char* text) {
    if (!module_table || !text || index < 0 || index >= module_table->count ||
        !module_table->entries)
        return "";
    ModuleEntree& e = module_table->entries[index];
    std::size_t n = std::strlen(text);
    if (n > sizeof e.version) n = sizeof e.version;
    std::memset(e.version, 0, sizeof e.version);
    std::memcpy(e.version, text, n);
    e.end = 0;
    return e.version;
}

int EXE_vSetTableModules(MODULEENTREE* table) {
    module_table = table;
    return 1;
}

MODULEENTREE* EXE_pGetTableModules() {
    return module_table;
}

std::size_t EXE_nTailleBlocDemarrage(const void* block, std::size_t limit) {
    if (!block || limit < 10) return 0;
    const auto* b = static_cast<const std::uint8_t*>(block);
    BlockEntry e;
    for (std::size_t at = 10; read_entry(b, at, limit, e); at = e.next)
        if (e.flags & 0x80) return e.next;
    return 0;
}

int EXE_nLitBlocDemarrage(const void* block, std::size_t size, MODULEENTREE* table) {
    const auto* b = static_cast<const std::uint8_t*>(block);
    if (!b || size < 6 || std::memcmp(b, kSignatureBloc, sizeof kSignatureBloc) != 0)
        return bloc::SignatureDifferente;
    if (size < 10 || bytes::get_u16(b, 6) != kVersionBloc) return bloc::VersionDifferente;
    // The whole list must end within the block before anything is taken.
    if (!EXE_nTailleBlocDemarrage(block, size)) return bloc::Invalide;
    table->count = kNbModules;
    BlockEntry e;
    for (std::size_t at = 10; read_entry(b, at, size, e) && !(e.flags & 0x80); at = e.next) {
        // An empty name names nothing; a name longer than the 8.3 field is
        // refused rather than cut into another module's name.
        if (e.file_length == 0 || e.file_length > kTailleNom) continue;
        if (e.index != 0xFFFF && e.index < table->count) {
            std::memset(table->entries[e.index].name, 0, sizeof table->entries[e.index].name);
            std::memcpy(table->entries[e.index].name, e.file, e.file_length);
        }
        // Library numbers index a table of 20 libraries.
        if ((e.flags & 0x01) && e.library < kNbLibrairies)
            QRINTERF_AddLibrary(std::string(e.file, e.file_length).c_str(), e.library,
                                (e.flags & 0x02) ? 6 : 2);
    }
    return bloc::Lu;
}

win::BOOL EXE_bInitLibrairiesDemarrage(const void* block) {
    module_table = nullptr;
    if (block) {
        start_table = StartTable{};
        start_table.header.entries = start_table.entries;
        // A block that is not a start block is refused: the fixed names apply.
        if (EXE_nLitBlocDemarrage(block, kTailleMaxBloc, &start_table.header) == bloc::Lu) {
            module_table = &start_table.header;
            return win::TRUE;
        }
    }
    register_default_libraries();
    return QRINTERF_AddLibrary(kNomsFixes[module::Database], 2, 4);
}

} // namespace qx
