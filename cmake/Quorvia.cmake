# Build helpers shared by every Quorvia target.
#
# Sources are collected from each target's folder, so adding a class means
# adding its header and source; nothing here needs to change.

# Warnings of the project's own code; CI makes them errors (QUORVIA_WERROR),
# users' builds only show them.
option(QUORVIA_WERROR "Treat warnings in Quorvia's own code as errors" OFF)
set(QUORVIA_WARNINGS -Wall -Wextra)
if(QUORVIA_WERROR)
    list(APPEND QUORVIA_WARNINGS -Werror)
endif()

# QUORVIA_SANITIZE: a list of sanitizers ("address;undefined", "thread") that
# every target of the build is compiled and linked with (CMakePresets.json has
# the "asan-ubsan" and "tsan" builds). Undefined behaviour is reported and the
# run goes on; UBSAN_OPTIONS=halt_on_error=1 makes the first report fatal.
set(QUORVIA_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined or thread")
if(QUORVIA_SANITIZE)
    list(JOIN QUORVIA_SANITIZE "," sanitizers)
    add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${sanitizers})
    # GCC's flow analysis sees the sanitizers' checks and warns of values
    # "maybe used uninitialized" inside the standard library (<regex>).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()

# Every folder below ROOT that holds a header, so headers are found by name.
function(quorvia_header_dirs out root)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${root}/*.h")
    set(dirs "")
    foreach(h IN LISTS headers)
        get_filename_component(d "${h}" DIRECTORY)
        list(APPEND dirs "${d}")
    endforeach()
    list(REMOVE_DUPLICATES dirs)
    set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

# Sources of a folder; a target whose folder has no source yet gets an empty
# translation unit so it still builds and links.
function(quorvia_sources out name)
    cmake_parse_arguments(S "PROGRAM" "" "" ${ARGN})
    set(files "")
    foreach(root IN LISTS S_UNPARSED_ARGUMENTS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${root}/*.cpp" "${root}/*.c" "${root}/*.h" "${root}/*.ui" "${root}/*.qrc")
        list(APPEND files ${found})
    endforeach()
    set(has_source FALSE)
    foreach(f IN LISTS files)
        if(f MATCHES "\\.(cpp|c)$")
            set(has_source TRUE)
        endif()
    endforeach()
    if(NOT has_source)
        set(stub "${CMAKE_BINARY_DIR}/stubs/${name}.cpp")
        if(S_PROGRAM)
            set(text "#include <cstdio>\nint main() { std::fprintf(stderr, \"${name} is not part of this build yet.\\n\"); return 1; }\n")
        else()
            set(text "// ${name} has no sources yet.\n")
        endif()
        file(CONFIGURE OUTPUT "${stub}" CONTENT "${text}" @ONLY)
        list(APPEND files "${stub}")
    endif()
    set(${out} "${files}" PARENT_SCOPE)
endfunction()

# quorvia_library(<name> DIRS <folders...> [INCLUDE <public include roots...>] [LINKS <targets...>])
function(quorvia_library name)
    cmake_parse_arguments(A "" "" "DIRS;INCLUDE;LINKS" ${ARGN})
    quorvia_sources(src ${name} ${A_DIRS})
    add_library(${name} SHARED ${src})
    set(incs ${A_INCLUDE})
    foreach(d IN LISTS A_DIRS)
        quorvia_header_dirs(hd "${d}")
        list(APPEND incs ${hd})
    endforeach()
    target_include_directories(${name} PUBLIC ${incs})
    target_link_libraries(${name} PUBLIC ${A_LINKS})
    target_compile_options(${name} PRIVATE ${QUORVIA_WARNINGS})
    set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS "${A_DIRS}")
endfunction()

# quorvia_program(<name> DIRS <folders...> [LINKS <targets...>])
function(quorvia_program name)
    cmake_parse_arguments(A "" "" "DIRS;LINKS" ${ARGN})
    quorvia_sources(src ${name} PROGRAM ${A_DIRS})
    add_executable(${name} ${src})
    foreach(d IN LISTS A_DIRS)
        quorvia_header_dirs(hd "${d}")
        target_include_directories(${name} PRIVATE ${hd})
    endforeach()
    target_link_libraries(${name} PRIVATE ${A_LINKS})
    target_compile_options(${name} PRIVATE ${QUORVIA_WARNINGS})
endfunction()

# quorvia_osg_plugin(<extension> DIR <folder> [LINKS <targets...>])
# Builds osgdb_<extension> into the build's own plug-in folder, which the
# host puts in front of the system's plug-in path. The plug-in's classes (every
# source but PluginRegistration.cpp, which registers them with osgDB) form the
# object library osgdb_<extension>_objects, compiled once: the plug-in and the
# programs that test its classes directly (test_plugins, test_fuzz) link it.
function(quorvia_osg_plugin ext)
    cmake_parse_arguments(A "" "" "DIR;LINKS" ${ARGN})
    set(name osgdb_${ext})
    quorvia_sources(src ${name} ${A_DIR})
    set(registration "${A_DIR}/PluginRegistration.cpp")
    list(REMOVE_ITEM src "${registration}")
    add_library(${name}_objects OBJECT ${src})
    quorvia_header_dirs(hd "${A_DIR}")
    target_include_directories(${name}_objects PUBLIC ${hd})
    target_link_libraries(${name}_objects PUBLIC Quorvia_osg ${A_LINKS})
    target_compile_options(${name}_objects PRIVATE ${QUORVIA_WARNINGS})
    add_library(${name} MODULE ${registration})
    target_link_libraries(${name} PRIVATE ${name}_objects)
    target_compile_options(${name} PRIVATE ${QUORVIA_WARNINGS})
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${QUORVIA_PLUGIN_DIR})
endfunction()

# quorvia_tests(<name> DIR <folder> [LINKS <targets...>] [SERIAL])
# Files named *Test.cpp form the headless test program <name> (label "unit");
# files named *GlTest.cpp form <name>_gl (label "gl"), which needs an X server
# with OpenGL. Other .cpp files in the folder are fixtures shared by both.
# SERIAL runs each test alone, with longer to finish: for tests that drive the
# whole program and its software renderer, which a loaded machine starves.
function(quorvia_tests name)
    cmake_parse_arguments(A "SERIAL" "" "DIR;LINKS" ${ARGN})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS "${A_DIR}/*.cpp" "${A_DIR}/*.h" "${A_DIR}/*.qrc")
    set(unit "")
    set(gl "")
    set(shared "")
    foreach(f IN LISTS all)
        if(f MATCHES "GlTest\\.cpp$")
            list(APPEND gl "${f}")
        elseif(f MATCHES "Test\\.cpp$")
            list(APPEND unit "${f}")
        else()
            list(APPEND shared "${f}")
        endif()
    endforeach()
    quorvia_header_dirs(hd "${A_DIR}")
    foreach(kind IN ITEMS unit gl)
        if(NOT ${kind})
            continue()
        endif()
        if(kind STREQUAL "unit")
            set(exe ${name})
            set(platform offscreen)
            set_property(GLOBAL APPEND PROPERTY QUORVIA_UNIT_TEST_PROGRAMS ${exe})
        else()
            set(exe ${name}_gl)
            set(platform xcb)
        endif()
        add_executable(${exe} ${${kind}} ${shared})
        target_include_directories(${exe} PRIVATE ${hd})
        target_link_libraries(${exe} PRIVATE QuorviaTestSupport ${A_LINKS})
        target_compile_options(${exe} PRIVATE ${QUORVIA_WARNINGS})
        # Tests reach protected members through an "access" class derived from
        # the tested one, which they cast the tested object to. The undefined
        # behaviour sanitizer's dynamic type check (vptr) stops at that cast,
        # so test code leaves that one check out; the libraries keep it.
        target_compile_options(${exe} PRIVATE -fno-sanitize=vptr)
        set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
        set(extra "")
        set(timeout 300)
        if(A_SERIAL)
            set(extra RUN_SERIAL TRUE)
            set(timeout 600)
        endif()
        gtest_discover_tests(${exe}
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${kind} TIMEOUT ${timeout} ${extra}
                       ENVIRONMENT QT_QPA_PLATFORM=${platform})
    endforeach()
endfunction()
