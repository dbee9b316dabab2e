# SPDX-License-Identifier: MIT
# Installs the build tree into a fresh prefix, checks what landed there, then
# configures, builds and runs the client project against that prefix.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DCLIENT_SOURCE=... -DCONFIG=...
#       -DGENERATOR=... [-DMAKE_PROGRAM=...] -DCXX_COMPILER=...
#       [-DCXX_FLAGS=...] [-DEXE_LINKER_FLAGS=...] -DLIBDIR=... -DBINDIR=...
#       -DINCLUDEDIR=... -DDATADIR=... -DLIBRARY_FILES=a|b|... -DWITH_CHTYPES=ON|OFF
#       -P InstallClient.cmake
cmake_minimum_required(VERSION 3.21)

set(prefix "${WORK_DIR}/prefix")
set(client_build "${WORK_DIR}/client")

include("${CMAKE_CURRENT_LIST_DIR}/../support/RunStep.cmake")

# A fresh prefix each time, so a file that is no longer installed is noticed.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --config "${CONFIG}")

# What a client needs, in the places the package files point to.
set(expected
    "${INCLUDEDIR}/channel/ChannelTypeConfigInfo.h"
    "${INCLUDEDIR}/channel/channeltype_c.h"
    "${INCLUDEDIR}/channeltype/host/HostExport.h"
    "${INCLUDEDIR}/channeltype/host/MSStringEx.h"
    "${INCLUDEDIR}/channeltype/host/TvrDataFileHelper.h"
    "${LIBDIR}/cmake/ChannelType/ChannelTypeConfig.cmake"
    "${LIBDIR}/cmake/ChannelType/ChannelTypeConfigVersion.cmake"
    "${LIBDIR}/cmake/ChannelType/ChannelTypeTargets.cmake"
    "${DATADIR}/channeltype/channeltype.xml")
# The libraries' files, as the build names them (the linker name and the
# SONAME link too, or the DLL and its import library), separated by "|".
string(REPLACE "|" ";" library_files "${LIBRARY_FILES}")
list(APPEND expected ${library_files})
if(WITH_CHTYPES)
    list(APPEND expected "${BINDIR}/chtypes${CMAKE_EXECUTABLE_SUFFIX}")
endif()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Internal pieces stay out of the prefix.
file(GLOB_RECURSE internal RELATIVE "${prefix}"
    "${prefix}/*reading*" "${prefix}/*objects*" "${prefix}/*scripted*" "${prefix}/*Scripted*"
    "${prefix}/*StringCount*" "${prefix}/*CatalogueAccess*" "${prefix}/*DocumentWalk*")
if(internal)
    message(FATAL_ERROR "internal files installed: ${internal}")
endif()
# The host's headers belong to this project: no bare include/host/ folder.
if(EXISTS "${prefix}/${INCLUDEDIR}/host")
    message(FATAL_ERROR "installed a bare ${INCLUDEDIR}/host/ folder")
endif()

build_client("${CLIENT_SOURCE}" "${client_build}"
    "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON")

# The client must find the libraries through RPATH alone and the sample
# document through the host's default rule.
set(clean_env ${CMAKE_COMMAND} -E env --unset=CHANNELTYPE_DATA_FILE --unset=LD_LIBRARY_PATH)
run("client run" ${clean_env} "${client}" "${prefix}")

if(WITH_CHTYPES)
    # The installed tool starts from the prefix ($ORIGIN-relative RPATH).
    run("installed chtypes --help" ${clean_env} "${prefix}/${BINDIR}/chtypes${CMAKE_EXECUTABLE_SUFFIX}" --help)
endif()

# The same prefix copied under a folder whose name is not UTF-8 (a Latin-1
# byte): the host's default rule starts from its own module's path, whose
# bytes must reach the file system unchanged. The original prefix's sample is
# moved aside meanwhile, so only the copy's sample can be found.
if(NOT WIN32)
    string(ASCII 233 latin1_e)
    set(relocated "${WORK_DIR}/caf${latin1_e}/prefix")
    file(MAKE_DIRECTORY "${WORK_DIR}/caf${latin1_e}")
    file(COPY "${prefix}/" DESTINATION "${relocated}")
    set(sample "${prefix}/${DATADIR}/channeltype/channeltype.xml")
    file(RENAME "${sample}" "${sample}.aside")
    execute_process(
        COMMAND ${clean_env} "LD_LIBRARY_PATH=${relocated}/${LIBDIR}" "${client}"
        RESULT_VARIABLE rc)
    file(RENAME "${sample}.aside" "${sample}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "client run from a prefix under a non-UTF-8 folder failed (${rc})")
    endif()
endif()
