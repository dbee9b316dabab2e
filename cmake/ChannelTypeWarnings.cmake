# SPDX-License-Identifier: MIT
# Warnings for the project's own targets (never for third-party code).
function(channeltype_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${CHANNELTYPE_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
            $<$<BOOL:${CHANNELTYPE_WERROR}>:-Werror>)
    endif()
endfunction()
