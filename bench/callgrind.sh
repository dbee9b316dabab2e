#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instruction counts (callgrind, repeatable) of TinyXML's Parse alone and of
# LoadTypeList through the shipped host (its file helper reads the document
# with read(2), which callgrind does not count, as Parse gets its bytes in
# memory), on the same generated document, and their ratio; also the shape
# scan against Parse, and the load through the scripted in-memory test host
# for reference (that double copies the document into the loader's buffer
# with memcpy, counted, where read(2) copies it uncounted). Then the
# small-document floor, the 2 MB load shapes and the lookup loop, and whole
# chtypes commands against the load of the same document.
#
#   bench/callgrind.sh [build-dir] [--size small|medium|large] [--annotate] [--keep dir] [--hostile]
#                      [--only regular|floor|shapes|lookup|check|list]
#
# Sections:
#   regular  the generated classified and flat documents of --size
#   floor    LoadTypeList through the shipped file-reading helper
#            (CHANNELTYPE_DATA_FILE set) against TinyXML's own LoadFile of the
#            same file plus the document's destruction, counted in one process
#            with --toggle-collect on one function around each call; on the
#            shipped sample and on a near-empty document, at a short path and
#            at paths of 200 and 2,000 bytes
#   shapes   the seven 2 MB load shapes: LoadTypeList against Parse alone and
#            against Parse plus the document's release
#   lookup   GetMainTypeName over 256 main types, 100,000 hits and misses
#   check    the whole `chtypes check FILE` command (process start to exit,
#            its reports written to a file) against LoadTypeList of the same
#            file through the shipped file helper: the five load shapes at
#            10 MB; two one-line documents of 160,000 "&#200;" references (one
#            report each), one with them in a main type's name, one in the
#            root's one attribute, which the loader never reads; and
#            instructions per MB at 1 and 50 MB
#   list     the whole `chtypes --file FILE list` command (process start to
#            exit, the tree written to a file) against LoadTypeList of the
#            same file through the shipped file helper: the five load shapes
#            and the mixed-script shape (names mixing scripts, some holding
#            controls that the tree escapes) at 10 MB; with the command's
#            reading and check of the file (which also builds the main types
#            printed) and its making of the tree
# --annotate prints the function-level profile of the load (callgrind_annotate).
# --hostile also counts LoadTypeList on each hostile shape at 1 and 2 MB:
#   equal instructions per MB at both sizes show that the cost is linear.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/bench"
size=medium
annotate=0
hostile=0
keep=
only=
while (( $# )); do
    case $1 in
        -h | --help) bench_usage "$0"; exit 0 ;;
        --size) size=$2; shift 2 ;;
        --annotate) annotate=1; shift ;;
        --hostile) hostile=1; shift ;;
        --keep) keep=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        -*) echo "callgrind.sh: unknown option $1" >&2; exit 2 ;;
        *) build=$1; shift ;;
    esac
done
case $only in
    ''|regular|floor|shapes|lookup|check|list) ;;
    *) echo "callgrind.sh: unknown section $only" >&2; exit 2 ;;
esac
section() { [[ -z $only || $only == "$1" ]]; }

probe="$build/bin/channeltype_bench_probe"
probe_file="$build/bin/channeltype_bench_probe_file"
gen="$build/bin/channeltype_bench_gen"
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed (apt-get install -y valgrind)" >&2; exit 1; }
[[ -x $probe && -x $probe_file && -x $gen ]] || { echo "callgrind.sh: build the bench preset first (bench/run.sh)" >&2; exit 1; }
if [[ $("$probe" --instrumented) != 1 ]]; then
    echo "callgrind.sh: the probe was built without valgrind/callgrind.h" >&2
    exit 1
fi

bench_work_dir "$keep"

# The total of a callgrind output, or a message and a failure.
total() {
    local figure
    figure=$(awk '/^(summary|totals):/ { print $2; exit }' "$1")
    need_figure "$2" "$figure"
    echo "$figure"
}

# Instructions counted between the probe's two toggles.
count() {
    local mode=$1 doc=$2 out=$3
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$probe" "$mode" "$doc" >"$out.log" 2>&1 || fail "the probe failed: $mode $doc" "$out.log"
    total "$out" "$mode $doc"
}

# Inclusive instructions of one function in a callgrind output. awk reads
# to the end: leaving early can end callgrind_annotate with SIGPIPE, which
# pipefail turns into a failure of the script.
inclusive() {
    local out=$1 function=$2
    callgrind_annotate --inclusive=yes "$out" 2>/dev/null \
        | awk -v f="$function" '$0 ~ (":" f " ") && !found { gsub(",", "", $1); print $1; found = 1 }'
}

# Ends the script with a message on stderr (and the log named, if any).
fail() {
    echo "callgrind.sh: $1" >&2
    if [[ -n ${2:-} && -s $2 ]]; then
        tail -n 20 "$2" >&2
    fi
    exit 1
}

# A count that a step should have given: a number, or the script stops.
need_figure() {
    [[ $2 =~ ^[0-9]+$ ]] || fail "no instruction count for $1"
}

percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", 100 * a / b }'; }

# The chtypes of the same build, for the check and list sections.
chtypes="$build/bin/chtypes"
need_chtypes() {
    [[ -x $chtypes ]] || { echo "callgrind.sh: $chtypes is missing (the bench preset builds it)" >&2; exit 1; }
}

# LoadTypeList alone, through the shipped file helper.
load_count() {
    local doc=$1 out=$2
    valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
        "$probe_file" load "$doc" >"$out.log" 2>&1 || fail "the file probe failed: load $doc" "$out.log"
    total "$out" "load $doc"
}

echo "Instructions (callgrind Ir), valgrind $(valgrind --version | sed 's/valgrind-//')"

if section regular; then
    for shape in classified flat; do
        doc="$work/$size-$shape.xml"
        stats=$("$gen" "$size" "$shape" "$doc")
        parse=$(count parse "$doc" "$work/parse-$shape.out")
        release=$(count parse-destroy "$doc" "$work/parse-destroy-$shape.out")
        scan=$(count scan "$doc" "$work/scan-$shape.out")
        load=$(load_count "$doc" "$work/load-$shape.out")
        scripted=$(count load "$doc" "$work/load-scripted-$shape.out")
        echo
        echo "$size $shape: $stats"
        printf '  %-34s %14s\n' "Parse alone" "$parse"
        printf '  %-34s %14s\n' "Parse, then release the document" "$release"
        printf '  %-34s %14s  %6s %% of Parse      (target <= 5 %%)\n' "shape scan" "$scan" "$(percent "$scan" "$parse")"
        printf '  %-34s %14s  %6s x Parse        (target <= 1.25 x)\n' "LoadTypeList" "$load" "$(ratio "$load" "$parse")"
        printf '  %-34s %14s  %6s x Parse+release\n' "" "" "$(ratio "$load" "$release")"
        printf '  %-34s %14s  %6s x Parse\n' "LoadTypeList, in-memory test host" "$scripted" "$(ratio "$scripted" "$parse")"
        if (( annotate )); then
            echo
            echo "  LoadTypeList, by function (inclusive):"
            callgrind_annotate --inclusive=yes "$work/load-$shape.out" 2>/dev/null | sed -n '/^Ir/,$p' | head -40 || true
            echo
            echo "  LoadTypeList, by function (self):"
            callgrind_annotate "$work/load-$shape.out" 2>/dev/null | sed -n '/^Ir/,$p' | head -30 || true
        fi
    done
fi

if section floor; then
    echo
    echo "Small documents through the shipped file helper, against TinyXML's LoadFile and the document's release"
    echo "(one process; each call once untimed first, then counted with --toggle-collect)"
    near_empty='<?xml version="1.0"?><ChannelTyps/>'
    printf '%s' "$near_empty" >"$work/near-empty.xml"
    printf '  %-24s %6s %12s %12s %8s %10s\n' document path LoadTypeList floor ratio "over floor"
    floor_row() {
        local name=$1 doc=$2 out load floor
        out="$work/floor-${#doc}-$(basename "$doc").out"
        valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$out" \
            --toggle-collect=ProbeFloorLoadTypeList --toggle-collect=ProbeFloorLoadFile \
            "$probe_file" floor "$doc" >"$out.log" 2>&1 \
            || fail "the floor probe failed on $doc (callgrind's log: $out.log)" "$out.log"
        load=$(inclusive "$out" ProbeFloorLoadTypeList)
        floor=$(inclusive "$out" ProbeFloorLoadFile)
        need_figure "LoadTypeList of $name" "$load"
        need_figure "LoadFile of $name" "$floor"
        printf '  %-24s %6s %12s %12s %8s %10s\n' "$name" "${#doc}" "$load" "$floor" "$(ratio "$load" "$floor")" \
            $((load - floor))
        if (( annotate )); then
            callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '/^Ir/,$p' | head -30 || true
        fi
    }
    floor_row channeltype.xml "$root/data/channeltype.xml"
    floor_row near-empty.xml "$work/near-empty.xml"
    # The near-empty document again at a path of exactly 200 and 2,000
    # bytes: folders of up to 200 bytes' names below the work folder.
    for length in 200 2000; do
        dir="$work/path-$length"
        file=near-empty.xml
        left=$((length - ${#dir} - 1 - ${#file}))
        (( left >= 2 )) || fail "the work folder $work is too long for a $length-byte path"
        # Each folder costs its name and a slash; the last takes what is
        # left, and the one before it leaves at least two bytes for it.
        while (( left > 0 )); do
            if (( left <= 201 )); then
                part=$((left - 1))
            elif (( left == 202 )); then
                part=199
            else
                part=200
            fi
            dir="$dir/$(printf '%*s' "$part" '' | tr ' ' p)"
            left=$((left - part - 1))
        done
        doc="$dir/$file"
        [[ ${#doc} == "$length" ]] || fail "made a path of ${#doc} bytes, not $length"
        mkdir -p "$dir" || fail "cannot make $dir"
        printf '%s' "$near_empty" >"$doc"
        floor_row "near-empty.xml" "$doc"
    done
    echo "  targets: the sample within 1.10 x; the near-empty document no more than 10,000 over the floor,"
    echo "  at a 2,000-byte path no more than 20,000"
fi

if section shapes; then
    echo
    echo "2 MB load shapes (shipped host): LoadTypeList against Parse (target <= 1.25 x)"
    echo "and against Parse plus the document's release (target <= 1.15 x); last, the load"
    echo "through the in-memory test host against Parse"
    printf '  %-15s %10s %12s %12s %12s %12s %8s %8s %12s %8s\n' shape bytes Parse "Parse+rel" scan LoadTypeList \
        "/Parse" "/P+rel" "in-memory" "/Parse"
    for shape in flat_ascii classified_cjk few_main_types long_names heavy flat_short noisy; do
        doc="$work/shape-$shape.xml"
        bytes=$("$gen" shape "$shape" "$doc" | sed 's/bytes=\([0-9]*\).*/\1/')
        parse=$(count parse "$doc" "$work/shape-parse-$shape.out")
        release=$(count parse-destroy "$doc" "$work/shape-parse-destroy-$shape.out")
        scan=$(count scan "$doc" "$work/shape-scan-$shape.out")
        load=$(load_count "$doc" "$work/shape-load-$shape.out")
        scripted=$(count load "$doc" "$work/shape-load-scripted-$shape.out")
        printf '  %-15s %10s %12s %12s %12s %12s %8s %8s %12s %8s\n' "$shape" "$bytes" "$parse" "$release" "$scan" \
            "$load" "$(ratio "$load" "$parse")" "$(ratio "$load" "$release")" "$scripted" "$(ratio "$scripted" "$parse")"
        if (( annotate )); then
            callgrind_annotate --inclusive=yes "$work/shape-load-$shape.out" 2>/dev/null | sed -n '/^Ir/,$p' | head -30 || true
        fi
    done
fi

if section lookup; then
    echo
    doc="$work/lookup-256.xml"
    "$gen" lookup 256 "$doc" >/dev/null
    lookup=$(count lookup "$doc" "$work/lookup.out")
    echo "GetMainTypeName over 256 main types, 100,000 hits and 100,000 misses: $lookup"
fi

if section check; then
    need_chtypes
    # Every instruction of the command, from process start to exit.
    check_count() {
        local doc=$1 out=$2
        valgrind --tool=callgrind --callgrind-out-file="$out" "$chtypes" check "$doc" >"$out.reports" 2>"$out.log" \
            || [[ $? == 1 ]] || { cat "$out.log" >&2; return 1; }
        total "$out" "chtypes check $doc"
    }
    echo
    echo "chtypes check FILE (whole command, reports to a file) against LoadTypeList (file helper)"
    printf '  %-22s %10s %8s %14s %14s %8s\n' document bytes reports check LoadTypeList ratio
    # TARGET empty: a figure without a target of its own.
    check_row() {
        local name=$1 doc=$2 target=$3
        local bytes check load reports tag
        tag=$(basename "$doc" .xml)
        bytes=$(stat -c %s "$doc")
        check=$(check_count "$doc" "$work/$tag.out")
        load=$(load_count "$doc" "$work/load-$tag.out")
        reports=$(grep -c ': warning: \|: error: ' "$work/$tag.out.reports" || true)
        printf '  %-22s %10s %8s %14s %14s %8s' "$name" "$bytes" "$reports" "$check" "$load" "$(ratio "$check" "$load")"
        if [[ -n $target ]]; then
            printf '  (target <= %s x)' "$target"
        fi
        echo
    }
    for shape in flat_ascii classified_cjk few_main_types long_names heavy; do
        doc="$work/check-$shape-10.xml"
        "$gen" shape "$shape" "$doc" 10 >/dev/null
        check_row "$shape 10 MB" "$doc" 1.3
    done
    doc="$work/check-references.xml"
    "$gen" references 160000 "$doc" >/dev/null
    check_row "160,000 references" "$doc" 3
    doc="$work/check-root-references.xml"
    "$gen" references 160000 "$doc" root >/dev/null
    check_row "160,000 in root attr" "$doc" 3
    echo
    echo "  chtypes check, instructions per MB at 1 MB and 50 MB (target: within 10 %)"
    printf '  %-15s %14s %14s %8s\n' shape "Ir/MB at 1 MB" "Ir/MB at 50 MB" "50/1"
    for shape in flat_ascii few_main_types; do
        per=()
        for mb in 1 50; do
            doc="$work/check-$shape-$mb.xml"
            "$gen" shape "$shape" "$doc" "$mb" >/dev/null
            ir=$(check_count "$doc" "$work/check-$shape-$mb.out")
            per+=("$(awk -v i="$ir" -v b="$(stat -c %s "$doc")" 'BEGIN { printf "%.0f", i / (b / 1048576) }')")
            rm -f "$doc"
        done
        printf '  %-15s %14s %14s %8s\n' "$shape" "${per[0]}" "${per[1]}" "$(ratio "${per[1]}" "${per[0]}")"
    done
fi

if section list; then
    need_chtypes
    # Inclusive instructions of the first function whose name starts with
    # $2 (a C++ name up to its opening bracket, or its ABI tag).
    inclusive_prefix() {
        callgrind_annotate --inclusive=yes "$1" 2>/dev/null \
            | awk -v f="$2" 'index($0, ":" f) && !found { gsub(",", "", $1); print $1; found = 1 }' || true
    }
    echo
    echo "chtypes --file FILE list (whole command, the tree to a file) against LoadTypeList (file helper)"
    echo "(read+check: the command's reading and check of the file, which builds the main types; tree: the text)"
    printf '  %-22s %10s %10s %14s %14s %8s %14s %14s\n' document bytes "tree bytes" list LoadTypeList ratio \
        read+check tree
    for shape in flat_ascii classified_cjk few_main_types long_names heavy mixed_scripts; do
        doc="$work/list-$shape-10.xml"
        out="$work/list-$shape-10.out"
        "$gen" shape "$shape" "$doc" 10 >/dev/null
        # Not --strict: the heavy shape's "not read as written" line goes to
        # stderr and the status stays 0.
        valgrind --tool=callgrind --callgrind-out-file="$out" "$chtypes" --file "$doc" list >"$out.tree" 2>"$out.log" \
            || { cat "$out.log" >&2; exit 1; }
        list=$(total "$out" "chtypes list $doc")
        load=$(load_count "$doc" "$work/load-list-$shape-10.out")
        printf '  %-22s %10s %10s %14s %14s %8s %14s %14s\n' "$shape 10 MB" "$(stat -c %s "$doc")" \
            "$(stat -c %s "$out.tree")" "$list" "$load" "$(ratio "$list" "$load")" \
            "$(inclusive_prefix "$out" "chtypes::ReadAndCheck(")" "$(inclusive_prefix "$out" "chtypes::WriteCatalogueTree(")"
        if (( annotate )); then
            callgrind_annotate --inclusive=yes "$out" 2>/dev/null | sed -n '/^Ir/,$p' | head -30 || true
        fi
    done
fi

if (( hostile )); then
    echo
    echo "LoadTypeList on hostile shapes, instructions per MB (1 MB and 2 MB documents)"
    printf '  %-14s %16s %16s %8s\n' shape "Ir/MB at 1 MB" "Ir/MB at 2 MB" "2MB/1MB"
    for shape in deep attributes long_names long_comments entities; do
        per=()
        for mb in 1 2; do
            doc="$work/hostile-$shape-$mb.xml"
            bytes=$("$gen" hostile "$shape" "$mb" "$doc" | sed 's/bytes=\([0-9]*\).*/\1/')
            ir=$(count load "$doc" "$work/hostile-$shape-$mb.out")
            per+=("$(awk -v i="$ir" -v b="$bytes" 'BEGIN { printf "%.0f", i / (b / 1048576) }')")
        done
        printf '  %-14s %16s %16s %8s\n' "$shape" "${per[0]}" "${per[1]}" "$(ratio "${per[1]}" "${per[0]}")"
    done
fi
