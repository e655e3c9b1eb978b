# Libraries of the platform layer: FreeType and fontconfig for text, libpng
# for images written out.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(QX_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(QX_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(qxplatform PRIVATE PkgConfig::QX_FREETYPE PkgConfig::QX_FONTCONFIG
                      PkgConfig::QX_PNG)
