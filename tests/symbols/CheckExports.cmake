# SPDX-License-Identifier: MIT
# Compares the symbols a shared library exports with a checked-in list.
#
#   cmake -DLIBRARY=<file> -DFORMAT=elf|pe -DEXPECTED=<list>
#         [-DNM=<nm>] [-DOBJDUMP=<objdump>] [-DCXXFILT=<c++filt>]
#         [-DIMPORT_LIBRARY=<lib.dll.a>] [-DDATA_SYMBOLS=<a;b>]
#         [-DUPDATE=ON] -P CheckExports.cmake
#
# elf: the defined dynamic symbols (nm -DC --defined-only), linker noise
#      dropped. pe: the export table (objdump -p), demangled with c++filt.
# The names are sorted and duplicates (C1/C2 constructors demangle alike)
# merged. The check fails with a diff when they differ from the list, when
# any of them belongs to the library's internals, TinyXML or the C++
# runtime, or when one of DATA_SYMBOLS is not exported as data. UPDATE=ON
# rewrites the list instead (the internals check still applies).
cmake_minimum_required(VERSION 3.21)

foreach(var LIBRARY FORMAT EXPECTED)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CheckExports: ${var} is required")
    endif()
endforeach()
if(NOT EXISTS "${LIBRARY}")
    message(FATAL_ERROR "CheckExports: no library at ${LIBRARY}")
endif()

function(run_tool out)
    execute_process(COMMAND ${ARGN}
        RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        string(REPLACE ";" " " cmd "${ARGN}")
        message(FATAL_ERROR "CheckExports: '${cmd}' failed (${rc}):\n${err}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Splits tool output into a CMake list of lines. Semicolons (none appear in
# C++ symbol names) are escaped so they cannot split entries.
function(to_lines out text)
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Demangles a list of names with CXXFILT, one per line, order kept.
function(demangle out names)
    if(NOT names)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE ";" "\n" text "${names}")
    get_filename_component(base "${LIBRARY}" NAME)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${base}.names")
    file(WRITE "${file}" "${text}\n")
    execute_process(COMMAND "${CXXFILT}" INPUT_FILE "${file}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "CheckExports: ${CXXFILT} failed:\n${err}")
    endif()
    string(STRIP "${text}" text)
    to_lines(lines "${text}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(actual "")
set(data_names "")
if(FORMAT STREQUAL "elf")
    if(NOT NM)
        set(NM nm)
    endif()
    run_tool(text "${NM}" -DC --defined-only "${LIBRARY}")
    to_lines(lines "${text}")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
            continue()
        endif()
        set(type "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        # Version nodes are absolute symbols; the rest is what the linker
        # and the C runtime's start files add to every shared object.
        if(type STREQUAL "A" OR name MATCHES "^(_init|_fini|_edata|_end|__bss_start|_DYNAMIC|_GLOBAL_OFFSET_TABLE_)$")
            continue()
        endif()
        list(APPEND actual "${name}")
        if(type MATCHES "^[BbDdGgSsVv]$")
            list(APPEND data_names "${name}")
        endif()
    endforeach()
elseif(FORMAT STREQUAL "pe")
    if(NOT OBJDUMP OR NOT CXXFILT)
        message(FATAL_ERROR "CheckExports: pe needs OBJDUMP and CXXFILT")
    endif()
    run_tool(text "${OBJDUMP}" -p "${LIBRARY}")
    to_lines(lines "${text}")
    set(in_table FALSE)
    set(mangled "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
            set(in_table TRUE)
        elseif(in_table AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
            list(APPEND mangled "${CMAKE_MATCH_1}")
        elseif(in_table)
            set(in_table FALSE)
        endif()
    endforeach()
    demangle(actual "${mangled}")
    # The import library tells data from code: a function gets a call thunk
    # (a text symbol of its own name) besides its __imp_ pointer, data only
    # the pointer.
    if(DATA_SYMBOLS)
        if(NOT IMPORT_LIBRARY OR NOT NM)
            message(FATAL_ERROR "CheckExports: DATA_SYMBOLS on pe needs IMPORT_LIBRARY and NM")
        endif()
        run_tool(text "${NM}" "${IMPORT_LIBRARY}")
        to_lines(lines "${text}")
        set(imp "")
        set(thunk "")
        foreach(line IN LISTS lines)
            if(line MATCHES "^[0-9a-fA-F]+ I __imp_(.+)$")
                list(APPEND imp "${CMAKE_MATCH_1}")
            elseif(line MATCHES "^[0-9a-fA-F]+ T (.+)$")
                list(APPEND thunk "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        set(data_mangled "")
        foreach(name IN LISTS imp)
            if(NOT name IN_LIST thunk)
                list(APPEND data_mangled "${name}")
            endif()
        endforeach()
        demangle(data_names "${data_mangled}")
    endif()
else()
    message(FATAL_ERROR "CheckExports: FORMAT must be elf or pe, not '${FORMAT}'")
endif()

list(REMOVE_DUPLICATES actual)
list(SORT actual)

set(failed FALSE)

# Internals that must never be exported, whatever the list says.
# The interface takes and returns no standard-library type, so "std::"
# anywhere in a name (a template instantiation's return type included) is
# the C++ runtime leaking.
set(internal_patterns
    "ClearMainTypeList" "PushBackMainType" "CatalogueAccess" "g_ChannelTypeConfigInfo"
    "Channel::Doc::" "TiXml" "std::" "__gnu_cxx::" "__cxxabiv1" "typeinfo" "vtable"
    "VTT for" "guard variable" "operator new" "operator delete" "__cxa_" "_Unwind_"
    "__emutls" "pthread" "^__imp_" "^_?DllMain")
set(internal_hits "")
foreach(name IN LISTS actual)
    foreach(pattern IN LISTS internal_patterns)
        if(name MATCHES "${pattern}")
            list(APPEND internal_hits "${name}")
            break()
        endif()
    endforeach()
endforeach()
if(internal_hits)
    string(REPLACE ";" "\n  " text "${internal_hits}")
    message(NOTICE "${LIBRARY} exports internal symbols:\n  ${text}")
    set(failed TRUE)
endif()

foreach(name IN LISTS DATA_SYMBOLS)
    if(NOT name IN_LIST data_names)
        message(NOTICE "${LIBRARY}: '${name}' is not exported as data")
        set(failed TRUE)
    endif()
endforeach()

if(UPDATE)
    string(REPLACE ";" "\n" text "${actual}")
    file(WRITE "${EXPECTED}" "${text}\n")
    message(STATUS "Wrote ${EXPECTED}")
    if(failed)
        message(FATAL_ERROR "CheckExports: the library exports what it must not")
    endif()
    return()
endif()

if(NOT EXISTS "${EXPECTED}")
    message(FATAL_ERROR "CheckExports: no list at ${EXPECTED}")
endif()
file(STRINGS "${EXPECTED}" expected)
list(REMOVE_ITEM expected "")

set(diff "")
foreach(name IN LISTS expected)
    if(NOT name IN_LIST actual)
        string(APPEND diff "- ${name}\n")
    endif()
endforeach()
foreach(name IN LISTS actual)
    if(NOT name IN_LIST expected)
        string(APPEND diff "+ ${name}\n")
    endif()
endforeach()
if(diff)
    message(NOTICE "${LIBRARY} does not export the symbols of ${EXPECTED}\n"
        "(- listed but not exported, + exported but not listed):\n${diff}")
    set(failed TRUE)
endif()

if(failed)
    message(FATAL_ERROR "CheckExports: ${LIBRARY} failed the export check")
endif()
list(LENGTH actual n)
message(STATUS "${LIBRARY}: the ${n} exported symbols match ${EXPECTED}")
