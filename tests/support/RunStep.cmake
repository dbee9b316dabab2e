# SPDX-License-Identifier: MIT
# run(<step> <command...>): runs one step of a test script; a failing step
# ends the script with its name and exit status.
function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${step} failed (${rc})")
    endif()
endfunction()
