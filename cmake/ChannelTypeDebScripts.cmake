# SPDX-License-Identifier: MIT
# CPack post-build step for the Debian packages (CPACK_POST_BUILD_SCRIPTS).
#
# CPack gives a package with shared libraries in /usr/lib postinst and
# postrm scripts that run ldconfig; Debian policy has the package activate
# the ldconfig trigger instead (its triggers control file, which CPack adds),
# and no maintainer scripts at all. This rebuilds that package with
# dpkg-deb, less those two scripts; everything else stays as CPack made it.
cmake_minimum_required(VERSION 3.21)

foreach(_ct_deb IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(_ct_name "${_ct_deb}" NAME)
    if(NOT _ct_name MATCHES "^${CPACK_CHANNELTYPE_TRIGGER_PACKAGE}_.*\\.deb$")
        continue()
    endif()
    set(_ct_tree "${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger/${_ct_name}")
    file(REMOVE_RECURSE "${_ct_tree}")
    file(MAKE_DIRECTORY "${CPACK_TOPLEVEL_DIRECTORY}/ldconfig-trigger")
    execute_process(COMMAND dpkg-deb --raw-extract "${_ct_deb}" "${_ct_tree}" RESULT_VARIABLE _ct_rc)
    if(NOT _ct_rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb --raw-extract ${_ct_name} failed (${_ct_rc})")
    endif()
    if(NOT EXISTS "${_ct_tree}/DEBIAN/triggers")
        message(FATAL_ERROR "${_ct_name} has no triggers control file")
    endif()
    foreach(_ct_script postinst postrm)
        set(_ct_file "${_ct_tree}/DEBIAN/${_ct_script}")
        if(EXISTS "${_ct_file}")
            file(READ "${_ct_file}" _ct_text)
            # Only the scripts CPack writes, which do nothing but run ldconfig.
            string(REGEX REPLACE "#[^\n]*|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|ldconfig|fi|[ \t\n]" "" _ct_rest "${_ct_text}")
            if(NOT _ct_rest STREQUAL "")
                message(FATAL_ERROR "${_ct_name}: ${_ct_script} does more than run ldconfig:\n${_ct_text}")
            endif()
            file(REMOVE "${_ct_file}")
        endif()
    endforeach()
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${_ct_tree}" "${_ct_deb}"
        OUTPUT_QUIET RESULT_VARIABLE _ct_rc)
    if(NOT _ct_rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb --build ${_ct_name} failed (${_ct_rc})")
    endif()
    file(REMOVE_RECURSE "${_ct_tree}")
    message(STATUS "${_ct_name}: ldconfig trigger, no maintainer scripts")
endforeach()
