# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with MinGW-w64; programs run under Wine.
#
#   cmake --preset windows      (or -DCMAKE_TOOLCHAIN_FILE=<this file>)
#
# The C++ runtime (libgcc, libstdc++, winpthread) is linked statically into
# every executable and DLL, so the build runs under Wine without copying
# runtime DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_ct_mingw x86_64-w64-mingw32)

# The posix thread model gives std::thread and std::mutex; fall back to the
# default compilers where it is not installed.
find_program(_ct_mingw_cxx NAMES ${_ct_mingw}-g++-posix ${_ct_mingw}-g++ REQUIRED)
find_program(_ct_mingw_cc NAMES ${_ct_mingw}-gcc-posix ${_ct_mingw}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${_ct_mingw_cxx})
set(CMAKE_C_COMPILER ${_ct_mingw_cc})
find_program(CMAKE_RC_COMPILER NAMES ${_ct_mingw}-windres windres)
find_program(CMAKE_AR NAMES ${_ct_mingw}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${_ct_mingw}-ranlib REQUIRED)

# Libraries, headers and packages are searched for only under the roots, so
# that the build machine's Linux ones never reach the cross build. Roots the
# caller gives (-DCMAKE_FIND_ROOT_PATH=<folder>, such as an unpacked Windows
# package: CMAKE_PREFIX_PATH alone is re-rooted below each root and misses
# it) are kept, with the MinGW-w64 root after them.
if(NOT "/usr/${_ct_mingw}" IN_LIST CMAKE_FIND_ROOT_PATH)
    list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_ct_mingw})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_ct_static_runtime "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_ct_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_ct_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_ct_static_runtime}")

# Test programs (and gtest discovery) run through Wine with a private prefix
# in the build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/_wine")

# Header-only packages of the build machine (CLI11 and nlohmann/json, used by
# chtypes) serve the cross build too. An overlay prefix in the build tree holds
# links to just their headers and package files, so their configs point the
# compiler at the overlay and /usr/include itself, with the build machine's C
# library headers, never reaches the cross compiler's search path.
if(NOT CMAKE_IN_TRY_COMPILE)
    set(_ct_overlay "${CMAKE_BINARY_DIR}/_deps/header-only")
    foreach(_ct_pkg "CLI11:CLI" "nlohmann_json:nlohmann")
        string(REPLACE ":" ";" _ct_pkg "${_ct_pkg}")
        list(GET _ct_pkg 0 _ct_name)
        list(GET _ct_pkg 1 _ct_headers)
        if(NOT EXISTS "/usr/share/cmake/${_ct_name}" OR NOT EXISTS "/usr/include/${_ct_headers}")
            continue()
        endif()
        file(MAKE_DIRECTORY "${_ct_overlay}/include" "${_ct_overlay}/share/cmake/${_ct_name}")
        if(NOT EXISTS "${_ct_overlay}/include/${_ct_headers}")
            file(CREATE_LINK "/usr/include/${_ct_headers}" "${_ct_overlay}/include/${_ct_headers}" SYMBOLIC)
        endif()
        # Links to the files, not the directory: the configs find their
        # prefix from their own path, which is then the overlay.
        file(GLOB _ct_files "/usr/share/cmake/${_ct_name}/*.cmake")
        foreach(_ct_file IN LISTS _ct_files)
            get_filename_component(_ct_base "${_ct_file}" NAME)
            if(NOT EXISTS "${_ct_overlay}/share/cmake/${_ct_name}/${_ct_base}")
                file(CREATE_LINK "${_ct_file}" "${_ct_overlay}/share/cmake/${_ct_name}/${_ct_base}" SYMBOLIC)
            endif()
        endforeach()
        if(NOT ${_ct_name}_DIR)
            set(${_ct_name}_DIR "${_ct_overlay}/share/cmake/${_ct_name}" CACHE PATH "" FORCE)
        endif()
    endforeach()
endif()
