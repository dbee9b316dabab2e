# TinyXML: Debian's shared libtinyxml found with pkg-config, unless
# CHANNELTYPE_TINYXML_ROOT names a prefix that holds a TinyXML built from
# Debian's source package (the Windows and instrumented builds).
# Either way the result is the target ChannelType::tinyxml.
set(CHANNELTYPE_TINYXML_ROOT "" CACHE PATH "Prefix of a TinyXML built from source (include/ and lib/)")

if(CHANNELTYPE_TINYXML_ROOT)
    find_path(CHANNELTYPE_TINYXML_INCLUDE tinyxml.h
        PATHS "${CHANNELTYPE_TINYXML_ROOT}/include" NO_DEFAULT_PATH REQUIRED)
    find_library(CHANNELTYPE_TINYXML_LIBRARY NAMES tinyxml
        PATHS "${CHANNELTYPE_TINYXML_ROOT}/lib" NO_DEFAULT_PATH REQUIRED)
    add_library(channeltype_tinyxml STATIC IMPORTED GLOBAL)
    set_target_properties(channeltype_tinyxml PROPERTIES
        IMPORTED_LOCATION "${CHANNELTYPE_TINYXML_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${CHANNELTYPE_TINYXML_INCLUDE}"
        INTERFACE_COMPILE_DEFINITIONS "TIXML_USE_STL")
    add_library(ChannelType::tinyxml ALIAS channeltype_tinyxml)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET GLOBAL tinyxml)
    add_library(ChannelType::tinyxml ALIAS PkgConfig::TINYXML)
endif()
