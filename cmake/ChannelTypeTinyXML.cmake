# SPDX-License-Identifier: MIT
# TinyXML: Debian's shared libtinyxml found with pkg-config, unless
# CHANNELTYPE_TINYXML_ROOT names a prefix that holds a TinyXML built from
# Debian's source package (the Windows and instrumented builds).
# Either way the result is the target ChannelType::tinyxml.
set(CHANNELTYPE_TINYXML_ROOT "" CACHE PATH "Prefix of a TinyXML built from source (include/ and lib/)")
option(CHANNELTYPE_TINYXML_FROM_SOURCE
    "Build TinyXML from Debian's source package with the project's compiler and flags" OFF)

if(CHANNELTYPE_TINYXML_FROM_SOURCE)
    # Built at configure time into the build tree, with the compiler and
    # flags of this build (cross compiler, sanitizers, fuzzing), then used as
    # a source-built TinyXML below. The script skips work that is up to date.
    set(CHANNELTYPE_TINYXML_ROOT "${PROJECT_BINARY_DIR}/_deps/tinyxml")
    string(TOUPPER "${CMAKE_BUILD_TYPE}" _ct_build_type)
    set(_ct_tinyxml_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_ct_build_type}}")
    # Linked into the library's shared objects: position-independent always.
    if(CMAKE_CXX_COMPILE_OPTIONS_PIC)
        string(APPEND _ct_tinyxml_flags " ${CMAKE_CXX_COMPILE_OPTIONS_PIC}")
    endif()
    if(CMAKE_CXX_COMPILE_OPTIONS_VISIBILITY AND NOT WIN32)
        # Keep TinyXML out of the dynamic symbol tables of our shared objects.
        string(APPEND _ct_tinyxml_flags " ${CMAKE_CXX_COMPILE_OPTIONS_VISIBILITY}hidden")
    endif()
    string(STRIP "${_ct_tinyxml_flags}" _ct_tinyxml_flags)
    string(REGEX REPLACE " +" " " _ct_tinyxml_flags "${_ct_tinyxml_flags}")
    message(STATUS "TinyXML: building from Debian's source package (${CMAKE_CXX_COMPILER} ${_ct_tinyxml_flags})")
    execute_process(
        COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/build-tinyxml.sh"
            --prefix "${CHANNELTYPE_TINYXML_ROOT}"
            --cache "${PROJECT_BINARY_DIR}/_deps/tinyxml-src"
            --cxx "${CMAKE_CXX_COMPILER}"
            --cxxflags "${_ct_tinyxml_flags}"
            --ar "${CMAKE_AR}"
        RESULT_VARIABLE _ct_tinyxml_result
        OUTPUT_VARIABLE _ct_tinyxml_output
        ERROR_VARIABLE _ct_tinyxml_output)
    if(NOT _ct_tinyxml_result EQUAL 0)
        message(FATAL_ERROR "TinyXML: scripts/build-tinyxml.sh failed:\n${_ct_tinyxml_output}")
    endif()
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY
        CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scripts/build-tinyxml.sh")
endif()

if(CHANNELTYPE_TINYXML_ROOT)
    find_path(CHANNELTYPE_TINYXML_INCLUDE tinyxml.h
        PATHS "${CHANNELTYPE_TINYXML_ROOT}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    find_library(CHANNELTYPE_TINYXML_LIBRARY NAMES tinyxml
        PATHS "${CHANNELTYPE_TINYXML_ROOT}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    add_library(channeltype_tinyxml STATIC IMPORTED GLOBAL)
    set_target_properties(channeltype_tinyxml PROPERTIES
        IMPORTED_LOCATION "${CHANNELTYPE_TINYXML_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${CHANNELTYPE_TINYXML_INCLUDE}"
        INTERFACE_COMPILE_DEFINITIONS "TIXML_USE_STL"
        # A static TinyXML linked into a shared object exports nothing from it.
        INTERFACE_LINK_OPTIONS "$<$<NOT:$<PLATFORM_ID:Windows>>:LINKER:--exclude-libs,libtinyxml.a>")
    add_library(ChannelType::tinyxml ALIAS channeltype_tinyxml)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET GLOBAL tinyxml)
    add_library(ChannelType::tinyxml ALIAS PkgConfig::TINYXML)
endif()
