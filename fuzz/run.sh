#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS each (default 60) on a working
# corpus under build/fuzz/corpus/ (seeded from the committed fuzz/corpus/, so
# what a run finds stays out of the checkout) and saves what breaks under
# build/fuzz/findings/. Prints, for each target, the executions, libFuzzer's
# coverage at the end (cov: edges, ft: features) and whether anything was
# found. Exits 1 when something was, or when there is no clang to build with.
#
# Usage: fuzz/run.sh [SECONDS]        (./throng fuzz [SECONDS] runs this)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "fuzz: SECONDS must be a whole number of seconds, at least 1 (got '$seconds')" >&2
    exit 2
fi
targets=(scene trace settings)
# The longest input libFuzzer makes for each: a shipped level is about 55 KB;
# traces and settings files are far smaller, and a small bound keeps their
# runs fast while still reaching past the nesting limit of the JSON reader.
declare -A max_len=([scene]=65536 [trace]=32768 [settings]=4096)
build=build/fuzz

# Installs clang and its runtimes when it can (as root); says what to install otherwise.
if ! bash tools/setup.sh fuzz >&2; then
    echo "fuzz: the fuzz targets need clang and its libFuzzer runtime, which are not all installed" >&2
    exit 1
fi
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed, and libFuzzer comes with clang; 'bash tools/setup.sh fuzz' installs it" >&2
    exit 1
fi
if ! clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
    echo "fuzz: clang has no libFuzzer runtime (libclang_rt.fuzzer); 'bash tools/setup.sh fuzz' installs it" >&2
    exit 1
fi

[[ -f $build/build.ninja ]] || cmake --preset fuzz >&2
cmake --build --preset fuzz >&2

mkdir -p "$build/findings"
# The targets' own folders go here: one that crashed leaves its folder
# behind, and this one is emptied after each target.
export TMPDIR=$PWD/$build/tmp
found=0
for t in "${targets[@]}"; do
    corpus=$build/corpus/$t
    log=$build/$t.log
    mkdir -p "$corpus"
    cp -n fuzz/corpus/"$t"/* "$corpus"/
    before=$(find "$build/findings" -name "$t-*" | sort)
    # A 10 s input counts as a hang (libFuzzer's own default waits 20 minutes).
    status=0
    mkdir -p "$TMPDIR"
    "$build/throng_fuzz_$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -dict=fuzz/json.dict -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$t-" "$corpus" >"$log" 2>&1 || status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    rm -rf "$TMPDIR"
    new=$(comm -13 <(echo "$before") <(find "$build/findings" -name "$t-*" | sort) | sed '/^$/d')
    if ((status != 0)) || [[ -n $new ]]; then
        found=1
        echo "$t: ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}: FOUND something (exit $status); see $log"
        [[ -z $new ]] || sed 's/^/  /' <<<"$new"
        grep -m2 -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error|fuzz: |terminate called|what\(\):' "$log" | sed 's/^/  /' || true
    else
        echo "$t: ${execs:-?} executions, cov ${cov:-?}, ft ${ft:-?}: nothing found in ${seconds} s"
    fi
done
exit "$found"
