# Link libraries and resources of the runtime.
qx_resources(qx553exe ${CMAKE_CURRENT_SOURCE_DIR}/foundation/messages.qrc)
# The window-description library is loaded by name from the same directory.
add_dependencies(qx553exe qx553qxw)
# Calls into outside shared libraries go through libffi.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QX_FFI REQUIRED IMPORTED_TARGET libffi)
target_link_libraries(qx553exe PRIVATE PkgConfig::QX_FFI)
