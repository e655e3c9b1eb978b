// Loading and unloading the image library (image_library.h).
#include "drawing/image_library.h"

#include "foundation/instance.h"
#include "foundation/messages.h"
#include "foundation/start_block.h"
#include "layer/codepage.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/wsprintf.h"

#include <cstring>
#include <vector>

namespace qx {

// Loads the image library once and hands out its entries by name. One shared record holds the
// state, the module and the addresses, in the order of this table. IMAGE_bChargeModuleNomme checks
// the file version, loads the module, resolves the names and starts the instance; a step that
// fails goes through fail, after which later calls answer FALSE at once. IMAGE_vSetValeurInstance
// must come before the load for its value to reach the library.
const char* const kEntreesImage[] = {
    "pstIMG_LectureImage2", "IMG_FormatReconnu", "nIMG_TypeImage2",   "bIMG_InitInstance",
    "bIMG_FinInstance",     "pszIMG_GetMessage", "IMG_bConvert",      "IMG_bGetExtension",
    "IMG_bLibere",          "pstIMG_LectureImage3",
};
const std::size_t kNbEntreesImage = sizeof kEntreesImage / sizeof kEntreesImage[0];

namespace {

constexpr char kVersionMinimale[] = "5.00A";
constexpr std::uint32_t kMessageVersion = 9000;

struct Library {
    int state = 0;
    win::HMODULE module = 0;
    // One slot for each name in kEntreesImage; a longer table needs a larger array.
    void* entries[10] = {};
    std::uint32_t instance_value = 0;
};
Library lib;

// Frees the module if it was loaded and clears the record, but keeps the instance value. The state
// is set last, since the clearing puts it back to 0.
void fail() {
    if (lib.module) win::FreeLibrary(lib.module);
    const std::uint32_t value = lib.instance_value;
    lib = Library{};
    lib.instance_value = value;
    lib.state = -1;
}

// The upper-cased file version of the module's version block; false when
// it has no block.
bool file_version(const char* file, std::string* version) {
    win::DWORD handle = 0;
    const win::DWORD size = win::GetFileVersionInfoSizeA(file, &handle);
    if (size == 0) return false;
    std::vector<std::uint8_t> block(size);
    if (!win::GetFileVersionInfoA(file, handle, size, block.data())) return false;
    void* value = nullptr;
    win::UINT length = 0;
    version->clear();
    // Reads the French, code page 1252 strings. Without that value the version stays empty, which
    // the caller reports as too old.
    if (win::VerQueryValueA(block.data(), "\\StringFileInfo\\040C04E4\\FileVersion", &value, &length) && value)
        for (const char* p = static_cast<const char*>(value); *p; ++p)
            *version += static_cast<char>(win::cp1252_upper(static_cast<unsigned char>(*p)));
    return true;
}

void report_version(const char* file) {
    char text[400];
    if (MSG_bAnglais())
        win::wnsprintfA(text, sizeof text, "The version of %s is too old: version %s or later is needed.", file,
                        kVersionMinimale);
    else
        win::wnsprintfA(text, sizeof text, "La version de %s est trop ancienne : il faut la version %s ou plus r\351cente.",
                        file, kVersionMinimale);
    MSG_bErreur(EXE_pGetBibContexte(), kMessageVersion, text);
}

} // namespace

int IMAGE_nEtatModule() { return lib.state; }

void IMAGE_vSetValeurInstance(std::uint32_t value) { lib.instance_value = value; }

win::BOOL IMAGE_bChargeModule() {
    return IMAGE_bChargeModuleNomme(EXE_pszGetNomModule(module::Images));
}

win::BOOL IMAGE_bChargeModuleNomme(const char* file) {
    // After the first attempt the stored state answers, whatever file name is given.
    if (lib.state != 0) return lib.state == 1 ? win::TRUE : win::FALSE;
    std::string version;
    if (!file || !file_version(file, &version)) {
        fail();
        return win::FALSE;
    }
    // The first five bytes of the text, its terminating zero included.
    version.resize(version.size() < 5 ? 5 : version.size(), '\0');
    // Compared byte by byte, not as numbers: "5.01" passes, while "5.00", filled up with a zero,
    // sorts below "5.00A" and is refused.
    if (version[0] == 0 || std::memcmp(version.data(), kVersionMinimale, 5) < 0) {
        report_version(file);
        fail();
        return win::FALSE;
    }
    const win::UINT previous = win::SetErrorMode(win::SEM_NOOPENFILEERRORBOX);
    lib.module = win::LoadLibraryA(file);
    win::SetErrorMode(previous);
    if (!lib.module) {
        fail();
        return win::FALSE;
    }
    for (std::size_t i = 0; i < kNbEntreesImage; ++i) {
        lib.entries[i] = win::GetProcAddress(lib.module, kEntreesImage[i]);
        // Only the last entry may be absent; IMAGE_pEntree then returns null for it and its
        // callers must test for that.
        if (!lib.entries[i] && i + 1 < kNbEntreesImage) {
            fail();
            return win::FALSE;
        }
    }
    // Must precede the next line, because IMAGE_pEntree gives nothing unless the state is 1.
    lib.state = 1;
    auto init = reinterpret_cast<img_entry::InitInstance>(IMAGE_pEntree("bIMG_InitInstance"));
    if (!init(0, lib.instance_value, EXE_pGetTableModules())) {
        fail();
        return win::FALSE;
    }
    return win::TRUE;
}

void IMAGE_vDechargeModule() {
    if (lib.state == 1) {
        // The instance has to end while the library's code is still mapped. A state of -1 skips
        // this but is cleared below, so a new load becomes possible.
        reinterpret_cast<img_entry::FinInstance>(IMAGE_pEntree("bIMG_FinInstance"))(0);
        win::FreeLibrary(lib.module);
    }
    const std::uint32_t value = lib.instance_value;
    lib = Library{};
    lib.instance_value = value;
}

void* IMAGE_pEntree(const char* name) {
    if (lib.state != 1 || !name) return nullptr;
    for (std::size_t i = 0; i < kNbEntreesImage; ++i)
        if (std::strcmp(kEntreesImage[i], name) == 0) return lib.entries[i];
    return nullptr;
}

} // namespace qx
