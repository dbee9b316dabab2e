# SPDX-License-Identifier: MIT
# Runs two programs and requires that both succeed and print the same text.
#
#   cmake -DEXPECTED_COMMAND=prog|arg... -DACTUAL_COMMAND=prog|arg...
#         -DNAME=<label> -P CompareOutputs.cmake
#
# The commands are "|"-separated lists (a cross build's emulator first).
# Line ends are compared without carriage returns, since a Windows C
# runtime may write CR LF to a pipe. Both outputs are kept in the working
# directory as NAME.expected and NAME.actual.
cmake_minimum_required(VERSION 3.21)

foreach(var EXPECTED_COMMAND ACTUAL_COMMAND NAME)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CompareOutputs: ${var} is required")
    endif()
endforeach()

function(run_command side out)
    string(REPLACE "|" ";" command "${${side}_COMMAND}")
    execute_process(COMMAND ${command}
        RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " shown "${command}")
        message(FATAL_ERROR "CompareOutputs: '${shown}' failed (${rc}):\n${err}")
    endif()
    string(REPLACE "\r\n" "\n" text "${text}")
    string(TOLOWER "${side}" suffix)
    file(WRITE "${NAME}.${suffix}" "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_command(EXPECTED expected)
run_command(ACTUAL actual)

if(expected STREQUAL "")
    message(FATAL_ERROR "CompareOutputs: the expected command printed nothing")
endif()
if(NOT expected STREQUAL actual)
    # The first line that differs, to point at the fault.
    string(REPLACE ";" "\\;" expected "${expected}")
    string(REPLACE ";" "\\;" actual "${actual}")
    string(REPLACE "\n" ";" expected_lines "${expected}")
    string(REPLACE "\n" ";" actual_lines "${actual}")
    list(LENGTH expected_lines n_expected)
    list(LENGTH actual_lines n_actual)
    set(line 0)
    while(line LESS n_expected AND line LESS n_actual)
        list(GET expected_lines ${line} e)
        list(GET actual_lines ${line} a)
        if(NOT e STREQUAL a)
            break()
        endif()
        math(EXPR line "${line} + 1")
    endwhile()
    set(e "(end of output)")
    set(a "(end of output)")
    if(line LESS n_expected)
        list(GET expected_lines ${line} e)
    endif()
    if(line LESS n_actual)
        list(GET actual_lines ${line} a)
    endif()
    math(EXPR shown_line "${line} + 1")
    message(FATAL_ERROR "CompareOutputs: ${NAME}: the outputs differ from line ${shown_line} "
        "(${n_expected} and ${n_actual} lines):\n  expected: ${e}\n  actual:   ${a}\n"
        "Both outputs are in ${NAME}.expected and ${NAME}.actual.")
endif()
string(REGEX MATCHALL "\n" newlines "${actual}")
list(LENGTH newlines n)
message(STATUS "${NAME}: the ${n} lines agree")
