// SPDX-License-Identifier: MIT
#include "EmptyCall.h"

namespace ChannelTypeBench {

void EmptyExportedCall() {}

} // namespace ChannelTypeBench
