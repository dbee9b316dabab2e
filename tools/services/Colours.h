// SPDX-License-Identifier: MIT
// The colour codes that a service writes around the parts it colours.
// Plain data: whether to colour is the front-end's decision.
#ifndef CHTYPES_SERVICES_COLOURS_H
#define CHTYPES_SERVICES_COLOURS_H

namespace chtypes {

// ANSI colour codes; all empty when colour is off.
struct Colours {
    explicit Colours(bool on)
        : bold(on ? "\033[1m" : ""),
          dim(on ? "\033[2m" : ""),
          group(on ? "\033[36m" : ""),
          warning(on ? "\033[33m" : ""),
          error(on ? "\033[31m" : ""),
          reset(on ? "\033[0m" : "")
    {
    }
    const char* bold;
    const char* dim;
    const char* group;
    const char* warning;
    const char* error;
    const char* reset;
};

} // namespace chtypes

#endif
