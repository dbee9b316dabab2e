# SPDX-License-Identifier: MIT
# Debian packages with CPack: `cmake --build --preset package --target package`
# (or cpack -G DEB in a build configured like the package preset) builds
#   libchanneltype1     the two shared libraries and their SONAME links
#   channeltype-data    the sample document (Architecture: all), which the
#                       library loads by default; libchanneltype1 depends on it
#   libchanneltype-dev  headers, .so links, CMake package, channeltype.pc, API reference
#   chtypes             the tool, its man page and bash completion
# from the install components runtime, data, development and chtypes. The
# sample lives in a package without the SONAME in its name, so that a later
# libchanneltype2 installs beside libchanneltype1 (no file in both). The
# packages want a build for the prefix /usr with CHANNELTYPE_DEB_LAYOUT,
# which puts each package's copyright and changelog files into
# share/doc/<package>/ as Debian policy asks.
#
# On Windows it builds one ZIP instead, channeltype-<version>-win64.zip
# (`cmake --build --preset windows-release`): everything the install puts
# into a prefix (the DLLs and chtypes.exe in bin/ with the sample, the import
# libraries, the C interface's .def and the CMake package in lib/, the
# headers, the licences) under one top folder of the same name, to be
# unpacked anywhere.
if(WIN32)
    set(CPACK_PACKAGE_NAME "channeltype")
    set(CPACK_PACKAGE_VENDOR "The channeltype authors")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_GENERATOR "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "channeltype-${PROJECT_VERSION}-win64")
    set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    set(CPACK_COMPONENTS_ALL runtime data development)
    if(TARGET chtypes)
        list(APPEND CPACK_COMPONENTS_ALL chtypes)
    endif()
    set(CPACK_STRIP_FILES ON)
    # README.txt at the top of the ZIP: what it holds and how to link it.
    set(CPACK_CHANNELTYPE_ZIP_README "${PROJECT_BINARY_DIR}/packaging/README.txt")
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in" "${CPACK_CHANNELTYPE_ZIP_README}" @ONLY NEWLINE_STYLE CRLF)
    # channeltype.pc names the prefix it was installed to, here CPack's
    # staging folder; the script makes it relative to the file's own folder.
    set(CPACK_CHANNELTYPE_PKGCONFIG_FILE "${CHANNELTYPE_INSTALL_PKGCONFIGDIR}/channeltype.pc")
    set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/ChannelTypeZipScripts.cmake")
    include(CPack)
    return()
endif()

set(CHANNELTYPE_PACKAGE_MAINTAINER "The channeltype authors <channeltype@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CHANNELTYPE_DEB_REVISION "1" CACHE STRING "Debian revision of the packages' version")
set(_ct_deb_version "${PROJECT_VERSION}-${CHANNELTYPE_DEB_REVISION}")

set(_ct_deb_runtime "${CHANNELTYPE_DEB_RUNTIME_PACKAGE}")
set(_ct_deb_dev "${CHANNELTYPE_DEB_DEVELOPMENT_PACKAGE}")
set(_ct_deb_tool "${CHANNELTYPE_DEB_TOOL_PACKAGE}")
set(_ct_deb_data "channeltype-data")
# The sample moved from the runtime package into the data package with
# 1.1.0: the data package takes the file over from older runtime packages.
set(_ct_deb_data_moved "1.1.0-1~")

if(CHANNELTYPE_DEB_LAYOUT)
    set(_ct_deb_files "${PROJECT_SOURCE_DIR}/packaging/debian")

    # The changelog's latest entry must name the version being packaged.
    file(STRINGS "${_ct_deb_files}/changelog" _ct_changelog_top LIMIT_COUNT 1)
    if(NOT _ct_changelog_top MATCHES "^channeltype \\(${_ct_deb_version}\\) ")
        message(FATAL_ERROR "packaging/debian/changelog: the latest entry is not version ${_ct_deb_version}:\n"
            "  ${_ct_changelog_top}")
    endif()

    # copyright in Debian's machine-readable format, with the text of LICENSE.
    file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _ct_licence_lines)
    set(_ct_copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "Upstream-Name: channeltype\n"
        "Upstream-Contact: ${CHANNELTYPE_PACKAGE_MAINTAINER}\n"
        "\n"
        "Files: *\n"
        "Copyright: 2026 The channeltype authors\n"
        "License: Expat\n")
    set(_ct_in_text OFF)
    foreach(_ct_line IN LISTS _ct_licence_lines)
        # The licence text begins at its first paragraph, after the title
        # and the copyright line.
        if(_ct_line MATCHES "^Permission is hereby granted")
            set(_ct_in_text ON)
        endif()
        if(_ct_in_text)
            if(_ct_line STREQUAL "")
                string(APPEND _ct_copyright " .\n")
            else()
                string(APPEND _ct_copyright " ${_ct_line}\n")
            endif()
        endif()
    endforeach()
    string(CONCAT _ct_copyright ${_ct_copyright})
    file(WRITE "${PROJECT_BINARY_DIR}/debian/copyright" "${_ct_copyright}")

    # changelog.Debian.gz, compressed without name or time stamp.
    set(_ct_changelog_gz "${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz")
    add_custom_command(
        OUTPUT "${_ct_changelog_gz}"
        COMMAND ${CMAKE_COMMAND} -E copy "${_ct_deb_files}/changelog" "${PROJECT_BINARY_DIR}/debian/changelog.Debian"
        COMMAND gzip -9nf "${PROJECT_BINARY_DIR}/debian/changelog.Debian"
        DEPENDS "${_ct_deb_files}/changelog"
        VERBATIM)
    add_custom_target(channeltype_deb_changelog ALL DEPENDS "${_ct_changelog_gz}")

    foreach(_ct_component runtime data development chtypes)
        if(_ct_component STREQUAL "runtime")
            set(_ct_package "${_ct_deb_runtime}")
        elseif(_ct_component STREQUAL "data")
            set(_ct_package "${_ct_deb_data}")
        elseif(_ct_component STREQUAL "development")
            set(_ct_package "${_ct_deb_dev}")
        else()
            if(NOT TARGET chtypes)
                continue()
            endif()
            set(_ct_package "${_ct_deb_tool}")
        endif()
        install(FILES "${PROJECT_BINARY_DIR}/debian/copyright" "${_ct_changelog_gz}"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${_ct_package}" COMPONENT ${_ct_component})
        if(EXISTS "${_ct_deb_files}/${_ct_package}.lintian-overrides")
            install(FILES "${_ct_deb_files}/${_ct_package}.lintian-overrides"
                DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides"
                RENAME "${_ct_package}" COMPONENT ${_ct_component})
        endif()
    endforeach()
endif()

set(CPACK_PACKAGE_NAME "channeltype")
set(CPACK_PACKAGE_VENDOR "The channeltype authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${CHANNELTYPE_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# Each package's synopsis is the first line of its own description below.
# CPackDeb puts a package summary other than its default in front of every
# package's description, which would give all packages one synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")
# DESTDIR staging keeps CMAKE_INSTALL_PREFIX at the configured /usr, which
# the install-time steps (channeltype.pc) write into the files.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime data development)
if(TARGET chtypes)
    list(APPEND CPACK_COMPONENTS_ALL chtypes)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${CHANNELTYPE_DEB_REVISION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHANNELTYPE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE "channeltype")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Depends from the binaries (dpkg-shlibdeps); our own libraries, which have
# no shlibs information yet when chtypes is examined, are stated below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "${_ct_deb_runtime}")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION "libs")
# The ldconfig trigger, as Debian policy asks of a package of shared
# libraries, in place of the maintainer scripts that CPack writes for one
# (removed after the build by ChannelTypeDebScripts.cmake).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/debian/triggers")
set(CPACK_CHANNELTYPE_TRIGGER_PACKAGE "${_ct_deb_runtime}")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/ChannelTypeDebScripts.cmake")
# The data package's version exactly: the library and the sample it loads
# by default come from one release.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${_ct_deb_data} (= ${_ct_deb_version})")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "read-only catalogue of channel types - shared libraries
The channeltype library gives a voice and instant-messaging client one
read-only catalogue of channel types, loaded from an XML channel type
document with TinyXML: main types with an 8-bit type id, a name and a
default item id, each holding its sub-types in one unnamed group or in
named groups.

This package holds the shared libraries libchanneltype and
libchanneltype_host (the host application's string class and data-file
helper).")

set(CPACK_DEBIAN_DATA_PACKAGE_NAME "${_ct_deb_data}")
set(CPACK_DEBIAN_DATA_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE "all")
# A file moving between packages: the data package replaces the runtime
# package's older versions, which shipped the sample, and breaks them so
# that they are upgraded with it.
set(CPACK_DEBIAN_DATA_PACKAGE_BREAKS "${_ct_deb_runtime} (<< ${_ct_deb_data_moved})")
set(CPACK_DEBIAN_DATA_PACKAGE_REPLACES "${_ct_deb_runtime} (<< ${_ct_deb_data_moved})")
set(CPACK_DEBIAN_DATA_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DATA_DESCRIPTION "read-only catalogue of channel types - sample document
The channeltype library gives a voice and instant-messaging client one
read-only catalogue of channel types, loaded from an XML channel type
document with TinyXML.

This package holds the sample channel type document,
/usr/share/channeltype/channeltype.xml, which the library loads when the
host names no other document.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "${_ct_deb_dev}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_ct_deb_runtime} (= ${_ct_deb_version}), libtinyxml-dev")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "read-only catalogue of channel types - development files
The channeltype library gives a voice and instant-messaging client one
read-only catalogue of channel types, loaded from an XML channel type
document with TinyXML.

This package holds the C++ headers (for C++11 or later), the linker
links, the CMake package ChannelType, the pkg-config file channeltype.pc
and the API reference in HTML.")

set(CPACK_DEBIAN_CHTYPES_PACKAGE_NAME "${_ct_deb_tool}")
set(CPACK_DEBIAN_CHTYPES_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_CHTYPES_PACKAGE_DEPENDS "${_ct_deb_runtime} (= ${_ct_deb_version})")
# Its completion script is loaded by bash-completion.
set(CPACK_DEBIAN_CHTYPES_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_CHTYPES_DESCRIPTION "print, query and check channel type documents
chtypes prints the channel type catalogue that the channeltype library
loads, as a tree or as JSON, looks names and default item ids up by id,
and checks channel type documents against the library's reading rules,
reporting what they skip or never read.")

include(CPack)
