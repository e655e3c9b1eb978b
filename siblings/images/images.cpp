// The image library: its instance and the entries the runtime takes by name.
// It recognises no format of its own yet: every image is "not recognised",
// no kind has a name, nothing is read or written, and its message says so.
#include <cstdint>
#include <cstring>

#define QXI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
struct State {
    int instances = 0;
    const char* message = "";
};
State state;
constexpr const char* kNotRecognised = "Format d'image non reconnu.";
} // namespace

QXI_EXPORT std::int32_t bIMG_InitInstance(std::uint32_t, std::uint32_t, const void*) {
    ++state.instances;
    return 1;
}

QXI_EXPORT std::int32_t bIMG_FinInstance(std::uint32_t) {
    if (state.instances > 0) --state.instances;
    return 1;
}

// An image kind above 6, or -1 when the name or block is not recognised.
QXI_EXPORT std::int32_t nIMG_TypeImage2(std::uint32_t, const void*, std::int32_t, std::uint32_t) {
    state.message = kNotRecognised;
    return -1;
}

QXI_EXPORT void* pstIMG_LectureImage2(std::uint32_t, std::uint32_t, const void*, std::int32_t, std::uint32_t,
                                      std::uint32_t) {
    state.message = kNotRecognised;
    return nullptr;
}

QXI_EXPORT void* pstIMG_LectureImage3(std::uint32_t, std::uint32_t, const void*, std::int32_t, std::uint32_t,
                                      std::uint32_t, void*) {
    state.message = kNotRecognised;
    return nullptr;
}

// Frees only what it handed out: nothing yet.
QXI_EXPORT std::int32_t IMG_bLibere(std::uint32_t, std::int32_t, void*, void*) { return 0; }

QXI_EXPORT std::int32_t IMG_bGetExtension(std::int32_t, char* buffer, std::int32_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}

// Appends its "label\npattern\n" pairs within the capacity: none yet.
QXI_EXPORT char* IMG_FormatReconnu(char* end, std::int32_t) { return end; }

QXI_EXPORT std::int32_t IMG_bConvert(std::uint32_t, const char*, std::int32_t, std::int32_t) {
    state.message = kNotRecognised;
    return 0;
}

QXI_EXPORT char* pszIMG_GetMessage(std::uint32_t, char* buffer, std::int32_t size, std::int32_t) {
    if (!buffer || size <= 0) return buffer;
    std::strncpy(buffer, state.message, static_cast<std::size_t>(size) - 1);
    buffer[size - 1] = 0;
    return buffer;
}

// For tests: instances started and not ended.
QXI_EXPORT int IMG_nInstancesActives() { return state.instances; }
