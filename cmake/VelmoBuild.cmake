# Build settings shared by every target of the project.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Libraries export only what they mark; the application library keeps its own copies of the
# static libraries it links to itself.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
# "Ci": what CI builds, compiled for build speed (no optimisation, no debug information) with
# assertions on.
set(CMAKE_CXX_FLAGS_CI "-O0 -g0" CACHE STRING "Compiler flags of the Ci build type")
# project() has already left an empty entry when the build type is Ci; fill that in.
if(CMAKE_CXX_FLAGS_CI STREQUAL "")
    set(CMAKE_CXX_FLAGS_CI "-O0 -g0" CACHE STRING "Compiler flags of the Ci build type" FORCE)
endif()
set(CMAKE_EXE_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the Ci build type")
set(CMAKE_SHARED_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the Ci build type")
set(CMAKE_STATIC_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the Ci build type")
set(CMAKE_MODULE_LINKER_FLAGS_CI "" CACHE STRING "Linker flags of the Ci build type")
mark_as_advanced(CMAKE_CXX_FLAGS_CI CMAKE_EXE_LINKER_FLAGS_CI CMAKE_SHARED_LINKER_FLAGS_CI
                 CMAKE_STATIC_LINKER_FLAGS_CI CMAKE_MODULE_LINKER_FLAGS_CI)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# CI fails on any warning; developers' builds only report them.
if(VELMO_WERROR)
    set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()

# The sanitizer build (scripts/test-sanitizers.sh): every target, the precompiled headers included,
# checks memory accesses and undefined behaviour; undefined behaviour stops the program like an
# address error does. Executables link without PIE: relocating a large instrumented PIE test
# binary costs about a second at every start, and CTest starts one process per test.
# The null-pointer and alignment checks are left out: at every member access they add a check and
# its static record, which doubled the objects and the compile time, while a null dereference
# still stops the process through AddressSanitizer's fault handler. Unreferenced functions and
# data are dropped at link time, so each test binary carries only the code it reaches: the whole
# build needs about a third of the disk space it took with both.
if(VELMO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=null,alignment
                        -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                        -ffunction-sections -fdata-sections)
    add_link_options(-fsanitize=address,undefined)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie -Wl,--gc-sections")
endif()

find_program(VELMO_CCACHE ccache)
if(VELMO_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${VELMO_CCACHE}")
endif()

# Strict Qt: no implicit conversions from char*, no Java-style iterators, fast string concatenation.
set(VELMO_QT_DEFINES
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_JAVA_STYLE_ITERATORS
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_STRICT_ITERATORS
    QT_NO_KEYWORDS
)

# The shared precompiled header holds only what the lowest layer may use (Qt Core, QCoro, Boost.JSON
# and the standard library), so reusing it adds no dependency on Qt Gui, Widgets or Network.
set(VELMO_PCH_LIBS Qt6::Core QCoro6::Core Boost::json)
set(VELMO_TEST_PCH_LIBS ${VELMO_PCH_LIBS} GTest::gtest GTest::gmock)

# velmo_setup_target(<target> [NO_UNITY] [NO_PCH] [TEST_PCH] [AUTOMOC])
# Applies the project's defines and warnings, reuses the shared precompiled header and turns on
# the unity build unless the target opts out. AUTOMOC runs the meta-object compiler, for targets
# with Q_OBJECT classes only.
function(velmo_setup_target target)
    cmake_parse_arguments(ARG "NO_UNITY;NO_PCH;TEST_PCH;HEADER_CHECK_PCH;AUTOMOC" "" "" ${ARGN})
    if(ARG_AUTOMOC)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
    target_compile_definitions(${target} PRIVATE ${VELMO_QT_DEFINES})
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    endif()
    if(ARG_TEST_PCH)
        target_link_libraries(${target} PRIVATE ${VELMO_TEST_PCH_LIBS})
        target_precompile_headers(${target} REUSE_FROM velmo_test_pch)
    elseif(ARG_HEADER_CHECK_PCH)
        target_link_libraries(${target} PRIVATE ${VELMO_PCH_LIBS})
        target_precompile_headers(${target} REUSE_FROM velmo_header_check_pch)
    elseif(NOT ARG_NO_PCH)
        # The shared header is only valid with the include paths and defines it was built with.
        target_link_libraries(${target} PRIVATE ${VELMO_PCH_LIBS})
        target_precompile_headers(${target} REUSE_FROM velmo_pch)
    endif()
    if(VELMO_UNITY_BUILD AND NOT ARG_NO_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# velmo_add_library(<name> STATIC|SHARED [NO_UNITY] [NO_PCH] [AUTOMOC] SOURCES ...)
# NO_PCH keeps a library free of the shared header's QCoro and Boost requirements.
function(velmo_add_library name kind)
    cmake_parse_arguments(ARG "NO_UNITY;NO_PCH;AUTOMOC" "" "SOURCES" ${ARGN})
    add_library(${name} ${kind} ${ARG_SOURCES})
    set(options "")
    foreach(option NO_UNITY NO_PCH AUTOMOC)
        if(ARG_${option})
            list(APPEND options ${option})
        endif()
    endforeach()
    velmo_setup_target(${name} ${options})
endfunction()

# velmo_export_headers(<target> [ROOT <dir>])
# Gives a layer target an include tree of its own: <build>/include/<target>/ holds one forwarding
# header per header of the target, at its path under ROOT (app/ by default), and that tree is the
# target's only include directory. A target therefore sees its own headers and those of the
# targets it links, nothing else: including another layer's header fails to compile. Call it once
# all of the target's sources are listed.
function(velmo_export_headers target)
    cmake_parse_arguments(ARG "" "ROOT" "" ${ARGN})
    if(NOT ARG_ROOT)
        set(ARG_ROOT "${PROJECT_SOURCE_DIR}/app")
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(tree "${CMAKE_BINARY_DIR}/include/${target}")
    set(forwarders "")
    set(headers "")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.h$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE absolute)
        cmake_path(IS_PREFIX ARG_ROOT "${absolute}" NORMALIZE inside)
        if(NOT inside)
            continue()
        endif()
        cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY "${ARG_ROOT}" OUTPUT_VARIABLE relative)
        set(forwarder "${tree}/${relative}")
        # Written only when its text changes, so reconfiguring rebuilds nothing.
        file(CONFIGURE OUTPUT "${forwarder}" CONTENT "#include \"${absolute}\"\n" @ONLY)
        list(APPEND forwarders "${forwarder}")
        list(APPEND headers "${relative}")
    endforeach()
    # A header that left the target leaves the tree too.
    file(GLOB_RECURSE existing LIST_DIRECTORIES false "${tree}/*")
    foreach(file IN LISTS existing)
        if(NOT file IN_LIST forwarders)
            file(REMOVE "${file}")
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC "${tree}")
    set_property(TARGET ${target} PROPERTY VELMO_EXPORTED_HEADERS "${headers}")
    if(VELMO_CHECK_LAYERS)
        velmo_check_headers(${target})
        velmo_check_link_closure(${target})
    endif()
endfunction()

# velmo_check_link_closure(<target>)
# Links every object of a static layer into an empty program together with only the libraries the
# layer links: a call into a layer it does not link stays unresolved and fails the link.
function(velmo_check_link_closure target)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
        return()
    endif()
    set(main "${CMAKE_BINARY_DIR}/layer_check/empty_main.cpp")
    file(CONFIGURE OUTPUT "${main}" CONTENT "int main()\n{\n    return 0;\n}\n")
    add_executable(${target}_link_check "${main}")
    target_link_libraries(${target}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    set_target_properties(${target}_link_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layer_check")
endfunction()

# velmo_links_base(<target> <out>): whether the target is the base layer or builds on it.
function(velmo_links_base target out)
    set(${out} FALSE PARENT_SCOPE)
    if(target STREQUAL "velmo_base")
        set(${out} TRUE PARENT_SCOPE)
        return()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
        if(TARGET "${link}" AND link MATCHES "^velmo_")
            velmo_links_base(${link} found)
            if(found)
                set(${out} TRUE PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
endfunction()

# velmo_check_headers(<target>)
# Compiles every exported header of the target with only the target and what it links on the
# include path. Each header is alone in a translation unit of its own unless
# VELMO_HEADER_CHECK_BATCH is above 1: then a unit includes up to that many headers, which still
# checks every header against the layer rule, but a header that leans on an earlier one's
# includes is no longer caught (the full CI run batches them; developers' builds keep one each). A layer on the base layer compiles them
# against a precompiled header of the base layer's third-party headers only (Qt Core, QCoro,
# Boost.JSON, the standard library), which it sees anyway: no Qt GUI header is in it, and the
# project's own headers are still included alone. A layer without the base layer uses none.
function(velmo_check_headers target)
    get_target_property(headers ${target} VELMO_EXPORTED_HEADERS)
    if(NOT headers)
        return()
    endif()
    set(dir "${CMAKE_BINARY_DIR}/header_check/${target}")
    set(units "")
    set(batch 1)
    if(VELMO_HEADER_CHECK_BATCH GREATER 1)
        set(batch ${VELMO_HEADER_CHECK_BATCH})
    endif()
    if(batch EQUAL 1)
        foreach(header IN LISTS headers)
            string(MAKE_C_IDENTIFIER "${header}" name)
            file(CONFIGURE OUTPUT "${dir}/${name}.cpp" CONTENT "#include \"${header}\"\n" @ONLY)
            list(APPEND units "${dir}/${name}.cpp")
        endforeach()
    else()
        set(content "")
        set(count 0)
        set(index 0)
        foreach(header IN LISTS headers)
            string(APPEND content "#include \"${header}\"\n")
            math(EXPR count "${count} + 1")
            if(count EQUAL batch)
                file(CONFIGURE OUTPUT "${dir}/batch_${index}.cpp" CONTENT "${content}" @ONLY)
                list(APPEND units "${dir}/batch_${index}.cpp")
                math(EXPR index "${index} + 1")
                set(content "")
                set(count 0)
            endif()
        endforeach()
        if(count GREATER 0)
            file(CONFIGURE OUTPUT "${dir}/batch_${index}.cpp" CONTENT "${content}" @ONLY)
            list(APPEND units "${dir}/batch_${index}.cpp")
        endif()
    endif()
    # Units of an earlier setting or of headers that left the target go.
    file(GLOB stale "${dir}/*.cpp")
    list(REMOVE_ITEM stale ${units})
    if(stale)
        file(REMOVE ${stale})
    endif()
    add_library(${target}_header_check OBJECT ${units})
    velmo_links_base(${target} on_base)
    if(on_base)
        velmo_setup_target(${target}_header_check HEADER_CHECK_PCH NO_UNITY)
    else()
        velmo_setup_target(${target}_header_check NO_PCH NO_UNITY)
    endif()
    # A static layer's headers see what its users see; a shared library's headers are its own,
    # compiled with everything it links.
    set(links "")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    target_link_libraries(${target}_header_check PRIVATE ${target} ${links})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
        # The generated meta-object code is not part of the check; the headers' includes are.
        set_target_properties(${target}_header_check PROPERTIES AUTOMOC OFF)
    endif()
endfunction()

# velmo_add_test(<name> [NO_UNITY] [AUTOMOC] SOURCES ... LIBS ... [PROPERTIES <key> <value> ...])
# One GoogleTest binary per area, run by CTest under the offscreen platform. PROPERTIES are
# further test properties of every test in it (a fixture it requires). CTest runs each test case
# in a process of its own, or with VELMO_TEST_PER_BINARY the whole binary as one test: a process
# start under the sanitizers costs more than most test cases, so the full CI run does that.
function(velmo_add_test name)
    cmake_parse_arguments(ARG "NO_UNITY;AUTOMOC" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set(options TEST_PCH)
    foreach(option NO_UNITY AUTOMOC)
        if(ARG_${option})
            list(APPEND options ${option})
        endif()
    endforeach()
    velmo_setup_target(${name} ${options})
    # The test header carries the printers for Qt values into every test.
    target_link_libraries(${name} PRIVATE velmo_test_support ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
    set(environment "QT_QPA_PLATFORM=offscreen;VELMO_BIN_DIR=${VELMO_BIN_DIR}")
    if(VELMO_TEST_PER_BINARY)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name}
            DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "${environment}" ${ARG_PROPERTIES}
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
