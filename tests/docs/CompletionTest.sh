#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sources the bash completion of chtypes and completes command lines in a
# folder of known files, as bash would on TAB: once in a plain bash, once
# with the bash-completion package's helpers loaded first.
#
#   CompletionTest.sh COMPLETION_SCRIPT [--with-helpers]
set -uo pipefail
export LC_ALL=C

script=${1:?completion script}
if [ "${2-}" = --with-helpers ]; then
    helpers=/usr/share/bash-completion/bash_completion
    [ -r "$helpers" ] || { echo "FAIL: $helpers is missing (scripts/install-deps.sh base)"; exit 1; }
    # shellcheck source=/dev/null
    source "$helpers"
    declare -F _init_completion >/dev/null || { echo "FAIL: $helpers defines no _init_completion"; exit 1; }
fi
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
# compares the candidates, sorted and joined by "|", with WANT. The words
# are COMP_WORDS as bash makes them: with '=' in COMP_WORDBREAKS (bash's
# default), "--color=al" is the three words "--color" "=" "al".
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

commands="check|default|diff|explain|export|import|list|lsp|name|sub"
check "--color|--file|--help|--json|--strict|--version|$commands" ""
check "check" c
check "--json" --j
# An option already given is not offered again, in either of its forms.
check "--color|--help|--json|--strict|--version|$commands" --file beta.xml ""
check "--file|--help|--json|--strict|--version|$commands" --color=never ""
check "--file|--help|--json|--strict|--version|$commands" --color = never ""
check "--color|--file|--help|--json|--strict" list --
check "--color|--help|--json|--strict" list --file=beta.xml --
check "--help" sub 3 --h
check "--strict" check --s
check "" check --strict alpha.xml --s
check "--color|--format|--help|--quiet|--strict" check alpha.xml --
check "--color|--help|--quiet|--strict" check --format json alpha.xml --
check "--color|--help|--output|-h|-o" import alpha.xml -
check "--color|--help" import -o out.xml alpha.xml --
# Values of the options that take one: as the next word, after '=' split
# off by bash, and in one word when COMP_WORDBREAKS has no '='.
check "always|auto|never" --color ""
check "always|auto|never" --color =
check "always" --color = al
check "--color=always" --color=al
check "sarif" check --format s
check "json|sarif|text" check --format =
check "--format=sarif" check --format=s
check "json|xml" export --format ""
check "json|text" diff --format ""
check "--color|--format|--help|--lookups" diff a.xml b.xml --
check "alpha.xml" export -o a
check "--output=alpha.xml" export --output=a
check "alpha.xml" export --output = a
# File names for FILE and PATH arguments, folders and spaces included.
check "alpha.xml" check a
check "alpha.xml|beta.xml|folder|my doc.xml|notes.txt" check alpha.xml ""
check "my doc.xml" check my
check "beta.xml" --file b
check "folder" list --file f
# Ids and codes have nothing to complete but options; unknown commands
# nothing at all.
check "" name 3
check "--color|--file|--help|--json|--strict" list ""
check "" bogus ""
check "" bogus --

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all completions as expected"
