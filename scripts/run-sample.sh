#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up this machine (Debian), builds the release preset and runs chtypes
# on the shipped sample document. Works from any directory.
#
#   run-sample.sh
#
# Without the chtypes target the build's small client program stands in: it
# loads the sample through the host's default data-file rule and prints the
# library version, the number of main types and the first one's name.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
parse_args no_args "$@"
cd "$root"

sample="$root/data/channeltype.xml"
bin="$root/build/release/bin"

scripts/install-deps.sh base
cmake --preset release

targets=$(cmake --build --preset release --target help)
if grep -qx 'chtypes: phony' <<<"$targets"; then
    tool=chtypes
    run=(env -u CHANNELTYPE_DATA_FILE "$bin/chtypes" --file "$sample")
else
    tool=channeltype_client
    run=(env -u CHANNELTYPE_DATA_FILE "$bin/channeltype_client" "$root/build/release")
fi

cmake --build --preset release --target "$tool"
echo "+ ${run[*]#"$root/"}"
"${run[@]}"
