#include "language/dll_calls.h"

#include "functions/frame_args.h"
#include "functions/standard_library.h"
#include "language/values/value.h"
#include "layer/bytes.h"
#include "win/module.h"

#include <ffi.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {

namespace {

// What one call holds: the names, the module loaded for it (0 when it was
// already loaded), the function, and where its text result lies when an
// output buffer was passed.
struct ENREGAPPELDLL {
    std::uint8_t kind = 2; // 2: the returned value; 4: the output buffer's text
    std::uint32_t length = 0;
    char* buffer = nullptr;
    win::FARPROC function = nullptr;
    win::HMODULE module = 0;
    char module_name[appeldll::NomMax + 1] = {};
    char function_name[appeldll::NomMax + 1] = {};
};

// One argument as the called function receives it, by the C type that its
// language type maps to on this machine: integers in integer registers or
// slots, reals in floating-point ones, texts and buffers as addresses.
struct ArgumentDll {
    ffi_type* type;
    union {
        std::int32_t i32;
        std::uint32_t u32;
        float r4;
        double r8;
        void* pointer;
    } value;
};

void release(ENREGAPPELDLL& record) {
    if (record.module)
        win::FreeLibrary(record.module);
    record.module = 0;
}

void copy_name(char* out, const CADREAPPEL* f, int n) {
    ArgText t = arg_text(f, n);
    std::size_t len = std::min<std::size_t>(t.length, appeldll::NomMax);
    if (len)
        std::memcpy(out, t.text, len);
    out[len] = 0;
}

// The argument n as the function receives it; false for a type that cannot
// be passed.
bool marshal(CADREAPPEL* f, int n, ENREGAPPELDLL& record, ArgumentDll* out) {
    auto* p = static_cast<std::uint8_t*>(QRINTERF_pParametre(f, n));
    switch (QRINTERF_nTypeParametre(f, n)) {
    case type::U8:
        out->type = &ffi_type_sint32;
        out->value.i32 = p[0];
        return true;
    case type::I16:
    case type::U16:
        // Both 16-bit forms go as the signed value: 40000 arrives as -25536.
        out->type = &ffi_type_sint32;
        out->value.i32 = bytes::get_i16(p);
        return true;
    case type::I32:
        out->type = &ffi_type_sint32;
        out->value.i32 = bytes::get_i32(p);
        return true;
    case type::U32:
        out->type = &ffi_type_uint32;
        out->value.u32 = bytes::get_u32(p);
        return true;
    case type::R4:
        out->type = &ffi_type_float;
        std::memcpy(&out->value.r4, p, 4);
        return true;
    case type::R8:
        out->type = &ffi_type_double;
        std::memcpy(&out->value.r8, p, 8);
        return true;
    case type::ZText: {
        out->type = &ffi_type_pointer;
        ArgText t = arg_text(f, n);
        if (t.length >= 2 && t.text[0] == 1 && t.text[1] == 2) {
            std::uint32_t capacity = 0;
            if (char* buffer = static_cast<char*>(QRINTERF_pGetBufferResultat(f, &capacity))) {
                record.buffer = buffer;
                record.kind = 4;
                record.length = std::min(t.length, capacity);
                out->value.pointer = buffer;
                return true;
            }
        }
        out->value.pointer = t.text;
        return true;
    }
    default:
        return false;
    }
}

// Makes the call and gives its result to the frame.
bool execute(CADREAPPEL* f, ENREGAPPELDLL& record, std::vector<ArgumentDll>& args) {
    std::vector<ffi_type*> types;
    std::vector<void*> values;
    for (auto& a : args) {
        types.push_back(a.type);
        values.push_back(&a.value);
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(args.size()), &ffi_type_sint32,
                     types.data()) != FFI_OK)
        return false;
    ffi_arg returned = 0;
    ffi_call(&cif, FFI_FN(record.function), &returned, values.data());
    if (record.kind == 4) {
        std::uint32_t n = static_cast<std::uint32_t>(strnlen(record.buffer, record.length));
        close_text(f, n);
    } else {
        QRINTERF_bRenvoieLong(f, static_cast<std::uint32_t>(returned));
    }
    return true;
}

} // namespace

int DLL_nAppelle(int mode, CADREAPPEL* f) {
    if (mode != appeldll::Mode32) {
        QRSTD_nBoiteInformation(32, 0, 0);
        return appeldll::Abandonne;
    }
    ENREGAPPELDLL record;
    copy_name(record.module_name, f, 1);
    copy_name(record.function_name, f, 2);

    win::HMODULE module = win::GetModuleHandleA(record.module_name);
    if (!module)
        module = record.module = win::LoadLibraryA(record.module_name);
    if (!module) {
        QRSTD_nBoiteInformation(31, reinterpret_cast<std::uintptr_t>(record.module_name), 0);
        return appeldll::Abandonne;
    }
    record.function = win::GetProcAddress(module, record.function_name);
    if (!record.function) {
        release(record);
        QRSTD_nBoiteInformation(33, reinterpret_cast<std::uintptr_t>(record.function_name),
                                reinterpret_cast<std::uintptr_t>(record.module_name));
        return appeldll::Abandonne;
    }

    const int last = cadre_u16(f, cadre::LastArgument);
    std::vector<ArgumentDll> args;
    args.reserve(static_cast<std::size_t>(std::max(last - 2, 0)));
    for (int n = 3; n <= last; ++n) {
        ArgumentDll a{};
        if (!marshal(f, n, record, &a)) {
            release(record);
            raise_error(f, 266);
            return appeldll::Abandonne;
        }
        args.push_back(a);
    }
    QRINTERF_bSetStatut(f, 0);
    bool called = execute(f, record, args);
    release(record);
    return called ? appeldll::Appele : appeldll::Abandonne;
}

} // namespace qx
