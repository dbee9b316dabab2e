# SPDX-License-Identifier: MIT
# Checks that a Windows program imports from exactly the DLLs allowed.
#
#   cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -DALLOWED=a.dll|b.dll -P CheckImports.cmake
#
# The DLL names come from objdump -p ("DLL Name:" lines), compared without
# regard to case.
cmake_minimum_required(VERSION 3.21)

foreach(var OBJDUMP PROGRAM ALLOWED)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CheckImports: ${var} is required")
    endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "CheckImports: ${OBJDUMP} -p ${PROGRAM} failed (${rc}):\n${err}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${text}")
set(imported "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND imported "${name}")
endforeach()
list(REMOVE_DUPLICATES imported)
list(SORT imported)

string(TOLOWER "${ALLOWED}" allowed)
string(REPLACE "|" ";" allowed "${allowed}")
list(SORT allowed)
if(NOT imported STREQUAL allowed)
    message(FATAL_ERROR "CheckImports: ${PROGRAM} imports from '${imported}', expected exactly '${allowed}'")
endif()
message(STATUS "${PROGRAM} imports from ${imported} only")
