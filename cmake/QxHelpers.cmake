# Sources of a folder are gathered by glob, so that adding a module is adding
# its files: no list to keep in step.
function(qx_sources out)
    set(all)
    foreach(dir IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
        list(APPEND all ${found})
    endforeach()
    set(${out} ${all} PARENT_SCOPE)
endfunction()

# qx_test(NAME DIR... LIBS lib...): one GoogleTest program from the sources of
# the folders, each test registered with CTest so that it runs in a process of
# its own (the runtime keeps instance state in globals).
function(qx_test name)
    cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
    qx_sources(srcs ${T_DIRS})
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE QX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
    # Kits shared by several test programs: #include "support/...".
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # Tests keep their data (drive C:, the Windows directory, the registry)
    # inside the build tree, never in the user's home. The time limit catches
    # a hang, not a slow machine: the longest tests (a thousand window
    # openings) take about a minute alone under the sanitizers, and more
    # when the suite runs in parallel.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300 ENVIRONMENT "QX_DATA_DIR=${CMAKE_BINARY_DIR}/test-data")
endfunction()

# qx_resources(TARGET file.qrc...): compiles resource files (docs/resources.md)
# with qxrc (its bootstrap build) into C++ sources built into the target, whose module then answers
# LoadStringA, FindResourceA, LoadCursorA, GetFileVersionInfoA... from them.
function(qx_resources target)
    foreach(qrc IN LISTS ARGN)
        get_filename_component(abs ${qrc} ABSOLUTE)
        get_filename_component(stem ${qrc} NAME_WE)
        set(out ${CMAKE_CURRENT_BINARY_DIR}/qxrc/${target}_${stem}.cpp)
        add_custom_command(OUTPUT ${out}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/qxrc
            COMMAND qxrc_bootstrap ${abs} -o ${out} --depfile ${out}.d
            DEPENDS qxrc_bootstrap ${abs}
            DEPFILE ${out}.d
            COMMENT "Compiling resources ${qrc}"
            VERBATIM)
        target_sources(${target} PRIVATE ${out})
    endforeach()
endfunction()
