# SPDX-License-Identifier: MIT
# Installs the build tree into a fresh prefix, then builds the client with
# nothing but `pkg-config --cflags --libs channeltype` against that prefix
# and runs it; also compiles every installed public header as C++11.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DCLIENT_SOURCE=... -DCONFIG=...
#       -DCXX_COMPILER=... [-DCXX_FLAGS=...] [-DEXE_LINKER_FLAGS=...]
#       -DLIBDIR=... -DINCLUDEDIR=... -DPKG_CONFIG=... -DVERSION=...
#       -P PkgConfigClient.cmake
cmake_minimum_required(VERSION 3.21)

set(prefix "${WORK_DIR}/prefix")

function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${step} failed (${rc}):\n${out}\n${err}")
    endif()
    set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --config "${CONFIG}")

set(pc_dir "${prefix}/${LIBDIR}/pkgconfig")
if(NOT EXISTS "${pc_dir}/channeltype.pc")
    message(FATAL_ERROR "not installed: ${LIBDIR}/pkgconfig/channeltype.pc")
endif()

# Only this prefix's .pc files besides the system's (TinyXML's is a system one).
set(pkg_config ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${pc_dir}" ${PKG_CONFIG})

run("pkg-config --modversion" ${pkg_config} --modversion channeltype)
if(NOT output STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config gives version '${output}', the project is ${VERSION}")
endif()
# The prefix written into the file is the one installed to.
run("pkg-config --variable=libdir" ${pkg_config} --variable=libdir channeltype)
set(libdir "${output}")
if(NOT libdir STREQUAL "${prefix}/${LIBDIR}")
    message(FATAL_ERROR "channeltype.pc names libdir '${libdir}', the install put the libraries in ${prefix}/${LIBDIR}")
endif()
run("pkg-config --cflags" ${pkg_config} --cflags channeltype)
separate_arguments(cflags UNIX_COMMAND "${output}")
run("pkg-config --libs" ${pkg_config} --libs channeltype)
separate_arguments(libs UNIX_COMMAND "${output}")
foreach(dir "${prefix}/${INCLUDEDIR}" "${prefix}/${INCLUDEDIR}/channeltype")
    if(NOT "-I${dir}" IN_LIST cflags)
        message(FATAL_ERROR "pkg-config --cflags lacks -I${dir}: ${cflags}")
    endif()
endforeach()

separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(link_flags UNIX_COMMAND "${EXE_LINKER_FLAGS}")

# The installed headers are usable from C++11, as they say.
set(headers_source "${WORK_DIR}/headers.cpp")
file(GLOB_RECURSE installed_headers RELATIVE "${prefix}/${INCLUDEDIR}" "${prefix}/${INCLUDEDIR}/*.h")
set(includes "")
foreach(header IN LISTS installed_headers)
    string(REGEX REPLACE "^channeltype/" "" header "${header}")
    string(APPEND includes "#include <${header}>\n")
endforeach()
file(WRITE "${headers_source}" "${includes}int main() { return 0; }\n")
run("C++11 compile of the installed headers" ${CXX_COMPILER} ${cxx_flags} -std=c++11 -Wall -Wextra -Wpedantic
    -Werror -pedantic-errors ${cflags} -fsyntax-only "${headers_source}")

# The client, linked with the flags from pkg-config alone; the RUNPATH to the
# prefix is the client's own choice, as any user's.
set(client "${WORK_DIR}/channeltype_client")
run("client build" ${CXX_COMPILER} ${cxx_flags} -std=c++17 ${cflags} "${CLIENT_SOURCE}/main.cpp" -o "${client}"
    ${link_flags} ${libs} "-Wl,-rpath,${libdir}")
run("client run" ${CMAKE_COMMAND} -E env --unset=CHANNELTYPE_DATA_FILE --unset=LD_LIBRARY_PATH "${client}" "${prefix}")
message(STATUS "${output}")
