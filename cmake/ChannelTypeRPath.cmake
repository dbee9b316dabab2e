# SPDX-License-Identifier: MIT
# RUNPATH of the installed binaries.
#
# Installed into the system's own library folder (a prefix of /usr on
# Debian), the dynamic loader finds the libraries by itself: nothing gets a
# RUNPATH. Installed anywhere else, the prefix stays relocatable:
#   chtypes            $ORIGIN/<path from bindir to libdir>
#   libchanneltype     $ORIGIN, for libchanneltype_host beside it (a client's
#                      own RUNPATH does not reach a library's dependencies)
# libchanneltype_host needs no other library of ours. The build tree keeps
# CMake's build RPATHs, independent of these.
if(WIN32 OR APPLE)
    return()
endif()

set(_ct_system_libdir OFF)
foreach(_ct_dir IN LISTS CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    if(_ct_dir STREQUAL CMAKE_INSTALL_FULL_LIBDIR)
        set(_ct_system_libdir ON)
    endif()
endforeach()

if(_ct_system_libdir)
    set_target_properties(channeltype channeltype_host PROPERTIES INSTALL_RPATH "")
    if(TARGET chtypes)
        set_target_properties(chtypes PROPERTIES INSTALL_RPATH "")
    endif()
else()
    file(RELATIVE_PATH _ct_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
    set_target_properties(channeltype PROPERTIES INSTALL_RPATH "$ORIGIN")
    set_target_properties(channeltype_host PROPERTIES INSTALL_RPATH "")
    if(TARGET chtypes)
        set_target_properties(chtypes PROPERTIES INSTALL_RPATH "$ORIGIN/${_ct_bin_to_lib}")
    endif()
endif()
