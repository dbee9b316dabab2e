# SPDX-License-Identifier: MIT
# Checks that the C interface's header, its module-definition file and the
# checked-in symbol lists of the libraries name the same functions.
#
#   cmake -DHEADER=channeltype_c.h -DDEF=channeltype_c.def
#         -DSYMBOL_LISTS=a.symbols|b.symbols -P CheckExportLists.cmake
#
# The header's functions are the declarations that start a line with
# CHANNELTYPE_C_API; a
# symbol list's C functions are its entries without "::". (Whether a
# library exports exactly its list is the symbols test's concern.)
cmake_minimum_required(VERSION 3.21)

foreach(var HEADER DEF SYMBOL_LISTS)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "CheckExportLists: ${var} is required")
    endif()
endforeach()

file(READ "${HEADER}" text)
string(REGEX MATCHALL "\nCHANNELTYPE_C_API [^;(]*[ *](channeltype_[a-z0-9_]+)\\(" declarations "${text}")
set(header_names "")
foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "(channeltype_[a-z0-9_]+)\\($" name "${declaration}")
    list(APPEND header_names "${CMAKE_MATCH_1}")
endforeach()
list(SORT header_names)
list(LENGTH header_names n)
if(n EQUAL 0)
    message(FATAL_ERROR "CheckExportLists: no CHANNELTYPE_C_API function in ${HEADER}")
endif()

# Module-definition file: the lines after EXPORTS, comments dropped.
# (Its comments start with ';', the list separator: drop them first.)
file(READ "${DEF}" def_text)
string(REGEX REPLACE ";[^\n]*" "" def_text "${def_text}")
string(REPLACE "\n" ";" lines "${def_text}")
set(def_names "")
set(in_exports FALSE)
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
        continue()
    elseif(line STREQUAL "EXPORTS")
        set(in_exports TRUE)
    elseif(in_exports)
        string(REGEX MATCH "^[A-Za-z0-9_]+" name "${line}")
        list(APPEND def_names "${name}")
    endif()
endforeach()
list(SORT def_names)

function(compare what names)
    if(NOT names STREQUAL header_names)
        set(diff "")
        foreach(name IN LISTS header_names)
            if(NOT name IN_LIST names)
                string(APPEND diff "  missing: ${name}\n")
            endif()
        endforeach()
        foreach(name IN LISTS names)
            if(NOT name IN_LIST header_names)
                string(APPEND diff "  not in the header: ${name}\n")
            endif()
        endforeach()
        message(FATAL_ERROR "CheckExportLists: ${what} does not name the header's functions:\n${diff}")
    endif()
endfunction()

compare("${DEF}" "${def_names}")
string(REPLACE "|" ";" symbol_lists "${SYMBOL_LISTS}")
foreach(list_file IN LISTS symbol_lists)
    file(STRINGS "${list_file}" entries)
    set(c_names "")
    foreach(entry IN LISTS entries)
        if(NOT entry STREQUAL "" AND NOT entry MATCHES "::")
            list(APPEND c_names "${entry}")
        endif()
    endforeach()
    list(SORT c_names)
    compare("${list_file}" "${c_names}")
endforeach()
message(STATUS "the header, ${DEF} and the symbol lists name the same ${n} functions")
