#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis: clang-format over every C++ file, then, over src/,
# include/ and tools/, clang-tidy with the checked-in
# .clang-tidy (every source file of src/ and tools/ in the dev build's
# compile_commands.json, with the project's headers), then cppcheck. Fails
# on any diagnostic of any of them.
#
#   ci-analysis.sh [--build-dir DIR]     (default: build/dev, the dev preset)
#
# Only configures DIR (for compile_commands.json); nothing is built.
# cppcheck false positives go to scripts/cppcheck.supp, each with its reason,
# or to an inline "cppcheck-suppress" comment; clang-tidy ones to a
# NOLINT(check) comment that says why.
set -euo pipefail

. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$root"

build_dir=build/dev
option() {
    case $1 in
        --build-dir) build_dir=${2-}; used=2 ;;
        *) return 1 ;;
    esac
}
parse_args option "$@"

scripts/install-deps.sh base analysis
cmake --preset dev -B "$build_dir" >/dev/null

logs="$build_dir/analysis"
rm -rf "$logs"
mkdir -p "$logs"

# --- clang-format ----------------------------------------------------------

# Every C++ file of the repository as the checked-in .clang-format lays it out.
started=$SECONDS
format_rc=0
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror >"$logs/clang-format.log" 2>&1 || format_rc=$?
format_seconds=$((SECONDS - started))
format_diagnostics=$(grep -cE '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$logs/clang-format.log" || true)
if [ "$format_rc" -ne 0 ] || [ "$format_diagnostics" -ne 0 ]; then
    echo "--- clang-format (exit $format_rc); run: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
    grep -E '^[^ ]+:[0-9]+:[0-9]+: ' "$logs/clang-format.log" || true
fi

# --- clang-tidy ------------------------------------------------------------

python3 - "$build_dir/compile_commands.json" "$root" >"$logs/tidy-files.txt" <<'EOF'
import json, os, sys
commands, root = sys.argv[1], sys.argv[2]
files = set()
for entry in json.load(open(commands)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if rel.split(os.sep)[0] in ("src", "tools"):
        files.add(path)
print("\n".join(sorted(files)))
EOF
tidy_files=$(grep -c . "$logs/tidy-files.txt" || true)
if [ "$tidy_files" -eq 0 ]; then
    echo "$prog: no source files of src/ or tools/ in $build_dir/compile_commands.json" >&2
    exit 1
fi

started=$SECONDS
tidy_rc=0
# One file per clang-tidy process; headers of src/, include/ and tools/ are
# checked as they are included. The compile commands are GCC's: clang
# ignores GCC-only tuning flags (-falign-loops=...), which must not fail the
# run under -Werror.
xargs -P "$jobs" -n 1 clang-tidy -p "$build_dir" --quiet \
    --extra-arg=-Wno-ignored-optimization-argument \
    --header-filter="^$root/(src|include|tools)/" <"$logs/tidy-files.txt" \
    >"$logs/clang-tidy.log" 2>&1 || tidy_rc=$?
tidy_seconds=$((SECONDS - started))
tidy_diagnostics=$(grep -cE '^([^ ]+:[0-9]+:[0-9]+: )?(warning|error):' "$logs/clang-tidy.log" || true)
if [ "$tidy_rc" -ne 0 ] || [ "$tidy_diagnostics" -ne 0 ]; then
    echo "--- clang-tidy (exit $tidy_rc)"
    grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Use -system-headers' \
        "$logs/clang-tidy.log" || true
fi

# --- cppcheck --------------------------------------------------------------

started=$SECONDS
cppcheck_rc=0
cppcheck --enable=warning,performance,portability --error-exitcode=1 --inline-suppr \
    --std=c++17 --language=c++ -j "$jobs" --quiet \
    -I include -I src -I src/channel -I tools -I tools/chtypes -I tools/services \
    --suppress=missingIncludeSystem --suppressions-list=scripts/cppcheck.supp \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]' \
    src include tools >"$logs/cppcheck.log" 2>&1 || cppcheck_rc=$?
cppcheck_seconds=$((SECONDS - started))
cppcheck_diagnostics=$(grep -cE '^[^ ]+:[0-9]+:[0-9]+: ' "$logs/cppcheck.log" || true)
if [ "$cppcheck_rc" -ne 0 ] || [ "$cppcheck_diagnostics" -ne 0 ]; then
    echo "--- cppcheck (exit $cppcheck_rc)"
    cat "$logs/cppcheck.log"
fi

scripts/check-api-docs.sh --build-dir "$build_dir" # Doxygen over the public headers, warnings as errors
scripts/check-spdx.sh                               # every source file names its licence

echo "$prog: clang-format: $format_diagnostics diagnostics (${format_seconds} s);" \
     "clang-tidy: $tidy_files files, $tidy_diagnostics diagnostics (${tidy_seconds} s);" \
     "cppcheck: $cppcheck_diagnostics diagnostics (${cppcheck_seconds} s)"
[ "$format_rc" -eq 0 ] && [ "$format_diagnostics" -eq 0 ] && [ "$tidy_rc" -eq 0 ] && [ "$tidy_diagnostics" -eq 0 ] && [ "$cppcheck_rc" -eq 0 ] && [ "$cppcheck_diagnostics" -eq 0 ]
