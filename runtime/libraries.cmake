# Link libraries and resources of the runtime.
qx_resources(qx553exe ${CMAKE_CURRENT_SOURCE_DIR}/foundation/messages.qrc)
# The window-description library is loaded by name from the same directory.
add_dependencies(qx553exe qx553qxw)
