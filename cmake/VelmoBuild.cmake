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
if(VELMO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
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

set(VELMO_PCH_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core Boost::json)
set(VELMO_TEST_PCH_LIBS ${VELMO_PCH_LIBS} GTest::gtest GTest::gmock)

# velmo_setup_target(<target> [NO_UNITY] [NO_PCH] [TEST_PCH])
# Applies the project's defines and warnings, reuses the shared precompiled header and turns on
# the unity build unless the target opts out.
function(velmo_setup_target target)
    cmake_parse_arguments(ARG "NO_UNITY;NO_PCH;TEST_PCH" "" "" ${ARGN})
    target_compile_definitions(${target} PRIVATE ${VELMO_QT_DEFINES})
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    endif()
    if(ARG_TEST_PCH)
        target_link_libraries(${target} PRIVATE ${VELMO_TEST_PCH_LIBS})
        target_precompile_headers(${target} REUSE_FROM velmo_test_pch)
    elseif(NOT ARG_NO_PCH)
        # The shared header is only valid with the include paths and defines it was built with.
        target_link_libraries(${target} PRIVATE ${VELMO_PCH_LIBS})
        target_precompile_headers(${target} REUSE_FROM velmo_pch)
    endif()
    if(VELMO_UNITY_BUILD AND NOT ARG_NO_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# velmo_add_library(<name> STATIC|SHARED [NO_UNITY] [NO_PCH] SOURCES ...)
# NO_PCH keeps a library free of the shared header's Qt Widgets, Network and Boost requirements.
function(velmo_add_library name kind)
    cmake_parse_arguments(ARG "NO_UNITY;NO_PCH" "" "SOURCES" ${ARGN})
    add_library(${name} ${kind} ${ARG_SOURCES})
    set(options "")
    if(ARG_NO_UNITY)
        list(APPEND options NO_UNITY)
    endif()
    if(ARG_NO_PCH)
        list(APPEND options NO_PCH)
    endif()
    velmo_setup_target(${name} ${options})
endfunction()

# velmo_add_test(<name> SOURCES ... LIBS ...)
# One GoogleTest binary per area, run by CTest under the offscreen platform.
function(velmo_add_test name)
    cmake_parse_arguments(ARG "NO_UNITY" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_NO_UNITY)
        velmo_setup_target(${name} NO_UNITY TEST_PCH)
    else()
        velmo_setup_target(${name} TEST_PCH)
    endif()
    # The test header carries the printers for Qt values into every test.
    target_link_libraries(${name} PRIVATE velmo_test_support ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests/bin")
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMO_BIN_DIR=${VELMO_BIN_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
