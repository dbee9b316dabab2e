// SPDX-License-Identifier: MIT
/// @file
/// Export macro of the host module (string class and data-file helper).
#ifndef CHANNELTYPE_HOST_HOSTEXPORT_H
#define CHANNELTYPE_HOST_HOSTEXPORT_H

/// @def CHANNELTYPE_HOST_API
/// Marks the host module's exported members (dllimport for Windows clients).

#if defined(_WIN32)
#  if defined(CHANNELTYPE_HOST_BUILD)
#    define CHANNELTYPE_HOST_API __declspec(dllexport)
#  else
#    define CHANNELTYPE_HOST_API __declspec(dllimport)
#  endif
#else
#  define CHANNELTYPE_HOST_API __attribute__((visibility("default")))
#endif

#endif
