#include "language/registry/call_frame.h"

#include "language/values/conversions.h"
#include "language/values/currency.h"
#include "language/values/number_text.h"
#include "language/values/real6.h"
#include "language/values/value.h"
#include "layer/arena.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

namespace {

using win::arena::ptr_of;
using win::arena::slot_of;

using cadre_detail::kFrameRoom;

// Native objects named by 32-bit ids: both ways by hash, so that a call,
// which names several objects, costs the same however many are known. Each
// id counts the references taken to it and goes with the last. Ids come
// from a counter and are not reused until it wraps, so that a stale id names
// nothing rather than another object.
// An object's entry in `ids` shows its entry in `objects` (nodes of an
// unordered map stay where they are), so that taking a reference to an
// object that has an id is one look-up.
//
// Every call of a built-in function names the library's objects in its
// frame and lets them go when it returns, so entries come and go with each
// call: the nodes of the entries that go are kept (up to kSpareNodes of
// each map) for the next ones instead of going back to the heap.
struct ObjectEntry {
    void* object;
    std::uint32_t references;
};

constexpr std::size_t kSpareNodes = 16;

struct ObjectTable {
    using Objects = std::unordered_map<std::uint32_t, ObjectEntry>;
    using Ids = std::unordered_map<void*, Objects::value_type*>;
    Ids ids;
    Objects objects;
    std::vector<Ids::node_type> spare_ids;
    std::vector<Objects::node_type> spare_objects;
    std::uint32_t last = 0;
};

ObjectTable& table() {
    static ObjectTable t;
    return t;
}

using cadre_detail::field_index;
using cadre_detail::FieldObject;
using cadre_detail::kObjectFieldCount;

// The fields of a frame whose ids the frame holds a reference to.
constexpr std::size_t kObjectFields[] = {cadre::CallRecord, cadre::LibraryContext, cadre::NameRecord,
                                         cadre::LibrarySlot, cadre::ErrorTextsRecords};
static_assert(std::size(kObjectFields) == kObjectFieldCount);
// The fields whose objects are kept from call to call (the list of error
// texts is each call's own).
constexpr std::size_t kKeptFieldCount = kObjectFieldCount - 1;

// What a frame's block holds before its arrays, out of the handlers' view.
// For each object field, the object and id the field was last set to
// through cadre_set_object, with the block's reference to it: `current`
// while the call that set it runs; after it (cadre_release_objects) the
// field is cleared and the reference kept, so that the next call made in
// the block that names the same object takes the id back without the id
// table (the reference was never dropped, so the id still names that
// object). A field set to another object in a later call puts the kept one
// in `kept` (at most kKeptObjects; when full, the first goes), where a later
// call finds it again. A
// context's calls name the same call record, library context and slot
// every time, and the name-table records of a few functions.
struct KeptObject {
    void* object;
    std::uint32_t id;
};
constexpr std::size_t kKeptObjects = 8;
struct HeldObjects {
    FieldObject field[kObjectFieldCount];
    KeptObject kept[kKeptObjects];
    std::size_t kept_count;
};

static_assert(kFrameRoom % alignof(HeldObjects) == 0 && kFrameRoom == cadre_detail::kHeldAt);
static_assert(offsetof(HeldObjects, field) == 0);
using cadre_detail::kArraysAt;
static_assert(kArraysAt == kFrameRoom + (sizeof(HeldObjects) + 7) / 8 * 8);

// Every frame comes from QRINTERF_pCreeCadre, whose block holds them.
HeldObjects& held_of(CADREAPPEL* f) {
    return *reinterpret_cast<HeldObjects*>(reinterpret_cast<std::uint8_t*>(f) + kFrameRoom);
}

static_assert([] {
    for (std::size_t i = 0; i < kObjectFieldCount; ++i)
        if (field_index(kObjectFields[i]) != i)
            return false;
    return true;
}());

// The id of a kept reference to `object`, taken out of the kept ones; 0
// when none is kept.
std::uint32_t take_kept(HeldObjects& h, void* object) {
    for (std::size_t k = h.kept_count; k-- > 0;) {
        if (h.kept[k].object != object)
            continue;
        const std::uint32_t id = h.kept[k].id;
        for (--h.kept_count; k < h.kept_count; ++k)
            h.kept[k] = h.kept[k + 1];
        return id;
    }
    return 0;
}

// Keeps a reference; the oldest kept one goes when there is no room.
void keep(HeldObjects& h, void* object, std::uint32_t id) {
    if (h.kept_count == kKeptObjects) {
        frame_object_release(h.kept[0].id);
        for (std::size_t k = 1; k < kKeptObjects; ++k)
            h.kept[k - 1] = h.kept[k];
        --h.kept_count;
    }
    h.kept[h.kept_count++] = KeptObject{object, id};
}

// Inline in each setter, so that its copy has a fixed size.
[[gnu::always_inline]] inline win::BOOL store(CADREAPPEL* f, std::uint8_t k, const void* value, std::uint32_t n,
                                              bool set_kind = true) {
    if (!QRINTERF_bTypeAccepte(f, k))
        return win::FALSE;
    auto* buffer = static_cast<std::uint8_t*>(ptr_of(cadre_u32(f, cadre::ResultBuffer)));
    if (!buffer || n > cadre_u32(f, cadre::ResultCapacity))
        return win::FALSE;
    std::memcpy(buffer, value, n);
    if (set_kind)
        f->b[cadre::ResultKind] = k;
    cadre_set_u32(f, cadre::ResultLength, n);
    return win::TRUE;
}

} // namespace

std::uint32_t frame_object_id(void* object) {
    if (!object)
        return 0;
    ObjectTable& t = table();
    if (auto it = t.ids.find(object); it != t.ids.end()) {
        ++it->second->second.references;
        return it->second->first;
    }
    do
        ++t.last;
    while (t.last == 0 || t.objects.count(t.last));
    ObjectTable::Objects::iterator entry;
    if (!t.spare_objects.empty()) {
        ObjectTable::Objects::node_type node = std::move(t.spare_objects.back());
        t.spare_objects.pop_back();
        node.key() = t.last;
        node.mapped() = ObjectEntry{object, 1};
        entry = t.objects.insert(std::move(node)).position;
    } else {
        entry = t.objects.emplace(t.last, ObjectEntry{object, 1}).first;
    }
    if (!t.spare_ids.empty()) {
        ObjectTable::Ids::node_type node = std::move(t.spare_ids.back());
        t.spare_ids.pop_back();
        node.key() = object;
        node.mapped() = &*entry;
        t.ids.insert(std::move(node));
    } else {
        t.ids.emplace(object, &*entry);
    }
    return t.last;
}

void* frame_object(std::uint32_t id) {
    if (!id)
        return nullptr;
    const ObjectTable& t = table();
    auto it = t.objects.find(id);
    return it == t.objects.end() ? nullptr : it->second.object;
}

void frame_object_release(std::uint32_t id) {
    if (!id)
        return;
    ObjectTable& t = table();
    auto it = t.objects.find(id);
    if (it == t.objects.end() || --it->second.references > 0)
        return;
    ObjectTable::Ids::node_type id_node = t.ids.extract(it->second.object);
    ObjectTable::Objects::node_type object_node = t.objects.extract(it);
    if (t.spare_ids.size() < kSpareNodes && id_node)
        t.spare_ids.push_back(std::move(id_node));
    if (t.spare_objects.size() < kSpareNodes)
        t.spare_objects.push_back(std::move(object_node));
}

std::size_t frame_object_count() { return table().objects.size(); }

// cadre_set_object for a field whose object changes, or that holds an id
// put there by other means.
void cadre_detail::set_other_object(CADREAPPEL* f, std::size_t field, std::size_t i, void* object) {
    const std::uint32_t held = cadre_u32(f, field);
    if (i == kObjectFieldCount) {
        cadre_set_u32(f, field, frame_object_id(object));
        frame_object_release(held);
        return;
    }
    HeldObjects& h = held_of(f);
    FieldObject& fo = h.field[i];
    if (held && held != fo.id)
        frame_object_release(held);
    if (fo.object == object) {
        fo.current = true;
        cadre_set_u32(f, field, fo.id);
        return;
    }
    if (fo.id && !fo.current && object) {
        // An object an earlier call kept takes the field, the field's own
        // goes to the kept ones in its place.
        for (std::size_t k = 0; k < h.kept_count; ++k) {
            if (h.kept[k].object != object)
                continue;
            const std::uint32_t id = h.kept[k].id;
            h.kept[k] = KeptObject{fo.object, fo.id};
            fo = FieldObject{object, id, true};
            cadre_set_u32(f, field, id);
            return;
        }
    }
    if (fo.id) {
        if (fo.current)
            frame_object_release(fo.id);
        else
            keep(h, fo.object, fo.id);
    }
    std::uint32_t id = object ? take_kept(h, object) : 0;
    if (!id && object)
        id = frame_object_id(object);
    fo = FieldObject{object, id, true};
    cadre_set_u32(f, field, id);
}

namespace {

using cadre_detail::FrameLayout;
using cadre_detail::layout_of;

// Makes the zero-filled block of a frame for `count` arguments a new frame,
// and keeps a copy of it for QRINTERF_pCadreDepuis.
CADREAPPEL* init_frame(std::uint8_t* block, std::uint16_t count) {
    const FrameLayout l = layout_of(count);
    auto* f = reinterpret_cast<CADREAPPEL*>(block);
    cadre_set_u16(f, cadre::Size, cadre::kSize);
    cadre_set_u16(f, cadre::LastArgument, count);
    cadre_set_u32(f, cadre::Values, slot_of(block + l.values));
    cadre_set_u32(f, cadre::Types, slot_of(block + l.types));
    cadre_set_u32(f, cadre::Lengths, slot_of(block + l.lengths));
    cadre_set_u32(f, cadre::Status, slot_of(block + l.status));
    cadre_set_u32(f, cadre::Marks, slot_of(block + l.marks));
    cadre_set_u32(f, cadre::ResultBuffer, slot_of(block + l.result));
    cadre_set_u32(f, cadre::ResultCapacity, cadre::kResultCapacity);
    bytes::put_i32(f->b, cadre::FailedArgument, -1);
    std::memset(block + l.marks, cadre::Untouched, std::size_t(count) + 1);
    QRINTERF_bSetParametre(f, 0, block + l.result, 0, cadre::kResultCapacity);
    std::memcpy(block + l.pristine, block, kFrameRoom);
    std::memcpy(block + l.pristine + kFrameRoom, block + kArraysAt, l.total - kArraysAt);
    return f;
}

// Puts the copy of the new frame back in its block.
[[gnu::always_inline]] inline void put_back(std::uint8_t* block, const FrameLayout& l) {
    std::memcpy(block, block + l.pristine, kFrameRoom);
    std::memcpy(block + kArraysAt, block + l.pristine + kFrameRoom, l.total - kArraysAt);
}
template <std::uint16_t count> void put_back(std::uint8_t* block) {
    static constexpr FrameLayout l = layout_of(count);
    put_back(block, l);
}

} // namespace

CADREAPPEL* QRINTERF_pCreeCadre(std::uint16_t count) {
    if (count > cadre::kMaxArguments)
        return nullptr;
    auto* block = static_cast<std::uint8_t*>(win::arena::alloc(layout_of(count).block));
    return block ? init_frame(block, count) : nullptr;
}

CADREAPPEL* QRINTERF_pCadreDepuis(CADREAPPEL* spare, std::uint16_t spare_count, std::uint16_t count) {
    if (!spare || spare_count != count || count > cadre::kMaxArguments) {
        QRINTERF_vLibereCadre(spare);
        return QRINTERF_pCreeCadre(count);
    }
    // The copy of the new frame made in this block put back; the ids kept
    // from the spare's calls stay. Copies of a fixed size for the counts
    // that calls mostly have.
    auto* block = reinterpret_cast<std::uint8_t*>(spare);
    switch (count) {
    case 0: put_back<0>(block); break;
    case 1: put_back<1>(block); break;
    case 2: put_back<2>(block); break;
    case 3: put_back<3>(block); break;
    default: put_back(block, layout_of(count)); break;
    }
    return spare;
}

void cadre_release_objects(CADREAPPEL* frame) {
    HeldObjects& h = held_of(frame);
    // Written out for each field: a call of a built-in function ends here.
    const auto clear = [&](std::size_t i) {
        FieldObject& fo = h.field[i];
        const std::uint32_t id = cadre_u32(frame, kObjectFields[i]);
        fo.current = false;
        if (id) {
            cadre_set_u32(frame, kObjectFields[i], 0);
            if (id != fo.id) [[unlikely]]
                frame_object_release(id);
        }
    };
    clear(0);
    clear(1);
    clear(2);
    clear(3);
    clear(4);
    static_assert(kObjectFieldCount == 5);
    // The list of error texts is each call's own.
    FieldObject& texts = h.field[kKeptFieldCount];
    if (texts.id) {
        frame_object_release(texts.id);
        texts = FieldObject{};
    }
}

void QRINTERF_vLibereCadre(CADREAPPEL* frame) {
    if (!frame)
        return;
    cadre_release_objects(frame);
    HeldObjects& h = held_of(frame);
    for (const FieldObject& fo : h.field)
        frame_object_release(fo.id);
    for (std::size_t k = 0; k < h.kept_count; ++k)
        frame_object_release(h.kept[k].id);
    win::arena::free(frame);
}

win::BOOL QRINTERF_bRenvoieEntier(CADREAPPEL* f, std::uint16_t v) {
    std::uint8_t b[2];
    bytes::put_u16(b, 0, v);
    return store(f, kind::Short, b, 2);
}
win::BOOL QRINTERF_bRenvoieLong(CADREAPPEL* f, std::uint32_t v) {
    std::uint8_t b[4];
    bytes::put_u32(b, 0, v);
    return store(f, kind::Long, b, 4);
}
win::BOOL QRINTERF_bRenvoieBooleen(CADREAPPEL* f, std::uint16_t v) {
    std::uint8_t b[2];
    bytes::put_u16(b, 0, v ? 1 : 0);
    return store(f, kind::Boolean, b, 2);
}
win::BOOL QRINTERF_bRenvoieReel(CADREAPPEL* f, std::uint32_t low, std::uint32_t high) {
    std::uint8_t b[8];
    bytes::put_u32(b, 0, low);
    bytes::put_u32(b, 4, high);
    return store(f, kind::Real, b, 8);
}
win::BOOL QRINTERF_bRenvoieHandle(CADREAPPEL* f, std::uint32_t v) {
    std::uint8_t b[4];
    bytes::put_u32(b, 0, v);
    return store(f, kind::Handle, b, 4);
}
win::BOOL QRINTERF_bRenvoieType7(CADREAPPEL* f, std::uint32_t v) {
    std::uint8_t b[4];
    bytes::put_u32(b, 0, v);
    return store(f, kind::Value, b, 4, false);
}
win::BOOL QRINTERF_bRenvoieMonetaire(CADREAPPEL* f, const std::uint8_t* currency10) {
    return store(f, kind::Currency, currency10, 10);
}
win::BOOL QRINTERF_bRenvoieType11(CADREAPPEL* f, std::uint32_t v) {
    std::uint8_t b[4];
    bytes::put_u32(b, 0, v);
    return store(f, kind::EngineValue, b, 4);
}

win::BOOL QRINTERF_bRenvoieChaine(CADREAPPEL* f, const char* text, int length) {
    if (!QRINTERF_bTypeAccepte(f, kind::Text))
        return win::FALSE;
    auto* buffer = static_cast<char*>(ptr_of(cadre_u32(f, cadre::ResultBuffer)));
    if (!buffer)
        return win::FALSE;
    std::uint32_t n = 0;
    if (text)
        n = length < 0 ? static_cast<std::uint32_t>(std::strlen(text)) : static_cast<std::uint32_t>(length);
    const std::uint32_t capacity = cadre_u32(f, cadre::ResultCapacity);
    if (n > capacity)
        n = capacity;
    if (n)
        std::memmove(buffer, text, n);
    buffer[n] = 0; // one byte past the capacity is always there
    f->b[cadre::ResultKind] = kind::Text;
    cadre_set_u32(f, cadre::ResultLength, n);
    return win::TRUE;
}

void* QRINTERF_pGetBufferResultat(CADREAPPEL* f, std::uint32_t* capacity) {
    if (capacity)
        *capacity = cadre_u32(f, cadre::ResultCapacity);
    return ptr_of(cadre_u32(f, cadre::ResultBuffer));
}

win::BOOL QRINTERF_bSetLongueurChaine(CADREAPPEL* f, std::uint32_t n) {
    if (!QRINTERF_bTypeAccepte(f, kind::Text) || n > cadre_u32(f, cadre::ResultCapacity))
        return win::FALSE;
    f->b[cadre::ResultKind] = kind::Text;
    cadre_set_u32(f, cadre::ResultLength, n);
    return win::TRUE;
}

win::BOOL QRINTERF_bSetTailleResultat(CADREAPPEL* f, std::uint32_t n) {
    if (n > cadre_u32(f, cadre::ResultCapacity))
        return win::FALSE;
    cadre_set_u32(f, cadre::ResultLength, n);
    return win::TRUE;
}

win::BOOL QRINTERF_bSetErreur(CADREAPPEL* f, std::uint32_t code) {
    cadre_set_u32(f, cadre::Error, code);
    return win::FALSE;
}

win::BOOL QRINTERF_bTexteParametre(const CADREAPPEL* f, int n, char* out, std::size_t size) {
    if (!out || size == 0)
        return win::FALSE;
    std::memset(out, 0, size);
    std::uint8_t t = QRINTERF_nTypeParametre(f, n);
    std::uint16_t length = QRINTERF_nLongueurParametre(f, n);
    if (const void* given = QRINTERF_pParametre(f, n))
        std::memcpy(out, given, std::min<std::size_t>(length, size - 1));
    if (!QRINTERF_bConvertitParametre(type::ZText, out, size - 1, &t, &length))
        return win::FALSE;
    out[size - 1] = 0;
    return win::TRUE;
}

win::BOOL QRINTERF_bConvertitParametre(std::uint8_t target, void* value, std::size_t capacity, std::uint8_t* t,
                                       std::uint16_t* length) {
    auto* p = static_cast<std::uint8_t*>(value);
    const std::uint8_t source = *t;
    if (target == type::I32 || target == type::R8 || target == type::Currency) {
        std::int64_t integer = 0;
        double real = 0;
        MONETAIRE10 m{};
        bool is_real = false, is_currency = false;
        switch (source) {
        case type::ZText: {
            const std::string_view text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), capacity));
            if (target == type::Currency) {
                if (!VAL_pMonetaireDepuisTexte(&m, text))
                    return win::FALSE;
                is_currency = true;
            } else {
                real = read_decimal_real(text);
                is_real = true;
            }
            break;
        }
        case type::Char:
        case type::U8:
            integer = p[0];
            break;
        case type::I16:
            integer = bytes::get_i16(p);
            break;
        case type::U16:
            integer = bytes::get_u16(p);
            break;
        case type::I32:
            integer = bytes::get_i32(p);
            break;
        case type::U32:
            integer = bytes::get_u32(p);
            break;
        case type::R4:
            real = bytes::get_f32(p), is_real = true;
            break;
        case type::R6:
            real = real6_to_double(p), is_real = true;
            break;
        case type::R8:
            real = bytes::get_f64(p), is_real = true;
            break;
        case type::Currency:
            std::memcpy(m.bytes, p, 10), is_currency = true;
            break;
        default:
            return win::FALSE;
        }
        if (target == type::I32) {
            if (is_currency)
                integer = VAL_lMonetaireVersEntier(m);
            else if (is_real)
                integer = truncate64(real);
            if (capacity < 4)
                return win::FALSE;
            bytes::put_u32(p, 0, static_cast<std::uint32_t>(integer));
            *length = 4;
        } else if (target == type::R8) {
            if (capacity < 8)
                return win::FALSE;
            bytes::put_f64(p, 0, is_currency ? VAL_dMonetaireVersReel(m) : is_real ? real : double(integer));
            *length = 8;
        } else {
            if (capacity < 10)
                return win::FALSE;
            if (!is_currency) {
                if (is_real ? !VAL_pMonetaireDepuisReel(&m, real) : false)
                    return win::FALSE;
                if (!is_real)
                    m = monetaire_from_raw(Int128(integer) * kMonetaireOne);
            }
            std::memcpy(p, m.bytes, 10);
            *length = 10;
        }
        *t = target;
        return win::TRUE;
    }
    if (target != type::ZText)
        return win::FALSE;
    std::string text;
    char buffer[32];
    switch (source) {
    case type::ZText:
        return win::TRUE;
    case type::Char:
        text.assign(1, static_cast<char>(p[0]));
        break;
    case type::U8:
    case type::U16:
        std::snprintf(buffer, sizeof buffer, "%u", unsigned(source == type::U8 ? p[0] : bytes::get_u16(p)));
        text = buffer;
        break;
    case type::I16:
        std::snprintf(buffer, sizeof buffer, "%d", int(bytes::get_i16(p)));
        text = buffer;
        break;
    case type::I32:
        std::snprintf(buffer, sizeof buffer, "%ld", long(bytes::get_i32(p)));
        text = buffer;
        break;
    case type::U32:
        std::snprintf(buffer, sizeof buffer, "%lu", static_cast<unsigned long>(bytes::get_u32(p)));
        text = buffer;
        break;
    case type::R4:
        text = real_text(bytes::get_f32(p), 7, true);
        break;
    case type::R6:
        text = real_text(real6_to_double(p), 11, true);
        break;
    case type::R8:
        text = real_text(bytes::get_f64(p), 15, true);
        break;
    case type::Currency: {
        MONETAIRE10 m;
        std::memcpy(m.bytes, p, 10);
        text = monetaire_to_text(m);
        break;
    }
    default:
        return win::FALSE;
    }
    if (text.size() + 1 > capacity || text.size() + 1 > 65535)
        return win::FALSE;
    std::memcpy(p, text.c_str(), text.size() + 1);
    *t = type::ZText;
    *length = static_cast<std::uint16_t>(text.size() + 1);
    return win::TRUE;
}

int UTIL_nCopieBornee(char* destination, const char* text, int n) {
    if (n <= 0)
        return 0;
    const std::size_t len = std::strlen(text);
    if (len < static_cast<std::size_t>(n)) {
        std::memcpy(destination, text, len + 1);
        return static_cast<int>(len);
    }
    std::memcpy(destination, text, static_cast<std::size_t>(n) - 1);
    destination[n - 1] = 0;
    return n - 1;
}

} // namespace qx
