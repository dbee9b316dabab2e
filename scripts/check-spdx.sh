#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every tracked source file names its licence: an SPDX line
# "SPDX-License-Identifier: MIT" within its first three lines (after a
# shebang or a comment opener). Fails listing each file without one.
#
#   check-spdx.sh
#
# Exempt, as files that cannot hold a comment or whose bytes are test data:
# the patterns in the `exempt` list below.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
parse_args no_args "$@"
cd "$root"

exempt=(
    '*.json'                   # JSON: presets, golden outputs (no comments in JSON)
    '*.xml'                    # XML documents: the sample, test documents, fuzz seeds (their bytes are the test)
    'fuzz/*_seeds/*'           # fuzz seeds of any kind
    'fuzz/*.dict'              # libFuzzer dictionaries: fuzzing input
    'tests/tool/documents/*'   # documents and their exact expected outputs
    'tests/tool/golden/*'      # golden outputs
    'tests/symbols/*.symbols'  # expected symbol lists, compared line by line
    'LICENSE'                  # the licence itself
    '*.md'                     # prose
    '.gitignore'
    '.clang-format'            # tool settings, not source
    '.clang-tidy'
    'packaging/debian/changelog' # Debian changelog: no comment syntax
)

missing=()
checked=0
while IFS= read -r -d '' file; do
    skip=0
    for pattern in "${exempt[@]}"; do
        # shellcheck disable=SC2053
        if [[ $file == $pattern ]]; then
            skip=1
            break
        fi
    done
    [ "$skip" -eq 0 ] || continue
    checked=$((checked + 1))
    if ! head -n 3 "$file" | grep -qE '(^|[^[:alnum:]])SPDX-License-Identifier: MIT([^[:alnum:]-]|$)'; then
        missing+=("$file")
    fi
done < <(git ls-files -z)

if [ ${#missing[@]} -ne 0 ]; then
    for file in "${missing[@]}"; do
        echo "$file: no SPDX-License-Identifier line"
    done
    echo "$prog: ${#missing[@]} of $checked files lack the SPDX line"
    exit 1
fi
echo "$prog: all $checked source files carry the SPDX line"
