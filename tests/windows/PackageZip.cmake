# SPDX-License-Identifier: MIT
# The Windows release ZIP as its users meet it: unpacks the ZIP that a
# windows-release build made into a fresh folder, checks what is in it,
# configures and builds the MinGW-w64 client of package_client/ against it
# with find_package (the project's toolchain file, the package as a find
# root), and runs the client and the package's chtypes.exe under Wine.
#
# cmake -DSOURCE_DIR=<source tree> -DBUILD_DIR=<windows-release build>
#       -DWORK_DIR=<folder, emptied first> [-DWINE_PREFIX=<Wine prefix folder>]
#       -P PackageZip.cmake
cmake_minimum_required(VERSION 3.21)

foreach(var SOURCE_DIR BUILD_DIR WORK_DIR)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
    get_filename_component(${var} "${${var}}" ABSOLUTE)
endforeach()
if(NOT WINE_PREFIX)
    set(WINE_PREFIX "${WORK_DIR}/_wine")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../support/RunStep.cmake")

function(cache_value build name out)
    file(STRINGS "${build}/CMakeCache.txt" line REGEX "^${name}:[A-Z]+=")
    string(REGEX REPLACE "^[^=]*=" "" value "${line}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

cache_value("${BUILD_DIR}" CMAKE_PROJECT_VERSION version)
cache_value("${BUILD_DIR}" CMAKE_OBJDUMP objdump)
if(NOT objdump)
    message(FATAL_ERROR "${BUILD_DIR} names no objdump (CMAKE_OBJDUMP) to read the DLLs' imports with")
endif()
set(name "channeltype-${version}-win64")
set(zip "${BUILD_DIR}/packages/${name}.zip")
if(NOT EXISTS "${zip}")
    message(FATAL_ERROR "no package ${zip}; build it with `cmake --build --preset windows-release`")
endif()

# --- Unpack into a fresh folder -------------------------------------------------

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
run("unpack" ${CMAKE_COMMAND} -E chdir "${WORK_DIR}/unpacked" ${CMAKE_COMMAND} -E tar xf "${zip}")
file(GLOB top RELATIVE "${WORK_DIR}/unpacked" "${WORK_DIR}/unpacked/*")
if(NOT top STREQUAL name)
    message(FATAL_ERROR "the ZIP's top level is '${top}', not the single folder ${name}")
endif()
set(package "${WORK_DIR}/unpacked/${name}")
message(STATUS "unpacked ${name}.zip")

# --- Contents -------------------------------------------------------------------

# Exactly these files: a missing one and a stray one both fail.
set(expected
    README.txt
    bin/channeltype.dll
    bin/channeltype_host.dll
    bin/chtypes.exe
    bin/channeltype.xml
    include/channel/ChannelTypeConfigInfo.h
    include/channel/channeltype_c.h
    include/channeltype/host/HostExport.h
    include/channeltype/host/MSStringEx.h
    include/channeltype/host/TvrDataFileHelper.h
    lib/libchanneltype.dll.a
    lib/libchanneltype_host.dll.a
    lib/channeltype_c.def
    lib/cmake/ChannelType/ChannelTypeConfig.cmake
    lib/cmake/ChannelType/ChannelTypeConfigVersion.cmake
    lib/cmake/ChannelType/ChannelTypeTargets.cmake
    lib/cmake/ChannelType/ChannelTypeTargets-release.cmake
    lib/pkgconfig/channeltype.pc
    share/channeltype/channeltype.xml
    share/doc/channeltype/LICENSE
    share/doc/channeltype/LICENSE.TinyXML)
file(GLOB_RECURSE actual RELATIVE "${package}" "${package}/*")
set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(stray ${actual})
list(REMOVE_ITEM stray ${expected})
if(missing OR stray)
    message(FATAL_ERROR "the ZIP's files differ from the list:\n  missing: ${missing}\n  not expected: ${stray}")
endif()

# Files shipped as they are in the source tree (or, for TinyXML's licence,
# as the TinyXML build put it).
set(copies
    "include/channel/ChannelTypeConfigInfo.h=${SOURCE_DIR}/include/channel/ChannelTypeConfigInfo.h"
    "include/channel/channeltype_c.h=${SOURCE_DIR}/include/channel/channeltype_c.h"
    "include/channeltype/host/HostExport.h=${SOURCE_DIR}/include/host/HostExport.h"
    "include/channeltype/host/MSStringEx.h=${SOURCE_DIR}/include/host/MSStringEx.h"
    "include/channeltype/host/TvrDataFileHelper.h=${SOURCE_DIR}/include/host/TvrDataFileHelper.h"
    "lib/channeltype_c.def=${SOURCE_DIR}/src/channeltype_c.def"
    "bin/channeltype.xml=${SOURCE_DIR}/data/channeltype.xml"
    "share/channeltype/channeltype.xml=${SOURCE_DIR}/data/channeltype.xml"
    "share/doc/channeltype/LICENSE=${SOURCE_DIR}/LICENSE"
    "share/doc/channeltype/LICENSE.TinyXML=${BUILD_DIR}/_deps/tinyxml/share/doc/tinyxml/copyright")
foreach(pair IN LISTS copies)
    string(REGEX MATCH "^[^=]+" file "${pair}")
    string(REGEX REPLACE "^[^=]+=" "" origin "${pair}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${package}/${file}" "${origin}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${file} in the ZIP is not a copy of ${origin}")
    endif()
endforeach()
# The readme names the package's version and every file a user links with.
file(READ "${package}/README.txt" readme)
foreach(word "channeltype ${version} " bin/channeltype.dll bin/chtypes.exe lib/libchanneltype.dll.a
        lib/libchanneltype_host.dll.a lib/channeltype_c.def channeltype_c.lib channel/channeltype_c.h
        channel/ChannelTypeConfigInfo.h channeltype.xml LICENSE.TinyXML)
    string(REPLACE "/" "\\" windows_word "${word}")
    string(FIND "${readme}" "${windows_word}" at_windows)
    string(FIND "${readme}" "${word}" at)
    if(at EQUAL -1 AND at_windows EQUAL -1)
        message(FATAL_ERROR "README.txt in the ZIP does not name ${word}")
    endif()
endforeach()
file(READ "${package}/share/doc/channeltype/LICENSE.TinyXML" tinyxml_licence)
if(NOT tinyxml_licence MATCHES "[Tt]iny[Xx][Mm][Ll]")
    message(FATAL_ERROR "LICENSE.TinyXML does not name TinyXML")
endif()

# The package is unpacked anywhere: no file names a folder of the build
# machine (the build or source tree, CPack's staging folder).
foreach(file IN LISTS actual)
    foreach(dir "${BUILD_DIR}" "${SOURCE_DIR}")
        string(REGEX REPLACE "[][.*+?^$()|\\]" "\\\\\\0" pattern "${dir}")
        file(STRINGS "${package}/${file}" hits LIMIT_COUNT 1 REGEX "${pattern}")
        if(hits)
            message(FATAL_ERROR "${file} in the ZIP names the build machine's ${dir}:\n  ${hits}")
        endif()
    endforeach()
endforeach()

# Every DLL that a program or DLL of the package imports is either shipped
# beside it or a system DLL: no MinGW runtime DLL (lib*.dll) is needed.
file(GLOB binaries RELATIVE "${package}/bin" "${package}/bin/*.dll" "${package}/bin/*.exe")
string(TOLOWER "${binaries}" shipped)
foreach(binary IN LISTS binaries)
    execute_process(COMMAND "${objdump}" -p "${package}/bin/${binary}"
        OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${objdump} -p ${binary} failed (${rc})")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    if(NOT imports)
        message(FATAL_ERROR "${binary} imports no DLL at all: not a PE file as expected")
    endif()
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" import "${import}")
        string(TOLOWER "${import}" import)
        if(import MATCHES "^lib" AND NOT import IN_LIST shipped)
            message(FATAL_ERROR "${binary} imports ${import}, which the ZIP does not ship")
        endif()
    endforeach()
endforeach()
list(LENGTH expected count)
message(STATUS "the ZIP holds the ${count} expected files, no build machine path, no MinGW runtime DLL")

# --- A MinGW client with find_package -------------------------------------------

# As the README tells: the project's toolchain file and the unpacked folder
# as a find root (CMAKE_PREFIX_PATH alone would be searched below the MinGW
# root only).
set(client "${WORK_DIR}/client")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_PREFIX_PATH
        ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/windows/package_client" -B "${client}" -G Ninja
        "-DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
        "-DCMAKE_FIND_ROOT_PATH=${package}"
        -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "client configure failed (${rc}):\n${out}")
endif()
cache_value("${client}" ChannelType_DIR found)
if(NOT found STREQUAL "${package}/lib/cmake/ChannelType")
    message(FATAL_ERROR "find_package found ChannelType in '${found}', not in the unpacked ZIP")
endif()
message(STATUS "client: find_package(ChannelType) found ${found}")
run("client build" ${CMAKE_COMMAND} --build "${client}")

# The same client without CMake, with the flags of the package's
# channeltype.pc (relative to its own folder) and the MinGW compiler that
# CMake chose, linked with -static as the toolchain file links.
find_program(pkg_config NAMES pkg-config pkgconf REQUIRED)
file(GLOB compiler_info "${client}/CMakeFiles/*/CMakeCXXCompiler.cmake")
include("${compiler_info}")
set(cxx "${CMAKE_CXX_COMPILER}")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "PKG_CONFIG_LIBDIR=${package}/lib/pkgconfig" --unset=PKG_CONFIG_PATH
        "${pkg_config}" --cflags --libs channeltype
    OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs channeltype failed (${rc}) on the unpacked ZIP")
endif()
message(STATUS "client: pkg-config --cflags --libs channeltype: ${pc_flags}")
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run("client build with pkg-config" "${cxx}" -std=c++11 -Wall -Wextra -Wpedantic -Werror
    -static "${SOURCE_DIR}/tests/windows/package_client/main.cpp" ${pc_flags}
    -o "${WORK_DIR}/channeltype_package_client_pc.exe")

# --- Under Wine -----------------------------------------------------------------

# Windows paths of the unpacked folder, through Wine's drive Z: (the root).
string(REPLACE "/" "\\" windows_package "Z:${package}")
set(wine "${SOURCE_DIR}/cmake/wine-run.sh" "${WINE_PREFIX}")
set(clean_env ${CMAKE_COMMAND} -E env --unset=CHANNELTYPE_DATA_FILE)

# The package's bin\ on the DLL search path, as a user's PATH would have it.
foreach(exe "${client}/channeltype_package_client.exe" "${WORK_DIR}/channeltype_package_client_pc.exe")
    get_filename_component(exe_name "${exe}" NAME)
    message(STATUS "${exe_name} under Wine:")
    run("${exe_name} under Wine" ${clean_env} "WINEPATH=${windows_package}\\bin" ${wine} "${exe}" "${windows_package}")
endforeach()

# The package's chtypes.exe, beside its DLLs and the sample, prints the
# sample as the golden files have it.
foreach(form "list.txt=" "list.json=--json")
    string(REGEX MATCH "^[^=]+" golden "${form}")
    string(REGEX REPLACE "^[^=]+=" "" args "${form}")
    execute_process(COMMAND ${clean_env} ${wine} "${package}/bin/chtypes.exe" ${args}
        OUTPUT_FILE "${WORK_DIR}/chtypes-${golden}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the package's chtypes.exe ${args} failed (${rc})")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files
        "${SOURCE_DIR}/tests/tool/golden/sample-${golden}" "${WORK_DIR}/chtypes-${golden}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the package's chtypes.exe ${args} does not print tests/tool/golden/sample-${golden} "
            "(its output: ${WORK_DIR}/chtypes-${golden})")
    endif()
endforeach()
message(STATUS "the package's chtypes.exe prints the sample as tests/tool/golden/ has it")
