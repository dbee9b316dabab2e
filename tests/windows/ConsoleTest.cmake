# SPDX-License-Identifier: MIT
# Runs the console probe (ConsoleProbe.cpp) under Wine on a pseudo-terminal
# made by script(1), so that its standard output is Wine's console, and
# fails unless every check of the probe held.
#
#   cmake -DSCRIPT=<script> -DRUNNER=<wine-run.sh> -DPREFIX=<wine prefix>
#         -DPROBE=<probe.exe> -P ConsoleTest.cmake
cmake_minimum_required(VERSION 3.21)

foreach(var SCRIPT RUNNER PREFIX PROBE)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "ConsoleTest: ${var} is required")
    endif()
endforeach()

set(log "${CMAKE_CURRENT_BINARY_DIR}/console-probe.log")
file(REMOVE "${log}")
# What the console shows goes to the terminal and is dropped; the probe's
# findings go to the log.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env WINE_RUN_DIRECT=1
        "${SCRIPT}" -qec "'${RUNNER}' '${PREFIX}' '${PROBE}' '${log}'" /dev/null
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE terminal
    ERROR_VARIABLE terminal
    TIMEOUT 240)
if(EXISTS "${log}")
    file(READ "${log}" findings)
    message("${findings}")
endif()
if(NOT rc EQUAL 0 OR NOT EXISTS "${log}")
    message(FATAL_ERROR "ConsoleTest: the probe failed (${rc})")
endif()
