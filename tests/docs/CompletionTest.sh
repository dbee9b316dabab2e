#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sources the bash completion of chtypes and completes command lines in a
# folder of known files, as bash would on TAB.
#
#   CompletionTest.sh COMPLETION_SCRIPT
set -uo pipefail
export LC_ALL=C

script=${1:?completion script}
# shellcheck source=/dev/null
source "$script" || { echo "FAIL: sourcing $script"; exit 1; }

spec=$(complete -p chtypes 2>/dev/null) || { echo "FAIL: the script registers no completion for chtypes"; exit 1; }
function=$(sed -n 's/.*-F \([^ ]*\).*/\1/p' <<<"$spec")
[ -n "$function" ] || { echo "FAIL: no completion function in: $spec"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch alpha.xml beta.xml notes.txt "my doc.xml"
mkdir folder

failures=0
# check WANT WORD...: completes the last WORD of "chtypes WORD..." and
# compares the candidates, sorted and joined by "|", with WANT.
check() {
    local want=$1
    shift
    COMP_WORDS=(chtypes "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" chtypes "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|')
    if [ "$got" != "$want" ]; then
        echo "FAIL: chtypes $*<TAB>: want '$want', got '$got'"
        failures=$((failures + 1))
    fi
}

all="--color|--file|--help|--json|--strict|--version|check|default|diff|export|import|list|name|sub"
check "$all" ""
check "check" c
check "--json" --j
check "$all" --file beta.xml ""
check "--file|--help|--json" list --
check "--help" sub 3 --h
check "--strict" check --s
check "--format|--help|--quiet|--strict" check alpha.xml --
# Values of the options that take one.
check "always|auto|never" --color ""
check "sarif" check --format s
check "$all" --color never ""
check "json|xml" export --format ""
check "json|text" diff --format ""
check "--format|--help|--lookups" diff a.xml b.xml --
check "alpha.xml" export -o a
check "--help|--output|-o" import alpha.xml -
# File names for FILE and PATH arguments, folders and spaces included.
check "alpha.xml" check a
check "alpha.xml|beta.xml|folder|my doc.xml|notes.txt" check alpha.xml ""
check "my doc.xml" check my
check "beta.xml" --file b
check "folder" list --file f
# Ids have nothing to complete but options; unknown commands nothing at all.
check "" name 3
check "" bogus ""

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all completions as expected"
