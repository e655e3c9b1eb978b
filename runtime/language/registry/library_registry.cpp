// The runtime-library registry: the instance's table and its slots, the
// built-in libraries registered at start, library DLLs loaded and unloaded,
// the broadcast word, the shut-down and the two call-backs of the table.

#include "language/registry/library_registry.h"

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/start_block.h"
#include "language/registry/library_indexes.h"
#include "language/vm/errors.h"
#include "language/vm/vm.h"
#include "layer/arena.h"
#include "win/lstr.h"
#include "win/module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

// Keeps one table of library slots and takes each library from registered through loaded to
// initialised, and back. Built-in libraries and the database engine are opened and then
// registered, while any other module is checked, registered and then opened; all of them pass
// through registry_register, and leave through QRINTERF_bLibereLibrairie. The table, the broadcast
// word and the engine access live in one shared state, whose generation rises when slots change,
// so that choices kept at call sites are made again. QRINTERF_bInitTable has to come first, since
// filling and loading refuse without a table.
registry_detail::State registry_detail::state;

namespace {

constexpr std::size_t kBroadcastText = 264;

registry_detail::State& registry = registry_detail::state;

// Short names of the libraries in messages when a slot has no file name.
const char* short_name(std::uint16_t n) {
    switch (n) {
    case 2: return "NF";
    case 6: return "GRF";
    case 7: return "MAT";
    case 8: return "STD";
    case 9: return "PRN";
    case 10: return "COM";
    default: return "";
    }
}

// out must hold 261 bytes; a longer name is cut to 260 and a null one gives an empty text.
void copy_file_name(char* out, const char* file) {
    std::size_t n = file ? std::strlen(file) : 0;
    if (n > 260)
        n = 260;
    if (n)
        std::memcpy(out, file, n);
    out[n] = 0;
}

// The pointer holds until the slots grow, since growth may move the array; code that may load a
// library in between takes it again.
LIBRAIRIE* slot_of(TABLELIB* t, std::uint16_t n) { return t && n < t->slot_count ? &t->slots[n] : nullptr; }

std::uintptr_t send(const LIBRAIRIE& s, std::int16_t command, std::uintptr_t value, void* block) {
    return s.entry ? s.entry(command, value, block) : 0;
}

bool is_runtime(win::HMODULE m) { return m == registry_runtime_module(); }

// Built-in libraries carry the runtime's own handle, which was looked up without taking a
// reference, so it must not be given to FreeLibrary.
void free_module(win::HMODULE m) {
    if (m && !is_runtime(m))
        win::FreeLibrary(m);
}

// The database-engine path of loading library 2.
win::BOOL load_engine(TABLELIB* t, const char* file, int* error) {
    const ACCESMOTEUR* e = registry.engine;
    if (!e || !e->load || !e->init_instance) {
        *error = liberr::NotLoaded;
        return win::FALSE;
    }
    LIBRAIRIE s{};
    copy_file_name(s.file, file);
    s.module = e->load(EXE_pszGetNomModule(module::Database));
    if (!s.module) {
        *error = liberr::NotLoaded;
        return win::FALSE;
    }
    s.entry = reinterpret_cast<LibraryCommand>(win::GetProcAddress(s.module, "DLL_bCommande"));
    if (!s.entry) {
        if (e->unload)
            e->unload(s.module);
        *error = liberr::NoEntry;
        return win::FALSE;
    }
    send(s, libcmd::ModuleTable, reinterpret_cast<std::uintptr_t>(EXE_pGetTableModules()), nullptr);
    bool ok = send(s, libcmd::Open, t->instance, &s) != 0;
    if (ok) {
        // The engine instance is made only once the library has opened. Its number replaces the
        // context that Open may have written, and 0 counts as failure.
        registry.engine_instance = e->init_instance(0);
        ok = registry.engine_instance != 0;
        s.context = reinterpret_cast<void*>(static_cast<std::uintptr_t>(registry.engine_instance));
    }
    s.runtime = registry_runtime_module();
    s.data_tag = registry_data_tag();
    bool unloaded = false;
    char text[256] = {};
    if (ok && registry_register(t, &s, error, text, &unloaded)) {
        send(s, libcmd::BindVariables, s.data_tag, s.context);
        s.flags |= slotflag::Initialised;
        // Registration has copied s into the table already, so the flag set on s since then must
        // be set on the table's slot too.
        if (LIBRAIRIE* in_table = slot_of(t, s.number)) {
            in_table->context = s.context;
            in_table->flags |= slotflag::Initialised;
        }
        return win::TRUE;
    }
    if (!ok)
        *error = liberr::NotLoaded;
    // The engine goes once: by the unloading of the registration, or here.
    if (!unloaded && e->unload)
        e->unload(s.module);
    registry.engine_instance = 0;
    return win::FALSE;
}

// Call-back 1 of the table.
void load_all(TABLELIB* t) {
    for (std::uint16_t n = 1; n < t->slot_count; ++n) {
        // A number without a module marks a library registered but not loaded. slot_count is read
        // anew each turn, as loading may add slots.
        if (t->slots[n].number && !t->slots[n].module) {
            char file[261];
            // The name is copied first because loading may move or overwrite the slot it comes
            // from.
            copy_file_name(file, t->slots[n].file);
            int error = 0;
            QRINTERF_bChargeLibrairie(file, &error);
        }
    }
}

// Call-back 2 of the table.
std::uintptr_t send_to(TABLELIB* t, std::uint16_t n, int initialise, std::int16_t command, std::uintptr_t value,
                       void* block) {
    LIBRAIRIE* s = slot_of(t, n);
    if (!s)
        return 0;
    if (!(s->flags & slotflag::Initialised)) {
        // Bit 0 of initialise allows loading or opening on demand, without a frame and so without
        // a reported error; otherwise a library not ready answers 0.
        if (!(initialise & 1) || !QRINTERF_bInitLibrairie(t, n, nullptr))
            return 0;
        s = slot_of(t, n);
    }
    return send(*s, command, value, block);
}

} // namespace

// ---- Inner services ---------------------------------------------------------------

win::HMODULE registry_runtime_module() {
    const char* name = EXE_pszGetNomModule(module::Runtime);
    win::HMODULE m = win::GetModuleHandleA(name && *name ? name : "QX553EXE.DLL");
    if (!m)
        m = win::GetModuleHandleA("QX553EXE.DLL");
    return m;
}

std::uint16_t registry_data_tag() {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&registry) >> 16);
}

// registry_kept_slot compares this number with the one in a kept choice. It starts at 1, so a
// zero-filled choice does not hold.
void registry_changed() { ++registry.generation; }

std::uint64_t QRINTERF_nGeneration() { return registry.generation; }

bool registry_grow_slots(TABLELIB* t, std::uint16_t count) {
    if (count <= t->slot_count)
        return true;
    // Counted before the array moves, because kept choices hold pointers to slots.
    registry_changed();
    void* grown = std::realloc(t->slots, sizeof(LIBRAIRIE) * count);
    if (!grown)
        return false;
    t->slots = static_cast<LIBRAIRIE*>(grown);
    // A zeroed slot has no module and number 0, which is how a free slot is told; going from 20 to
    // 21 clears just the last.
    std::memset(t->slots + t->slot_count, 0, sizeof(LIBRAIRIE) * (count - t->slot_count));
    t->slot_count = count;
    return true;
}

// s must be the table's own slot: Open lets the library write its context there, and the two
// commands after it pass that context back. The current word is sent so that a library loaded late
// still receives it. The flag comes last, so a refused Open leaves the library uninitialised.
bool registry_open_library(TABLELIB* t, LIBRAIRIE* s) {
    send(*s, libcmd::ModuleTable, reinterpret_cast<std::uintptr_t>(EXE_pGetTableModules()), nullptr);
    if (!send(*s, libcmd::Open, t->instance, s))
        return false;
    send(*s, libcmd::BindVariables, s->data_tag, s->context);
    send(*s, libcmd::Broadcast, registry.broadcast, s->context);
    s->flags |= slotflag::Initialised;
    registry_changed();
    return true;
}

// ---- The table ----------------------------------------------------------------------

win::BOOL QRINTERF_bInitTable(win::HINSTANCE instance) {
    QRINTERF_vTermineTable();
    registry_changed();
    auto* t = static_cast<TABLELIB*>(std::calloc(1, sizeof(TABLELIB)));
    if (!t)
        return win::FALSE;
    t->slots = static_cast<LIBRAIRIE*>(std::calloc(libnum::kSlotsAtStart, sizeof(LIBRAIRIE)));
    if (!t->slots) {
        std::free(t);
        return win::FALSE;
    }
    t->instance = instance;
    t->slot_count = libnum::kSlotsAtStart;
    t->load_all = load_all;
    t->send = send_to;
    t->data_tag = registry_data_tag();
    registry.table = t;
    registry.broadcast = 0;
    return win::TRUE;
}

TABLELIB* QRINTERF_pGetTable() { return registry.table; }

TABLELIB* QRINTERF_pSetMode(std::uint16_t mode) {
    if (registry.table)
        registry.table->mode = mode;
    return registry.table;
}

win::BOOL QRINTERF_bRemplitTable(std::span<const LibraryCommand> built_in) {
    TABLELIB* t = registry.table;
    if (!t)
        return win::FALSE;
    t->runtime = registry_runtime_module();
    registry.broadcast = 0;
    bool all = true;
    for (LibraryCommand entry : built_in) {
        LIBRAIRIE s{};
        s.module = t->runtime;
        s.runtime = t->runtime;
        s.entry = entry;
        s.data_tag = t->data_tag;
        // Open gets a local slot; what the library writes there reaches the table by the copy in
        // registry_register.
        if (!send(s, libcmd::Open, t->instance, &s)) {
            all = false;
            continue;
        }
        // Set before registering: if registration fails after taking the slot, unloading then
        // sends Close. A refusal before that leaves Close to the branch below.
        s.flags |= slotflag::Initialised;
        int error = 0;
        bool unloaded = false;
        char text[256] = {};
        if (!registry_register(t, &s, &error, text, &unloaded)) {
            // A library refused before its slot was taken is closed here.
            if (!unloaded)
                send(s, libcmd::Close, reinterpret_cast<std::uintptr_t>(s.context), nullptr);
            all = false;
            continue;
        }
        send(s, libcmd::BindVariables, s.data_tag, s.context);
    }
    // A failure here does not alter the result, which speaks of the built-in libraries alone; it
    // only clears LoadAtStart on that slot.
    for (std::uint16_t n = 1; n < t->slot_count; ++n) {
        if (!(t->slots[n].flags & slotflag::LoadAtStart) || t->slots[n].module)
            continue;
        char file[261];
        copy_file_name(file, t->slots[n].file);
        int error = 0;
        if (!QRINTERF_bChargeLibrairie(file, &error) && n < t->slot_count)
            t->slots[n].flags &= static_cast<std::uint16_t>(~slotflag::LoadAtStart);
    }
    return all ? win::TRUE : win::FALSE;
}

void QRINTERF_vDiffuseValeur(std::uint32_t value, const char* text) {
    if (text) {
        // The buffer is made once and reused until shut-down, so each text goes out under the same
        // word. If it cannot be had, the value passed in is sent instead.
        if (!registry.broadcast_text)
            registry.broadcast_text = static_cast<char*>(win::arena::alloc(kBroadcastText));
        if (registry.broadcast_text) {
            copy_file_name(registry.broadcast_text, ""); // cleared, then the bounded copy
            std::strncat(registry.broadcast_text, text, kBroadcastText - 1);
            value = win::arena::slot_of(registry.broadcast_text);
        }
    }
    registry.broadcast = value;
    TABLELIB* t = registry.table;
    if (!t)
        return;
    for (std::uint16_t n = 0; n < t->slot_count; ++n) {
        const LIBRAIRIE& s = t->slots[n];
        if (s.module && s.context)
            send(s, libcmd::Broadcast, registry.broadcast, s.context);
    }
}

std::uint32_t QRINTERF_nMotDiffuse() { return registry.broadcast; }

void QRINTERF_vTermineTable() {
    TABLELIB* t = registry.table;
    if (!t)
        return;
    registry_changed();
    // Libraries go first, while the table is still in place for what their Close may ask and while
    // the name copies can be reached through the slots. The broadcast text goes last, as a library
    // may read it until closed.
    for (std::uint16_t n = 0; n < t->slot_count; ++n)
        if (t->slots[n].module)
            QRINTERF_bLibereLibrairie(t, n);
    registry_free_indexes(t);
    std::free(t->slots);
    std::free(t);
    registry.table = nullptr;
    registry.broadcast = 0;
    if (registry.broadcast_text) {
        win::arena::free(registry.broadcast_text);
        registry.broadcast_text = nullptr;
    }
}

// ---- The database engine -----------------------------------------------------------------

const ACCESMOTEUR* QRINTERF_pSetAccesMoteur(const ACCESMOTEUR* access) {
    const ACCESMOTEUR* previous = registry.engine;
    // The pointer is kept, not a copy, so the caller's block must stay alive while it is set.
    registry.engine = access;
    return previous;
}

const ACCESMOTEUR* QRINTERF_pGetAccesMoteur() { return registry.engine; }

std::uint32_t QRINTERF_nInstanceMoteur() { return registry.engine_instance; }

// ---- Libraries ------------------------------------------------------------------------------

win::BOOL QRINTERF_bChargeLibrairie(const char* file, int* error) {
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    TABLELIB* t = registry.table;
    if (!t || !file) {
        *error = liberr::NotLoaded;
        return win::FALSE;
    }
    // Matched without regard to case against the name recorded for slot 2; the same library under
    // another path is loaded in the ordinary way.
    if (t->slot_count > libnum::Database && t->slots[libnum::Database].file[0] &&
        win::lstrcmpiA(file, t->slots[libnum::Database].file) == 0)
        return load_engine(t, file, error);

    LIBRAIRIE s{};
    copy_file_name(s.file, file);
    const win::UINT mode = win::SetErrorMode(win::SEM_NOOPENFILEERRORBOX);
    s.module = win::LoadLibraryA(s.file);
    win::SetErrorMode(mode);
    if (!s.module) {
        *error = liberr::NotLoaded;
        return win::FALSE;
    }
    s.runtime = registry_runtime_module();
    s.data_tag = t->data_tag;
    s.entry = reinterpret_cast<LibraryCommand>(win::GetProcAddress(s.module, "DLL_bCommande"));
    if (!s.entry) {
        free_module(s.module);
        *error = liberr::NoEntry;
        return win::FALSE;
    }
    // A library that does not answer leaves 0 here and is refused like one of another version. The
    // test precedes Describe, which fills structures whose layout both sides must share.
    std::uint32_t version = 0;
    send(s, libcmd::Version, 0, &version);
    if (version != libcmd::kVersion) {
        free_module(s.module);
        *error = liberr::BadVersion;
        return win::FALSE;
    }
    bool unloaded = false;
    char text[256] = {};
    if (!registry_register(t, &s, error, text, &unloaded)) {
        // Once the slot was taken, the failed registration has freed the module already; a second
        // FreeLibrary would drop a reference not owned here.
        if (!unloaded)
            free_module(s.module);
        return win::FALSE;
    }
    // The number comes from the library's answer to Describe, not from the file.
    LIBRAIRIE* in_table = slot_of(t, s.number);
    if (!in_table || !registry_open_library(t, in_table)) {
        // Unloading frees the module and takes the names back; the slot's
        // registration is kept as it was.
        LIBRAIRIE kept{};
        // Only the file, the number and the flags survive; tables and handles would refer to the
        // module about to be freed. Clearing Initialised keeps unloading from sending Close after
        // a refused Open.
        if (in_table) {
            copy_file_name(kept.file, in_table->file);
            kept.number = in_table->number;
            kept.flags = static_cast<std::uint16_t>(in_table->flags & ~slotflag::Initialised);
            in_table->flags &= static_cast<std::uint16_t>(~slotflag::Initialised);
        }
        QRINTERF_bLibereLibrairie(t, s.number);
        if (LIBRAIRIE* again = slot_of(t, s.number))
            *again = kept;
        *error = liberr::NotLoaded;
        return win::FALSE;
    }
    return win::TRUE;
}

win::BOOL QRINTERF_bInitLibrairie(TABLELIB* t, std::uint16_t n, CADREAPPEL* frame) {
    if (!t)
        return win::FALSE;
    LIBRAIRIE* s = slot_of(t, n);
    char file[261] = {};
    if (s && s->number) {
        if (s->module) {
            if ((s->flags & slotflag::Initialised) || registry_open_library(t, s))
                return win::TRUE;
        } else {
            copy_file_name(file, s->file);
            int error = 0;
            if (QRINTERF_bChargeLibrairie(file, &error))
                return win::TRUE;
        }
    }
    if (!frame)
        return win::FALSE;
    s = slot_of(t, n);
    const char* name = s && s->file[0] ? s->file : short_name(n);
    char text[300];
    // Number 7 without a file name is shown with MAT, number 12 by its number alone.
    if (*name)
        std::snprintf(text, sizeof text, "%s (n\xb0%d)", name, int(n));
    else
        std::snprintf(text, sizeof text, "n\xb0%d", int(n));
    if (VMCONTEXTE* ctx = frame_context(frame))
        ERR_nSignale(ctx, libmsg::DllNonTrouvee, text, nullptr);
    return win::FALSE;
}

// The names go while the slot still holds their copies. The slot is then zeroed before Close, so
// that a call back into the registry finds the library gone and cannot unload it twice; Close
// works from the copy. The module is freed last because its code runs Close. The registration is
// wiped too, so a caller that wants to keep it puts it back.
win::BOOL QRINTERF_bLibereLibrairie(TABLELIB* t, std::uint16_t n) {
    LIBRAIRIE* s = slot_of(t, n);
    if (!s || !s->module)
        return win::FALSE;
    registry_changed();
    registry_remove_names(t, n);
    s = slot_of(t, n);
    const LIBRAIRIE gone = *s;
    std::memset(s, 0, sizeof *s);
    if (gone.flags & slotflag::Initialised)
        send(gone, libcmd::Close, reinterpret_cast<std::uintptr_t>(gone.context), nullptr);
    // Library 2 goes through the engine access, as in load_engine, unless it is built into the
    // runtime.
    if (n == libnum::Database && !is_runtime(gone.module)) {
        if (registry.engine && registry.engine->unload)
            registry.engine->unload(gone.module);
        registry.engine_instance = 0;
    } else {
        free_module(gone.module);
    }
    return win::TRUE;
}

win::BOOL QRINTERF_bDechargeLibrairie(const char* file) {
    TABLELIB* t = registry.table;
    if (!t || !file)
        return win::FALSE;
    for (std::uint16_t n = 0; n < t->slot_count; ++n)
        if (t->slots[n].module && win::lstrcmpiA(t->slots[n].file, file) == 0)
            return QRINTERF_bLibereLibrairie(t, n);
    return win::FALSE;
}

void* QRINTERF_pGetContexteLibrairie(std::uint16_t n) {
    LIBRAIRIE* s = slot_of(registry.table, n);
    return s && s->module ? s->context : nullptr;
}

LIBRAIRIE* QRINTERF_pGetLibrairie(std::uint16_t n) { return slot_of(registry.table, n); }

const ENTREENOMS* QRINTERF_pGetFonction(std::uint16_t code) {
    const LIBRAIRIE* s = slot_of(registry.table, static_cast<std::uint16_t>(code >> 8));
    const unsigned record = code & 0xFFu;
    if (!s || !s->module || record == 0 || record > s->functions.count || !s->functions.records)
        return nullptr;
    // Code 0x0201 gives the first record of library 2, as record numbers start at 1.
    return static_cast<const ENTREENOMS*>(s->functions.records) + (record - 1);
}

} // namespace qx

// ---- Exports ----------------------------------------------------------------------------------

extern "C" win::BOOL QRINTERF_AddLibrary(const char* file, int number, int flags) {
    qx::TABLELIB* t = qx::registry.table;
    if (!t || !file || number < 1 || number > qx::libnum::kHighest)
        return win::FALSE;
    if (number >= t->slot_count && !qx::registry_grow_slots(t, static_cast<std::uint16_t>(number + 1)))
        return win::FALSE;
    qx::LIBRAIRIE& s = t->slots[number];
    if (s.module)
        return win::FALSE;
    qx::registry_changed();
    // Only the registration is written. The module comes later: at start with LoadAtStart, through
    // load_all, or when QRINTERF_bInitLibrairie first needs it.
    qx::copy_file_name(s.file, file);
    s.number = static_cast<std::uint16_t>(number);
    s.flags = static_cast<std::uint16_t>(flags);
    return flags;
}

extern "C" std::uintptr_t DLL_bCommande(std::int16_t command, std::uintptr_t value, void* block) {
    if (command != qx::libcmd::MessageText || !block)
        return 0;
    auto* request = static_cast<qx::DEMANDEMESSAGE*>(block);
    // For this command value is the handle of the module whose text is wanted. The result goes
    // both into the block and back as the answer.
    qx::DEMANDETEXTE text{request->id, request->language, request->size, request->buffer, 0};
    qx::MSG_nChargeTexte(static_cast<win::HMODULE>(value), &text);
    request->found = text.result;
    return text.result;
}
