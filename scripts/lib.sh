# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The preamble the scripts of this folder share. Sourced, never run:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#
# Sets prog (the script's name), root (the repository's top folder; the
# script changes into it itself where it wants to) and jobs (the CPU count),
# and defines:
#   die MESSAGE...             prints "prog: MESSAGE" on stderr, exits 1
#   usage                      prints the script's header comment
#   parse_args HANDLER ARGS... the argument loop (below)

# The scripts that source this file read these.
# shellcheck disable=SC2034
prog=${0##*/}
# shellcheck disable=SC2034
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck disable=SC2034
jobs=$(nproc 2>/dev/null || echo 2)
lib_script=${BASH_SOURCE[1]}

die() {
    echo "$prog: $*" >&2
    exit 1
}

# The comment block after the shebang, without its "# " and without a
# licence line: every script's --help.
usage() {
    awk 'NR == 1 { next }
         /^#/ { if ($0 ~ /^# SPDX-License-Identifier:/) next; sub(/^# ?/, ""); print; next }
         { exit }' "$lib_script"
}

# parse_args HANDLER ARGS...
# -h and --help print the usage and exit 0. Every other argument goes to
# HANDLER, called with all the arguments still to be read: it takes what it
# knows from the front and sets `used` to how many words that was (1 for a
# flag or a name, 2 for an option and its value), or returns 1 for an
# argument it does not know, which ends the script with exit 2.
parse_args() {
    local handler=$1
    shift
    while [ $# -gt 0 ]; do
        case $1 in
            -h | --help)
                usage
                exit 0
                ;;
        esac
        used=0
        if ! "$handler" "$@"; then
            echo "$prog: unknown argument: $1 (see --help)" >&2
            exit 2
        fi
        if [ "$used" -lt 1 ] || [ "$used" -gt $# ]; then
            echo "$prog: $1 needs a value (see --help)" >&2
            exit 2
        fi
        shift "$used"
    done
}

# A HANDLER for scripts that take no arguments besides --help.
no_args() {
    return 1
}
