# SPDX-License-Identifier: MIT
# CPack pre-build step for the Windows ZIP (CPACK_PRE_BUILD_SCRIPTS), run on
# the staged files before they are packed.
#
# README.txt, which says what the ZIP holds and how to link it, goes to the
# top of the package; it belongs to the ZIP only, not to an install prefix.
#
# The install step writes the prefix it installs to into channeltype.pc,
# which for the ZIP is CPack's staging folder on the build machine. The ZIP
# is unpacked anywhere, so the prefix becomes the path from the file's own
# folder (pkg-config's ${pcfiledir}) up to the top of the package.
cmake_minimum_required(VERSION 3.21)

if(NOT EXISTS "${CPACK_CHANNELTYPE_ZIP_README}")
    message(FATAL_ERROR "no ZIP readme at ${CPACK_CHANNELTYPE_ZIP_README}")
endif()
file(COPY "${CPACK_CHANNELTYPE_ZIP_README}" DESTINATION "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

set(_ct_pc "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${CPACK_CHANNELTYPE_PKGCONFIG_FILE}")
if(NOT EXISTS "${_ct_pc}")
    message(FATAL_ERROR "not staged: ${CPACK_CHANNELTYPE_PKGCONFIG_FILE}")
endif()

# One "/.." for each folder between the top of the package and the file.
get_filename_component(_ct_pc_dir "${CPACK_CHANNELTYPE_PKGCONFIG_FILE}" DIRECTORY)
string(REGEX REPLACE "[^/]+" ".." _ct_up "${_ct_pc_dir}")

file(STRINGS "${_ct_pc}" _ct_lines)
set(_ct_text "")
set(_ct_rewritten OFF)
foreach(_ct_line IN LISTS _ct_lines)
    if(_ct_line MATCHES "^prefix=")
        set(_ct_line "prefix=\${pcfiledir}/${_ct_up}")
        set(_ct_rewritten ON)
    endif()
    string(APPEND _ct_text "${_ct_line}\n")
endforeach()
if(NOT _ct_rewritten)
    message(FATAL_ERROR "${CPACK_CHANNELTYPE_PKGCONFIG_FILE} has no prefix= line")
endif()
file(WRITE "${_ct_pc}" "${_ct_text}")
