# SPDX-License-Identifier: MIT
# A client for Microsoft's ABI (msvc_client.c), in a MinGW build of the DLL:
# compiled by clang for x86_64-pc-windows-msvc and linked by lld-link,
# without a C runtime, against import libraries that llvm-dlltool makes
# from the C interface's channeltype_c.def and from kernel32.def. It shows
# that a program of another compiler and runtime can use the DLL through
# the C interface. The tools are Debian's clang, lld and llvm
# (scripts/install-deps.sh msvc-abi); the windows preset turns this on.
option(CHANNELTYPE_MSVC_ABI_CLIENT
    "Build and test a C client for Microsoft's ABI with clang, lld-link and llvm-dlltool" OFF)
if(NOT CHANNELTYPE_MSVC_ABI_CLIENT)
    return()
endif()

find_program(CHANNELTYPE_CLANG NAMES clang clang-14)
find_program(CHANNELTYPE_LLD_LINK NAMES lld-link lld-link-14)
find_program(CHANNELTYPE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
foreach(_ct_tool CHANNELTYPE_CLANG CHANNELTYPE_LLD_LINK CHANNELTYPE_LLVM_DLLTOOL)
    if(NOT ${_ct_tool})
        message(FATAL_ERROR "CHANNELTYPE_MSVC_ABI_CLIENT needs clang, lld-link and llvm-dlltool; "
            "${_ct_tool} was not found (install them with scripts/install-deps.sh msvc-abi, "
            "or configure with -DCHANNELTYPE_MSVC_ABI_CLIENT=OFF)")
    endif()
endforeach()

set(_ct_msvc "${CMAKE_CURRENT_BINARY_DIR}/msvc")
set(_ct_msvc_exe "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/channeltype_msvc_client.exe")
file(MAKE_DIRECTORY "${_ct_msvc}")

foreach(_ct_def "${PROJECT_SOURCE_DIR}/src/channeltype_c.def" "${CMAKE_CURRENT_SOURCE_DIR}/kernel32.def")
    get_filename_component(_ct_base "${_ct_def}" NAME_WE)
    add_custom_command(OUTPUT "${_ct_msvc}/${_ct_base}.lib"
        COMMAND "${CHANNELTYPE_LLVM_DLLTOOL}" -m i386:x86-64 -d "${_ct_def}" -l "${_ct_msvc}/${_ct_base}.lib"
        DEPENDS "${_ct_def}"
        COMMENT "Import library ${_ct_base}.lib (llvm-dlltool)"
        VERBATIM)
endforeach()

# Freestanding: no C runtime headers or functions, no stack probes or
# security cookies (both would need the runtime).
add_custom_command(OUTPUT "${_ct_msvc}/msvc_client.obj"
    COMMAND "${CHANNELTYPE_CLANG}" --target=x86_64-pc-windows-msvc
        -std=c99 -pedantic -Wall -Wextra -Werror
        -ffreestanding -fno-builtin -fno-stack-protector -mno-stack-arg-probe -O1
        -I "${PROJECT_SOURCE_DIR}/include"
        -c "${CMAKE_CURRENT_SOURCE_DIR}/msvc_client.c" -o "${_ct_msvc}/msvc_client.obj"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/msvc_client.c" "${CMAKE_CURRENT_SOURCE_DIR}/name_ref.h"
        "${PROJECT_SOURCE_DIR}/include/channel/channeltype_c.h"
    COMMENT "Compiling msvc_client.c for x86_64-pc-windows-msvc (clang)"
    VERBATIM)
add_custom_command(OUTPUT "${_ct_msvc_exe}"
    COMMAND "${CHANNELTYPE_LLD_LINK}" -nologo -entry:client_main -subsystem:console -nodefaultlib
        "-out:${_ct_msvc_exe}" "${_ct_msvc}/msvc_client.obj" "${_ct_msvc}/channeltype_c.lib" "${_ct_msvc}/kernel32.lib"
    DEPENDS "${_ct_msvc}/msvc_client.obj" "${_ct_msvc}/channeltype_c.lib" "${_ct_msvc}/kernel32.lib"
    COMMENT "Linking channeltype_msvc_client.exe (lld-link)"
    VERBATIM)
add_custom_target(channeltype_msvc_client ALL DEPENDS "${_ct_msvc_exe}")
add_dependencies(channeltype_msvc_client channeltype)

channeltype_compare_test(msvc_abi_client "${_ct_run}${_ct_msvc_exe}")

# It imports from kernel32.dll and channeltype.dll only: no C runtime.
add_test(NAME c_interface.msvc_abi_client_imports
    COMMAND ${CMAKE_COMMAND} "-DOBJDUMP=${CMAKE_OBJDUMP}" "-DPROGRAM=${_ct_msvc_exe}"
        "-DALLOWED=kernel32.dll|channeltype.dll" -P "${CMAKE_CURRENT_SOURCE_DIR}/CheckImports.cmake")
