# SPDX-License-Identifier: MIT
# Install rules and the CMake config-file package.
#
# A client project needs only
#     find_package(ChannelType CONFIG REQUIRED)
#     target_link_libraries(app PRIVATE ChannelType::channeltype)
# the host module and the include directories come with the target.
include(CMakePackageConfigHelpers)

set(CHANNELTYPE_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ChannelType"
    CACHE STRING "Where the CMake package files are installed, relative to the prefix")

# Names as clients see them: ChannelType::channeltype, ChannelType::host.
set_target_properties(channeltype PROPERTIES EXPORT_NAME channeltype)
set_target_properties(channeltype_host PROPERTIES EXPORT_NAME host)
set_target_properties(channeltype_host_headers PROPERTIES EXPORT_NAME host_headers)

# Shared libraries with their SONAME links on ELF platforms; on Windows the
# DLLs go to bin/ (beside the executables that load them) and the import
# libraries to lib/.
install(TARGETS channeltype channeltype_host channeltype_host_headers
    EXPORT ChannelTypeTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The public header includes "host/MSStringEx.h". The host's headers go into
# a folder that names this project, never a bare <prefix>/include/host/ that
# another package may own; the host target puts <prefix>/include/channeltype
# on its clients' include path.
install(FILES "${PROJECT_SOURCE_DIR}/include/channel/ChannelTypeConfigInfo.h"
    "${PROJECT_SOURCE_DIR}/include/channel/channeltype_c.h"
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/channel COMPONENT development)
install(FILES
    "${PROJECT_SOURCE_DIR}/include/host/HostExport.h"
    "${PROJECT_SOURCE_DIR}/include/host/MSStringEx.h"
    "${PROJECT_SOURCE_DIR}/include/host/TvrDataFileHelper.h"
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/channeltype/host COMPONENT development)
# The C interface's module-definition file, from which any Windows toolchain
# makes an import library for channeltype.dll.
if(WIN32)
    install(FILES "${PROJECT_SOURCE_DIR}/src/channeltype_c.def" DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
endif()

# chtypes installs itself to bin/ (tools/CMakeLists.txt); the RUNPATHs of
# the installed binaries are set in ChannelTypeRPath.cmake.

install(EXPORT ChannelTypeTargets
    NAMESPACE ChannelType::
    FILE ChannelTypeTargets.cmake
    DESTINATION ${CHANNELTYPE_INSTALL_CMAKEDIR}
    COMPONENT development)

configure_package_config_file(
    "${CMAKE_CURRENT_LIST_DIR}/ChannelTypeConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/ChannelTypeConfig.cmake"
    INSTALL_DESTINATION ${CHANNELTYPE_INSTALL_CMAKEDIR})
write_basic_package_version_file(
    "${PROJECT_BINARY_DIR}/ChannelTypeConfigVersion.cmake"
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
install(FILES
    "${PROJECT_BINARY_DIR}/ChannelTypeConfig.cmake"
    "${PROJECT_BINARY_DIR}/ChannelTypeConfigVersion.cmake"
    DESTINATION ${CHANNELTYPE_INSTALL_CMAKEDIR}
    COMPONENT development)

include(ChannelTypeRPath)
include(ChannelTypePkgConfig)
include(ChannelTypeCPack) # last: it reads the install components

