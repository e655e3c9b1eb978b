// An image library for the load's tests: every entry, less the ones a
// variant leaves out; its instance start may fail.
#include <cstdint>

#define QXT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int instances = 0;
}

QXT_EXPORT std::int32_t bIMG_InitInstance(std::uint32_t, std::uint32_t value, const void*) {
#ifdef QXT_INIT_FAILS
    (void)value;
    return 0;
#else
    instances = static_cast<int>(value);
    return 1;
#endif
}
QXT_EXPORT std::int32_t bIMG_FinInstance(std::uint32_t) {
    instances = -1;
    return 1;
}
// The value the instance was started with; -1 once ended.
QXT_EXPORT int IMG_nValeurTest() { return instances; }

#define QXT_NAME(n) QXT_EXPORT void n() {}
QXT_NAME(pstIMG_LectureImage2) QXT_NAME(IMG_FormatReconnu) QXT_NAME(nIMG_TypeImage2) QXT_NAME(pszIMG_GetMessage)
QXT_NAME(IMG_bGetExtension) QXT_NAME(IMG_bLibere)
#ifndef QXT_WITHOUT_CONVERT
QXT_NAME(IMG_bConvert)
#endif
#ifndef QXT_WITHOUT_OPTIONAL
QXT_NAME(pstIMG_LectureImage3)
#endif
