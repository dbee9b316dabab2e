# SPDX-License-Identifier: MIT
# pkg-config file channeltype.pc, installed into <libdir>/pkgconfig/.
#
#     c++ -std=c++11 app.cpp $(pkg-config --cflags --libs channeltype)
#
# The file names the prefix that the install goes to, so it is finished at
# install time: `cmake --install --prefix DIR` writes DIR, a DESTDIR install
# (CPack's too) the configured prefix.
set(CHANNELTYPE_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig"
    CACHE STRING "Where channeltype.pc is installed, relative to the prefix")

# A shared TinyXML is needed for static linking only; a TinyXML linked
# statically into our libraries (CHANNELTYPE_TINYXML_ROOT) is no dependency.
if(CHANNELTYPE_TINYXML_ROOT)
    set(CHANNELTYPE_PC_REQUIRES_PRIVATE "")
else()
    set(CHANNELTYPE_PC_REQUIRES_PRIVATE "Requires.private: tinyxml")
endif()
# MinGW links the DLLs through their import libraries, named by file so that
# a program linked with -static (static C++ runtime, as the project's
# toolchain file links), under which -lNAME finds static archives only,
# finds them too.
if(MINGW)
    set(CHANNELTYPE_PC_LIBS "-l:libchanneltype.dll.a -l:libchanneltype_host.dll.a")
else()
    set(CHANNELTYPE_PC_LIBS "-lchanneltype -lchanneltype_host")
endif()
set(CHANNELTYPE_PC_PREFIX "@CHANNELTYPE_PC_PREFIX@") # kept for the install step
set(_ct_pc_template "${PROJECT_BINARY_DIR}/pkgconfig/channeltype.pc.in")
configure_file("${CMAKE_CURRENT_LIST_DIR}/channeltype.pc.in" "${_ct_pc_template}" @ONLY)

# Each install finishes its own copy, in a folder named after its prefix and
# DESTDIR, so that installs of one build tree into several prefixes at once
# (the install tests run in parallel) never share the file.
install(CODE "
    set(CHANNELTYPE_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    string(MD5 _ct_pc_dir \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
    set(_ct_pc_file \"${PROJECT_BINARY_DIR}/pkgconfig/\${_ct_pc_dir}/channeltype.pc\")
    configure_file(\"${_ct_pc_template}\" \"\${_ct_pc_file}\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CHANNELTYPE_INSTALL_PKGCONFIGDIR}\"
        TYPE FILE FILES \"\${_ct_pc_file}\")"
    COMPONENT development)
