# SPDX-License-Identifier: MIT
# Installs the build into PREFIX and runs the chtypes process tests against
# the installed tool.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DCONFIG=... -DTOOL=bin/chtypes
#         -DTESTS=<chtypes_process_tests> -P InstalledTool.cmake
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
    COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" --config "${CONFIG}"
    RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "install into ${PREFIX} failed (${rc})")
endif()
if(NOT EXISTS "${PREFIX}/${TOOL}")
    message(FATAL_ERROR "not installed: ${TOOL}")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=CHANNELTYPE_DATA_FILE --unset=LD_LIBRARY_PATH
        "CHTYPES_EXE=${PREFIX}/${TOOL}" "${TESTS}"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "chtypes tests against the installed tool failed (${rc})")
endif()
