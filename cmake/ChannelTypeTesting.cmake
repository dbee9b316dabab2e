# SPDX-License-Identifier: MIT
# channeltype_add_test(<name> <sources...>
#                      [LINK <libraries...>] [DEFINES <definitions...>]
#                      [INCLUDES <directories...>] [DISCOVERY <arguments...>])
#
# One GoogleTest program of the suite: built from <sources> with the
# project's warnings, linked with GoogleTest's main and <libraries>, and its
# cases registered with CTest one by one. DEFINES and INCLUDES are private
# to the program; DISCOVERY is passed to gtest_discover_tests (for example
# DISCOVERY_MODE PRE_TEST, to list the cases when CTest runs).
include_guard(GLOBAL)
include(GoogleTest)

function(channeltype_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;DEFINES;INCLUDES;DISCOVERY")
    if(NOT arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "channeltype_add_test(${name}): no sources")
    endif()
    add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest_main)
    target_compile_features(${name} PRIVATE cxx_std_17)
    if(arg_DEFINES)
        target_compile_definitions(${name} PRIVATE ${arg_DEFINES})
    endif()
    if(arg_INCLUDES)
        target_include_directories(${name} PRIVATE ${arg_INCLUDES})
    endif()
    channeltype_warnings(${name})
    # Parameterised tests name their cases with name generators; CTest takes
    # those names as they are, without gtest's "# GetParam() = ..." rendering
    # of the parameter (a byte dump for a struct), so its lines keep a normal
    # width.
    gtest_discover_tests(${name} NO_PRETTY_VALUES ${arg_DISCOVERY})
endfunction()
