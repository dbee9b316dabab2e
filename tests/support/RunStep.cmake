# SPDX-License-Identifier: MIT
# run(<step> <command...>): runs one step of a test script; a failing step
# ends the script with its name and exit status.
function(run step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${step} failed (${rc})")
    endif()
endfunction()

# build_client(<source> <build> [<configure argument>...]): configures and
# builds the client project at <source> in <build> with the test build's
# generator, compiler, configuration and flags (the calling script's
# GENERATOR, MAKE_PROGRAM, CXX_COMPILER, CONFIG, CXX_FLAGS and
# EXE_LINKER_FLAGS), and sets `client` to the channeltype_client it built.
function(build_client source build)
    set(args -S "${source}" -B "${build}" -G "${GENERATOR}"
        "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
        "-DCMAKE_BUILD_TYPE=${CONFIG}"
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${EXE_LINKER_FLAGS}"
        ${ARGN})
    if(MAKE_PROGRAM)
        list(APPEND args "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
    endif()
    run("client configure" ${CMAKE_COMMAND} ${args})
    run("client build" ${CMAKE_COMMAND} --build "${build}" --config "${CONFIG}")
    set(program "${build}/channeltype_client${CMAKE_EXECUTABLE_SUFFIX}")
    if(NOT EXISTS "${program}")
        set(program "${build}/${CONFIG}/channeltype_client${CMAKE_EXECUTABLE_SUFFIX}")
    endif()
    set(client "${program}" PARENT_SCOPE)
endfunction()
