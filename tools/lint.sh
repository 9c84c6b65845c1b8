#!/usr/bin/env bash
# The style checks CI runs: every C++ file as .clang-format has it, and
# clang-tidy (.clang-tidy) on the C++ sources a change touched.
#
# Usage: tools/lint.sh format
#        tools/lint.sh tidy BUILD_DIR [--base REV | --all] [--most N]
#
# `format` checks every tracked C++ file and names each one that differs
# (`clang-format -i FILE` mends it). `tidy` reads BUILD_DIR's
# compile_commands.json. A change is what differs from REV; without --base
# it is what the commits of the three hours up to HEAD changed: a working
# session lasts at most that long, so this covers the session being landed
# without having to know where it began. Files whose change
# is only whitespace (a reformat) are left out; a changed header brings in
# the source of the same name. --all checks every source, which takes
# several minutes. --most N checks at most N sources, the engine's and the
# game's first and tests last, and names the ones it left for `./throng lint`:
# CI's time is bounded, and a session that touched everything would
# otherwise spend most of it here.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The formatting of one version is what is checked: another version of
# clang-format breaks some lines differently.
pick() {
    local tool=$1
    if command -v "$tool-14" >/dev/null; then
        echo "$tool-14"
    elif command -v "$tool" >/dev/null; then
        echo "$tool"
    else
        echo "lint: $tool is not installed (tools/setup.sh lint installs it)" >&2
        return 1
    fi
}

cxx_files() { git ls-files -- '*.cpp' '*.h'; }

check_format() {
    local fmt files=() bad=() out
    fmt=$(pick clang-format)
    # A tracked file deleted in the working tree has nothing to format.
    while IFS= read -r f; do
        [[ -f $f ]] && files+=("$f")
    done < <(cxx_files)
    # One clang-format for every file: starting one a file cost more than
    # the checking. Each file that differs has at least one line reported.
    if ! out=$("$fmt" --dry-run -Werror "${files[@]}" 2>&1); then
        mapfile -t bad < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' <<<"$out" | sort -u)
        if ((${#bad[@]} == 0)); then
            echo "$out" >&2
            echo "lint: $fmt failed" >&2
            return 1
        fi
    fi
    if ((${#bad[@]} > 0)); then
        echo "lint: ${#bad[@]} file(s) differ from .clang-format ($fmt -i FILE mends each):" >&2
        printf '  %s\n' "${bad[@]}" >&2
        return 1
    fi
    echo "lint: every C++ file ($(cxx_files | wc -l)) matches .clang-format"
}

# True when FILE differs from its text at REV in more than whitespace.
changed_beyond_whitespace() {
    local rev=$1 file=$2
    git cat-file -e "$rev:$file" 2>/dev/null || return 0
    ! cmp -s <(git show "$rev:$file" | tr -d ' \t\n\r') <(tr -d ' \t\n\r' <"$file")
}

# The sources compile_commands.json knows, so that a new file outside any
# target is not handed to clang-tidy without flags.
known_sources() {
    local db=$1
    python3 -c 'import json, os, sys
root = os.getcwd()
for e in json.load(open(sys.argv[1])):
    f = os.path.normpath(os.path.join(e["directory"], e["file"]))
    if f.startswith(root + os.sep):
        print(os.path.relpath(f, root))' "$db" | sort -u
}

check_tidy() {
    local build=${1:?tools/lint.sh tidy BUILD_DIR [--base REV | --all] [--most N]}
    shift
    local db=$build/compile_commands.json
    [[ -f $db ]] || { echo "lint: $db is missing (configure $build first)" >&2; return 1; }
    local mode=recent rev= most=
    while (($# > 0)); do
        case $1 in
            --all) mode=all ;;
            --base) rev=${2:?--base needs a revision}; mode=base; shift ;;
            --most) most=${2:?--most needs a number}; shift ;;
            *) echo "lint: unknown option '$1'" >&2; return 2 ;;
        esac
        shift
    done
    if [[ $mode == recent ]]; then
        # The last commit more than three hours older than HEAD; the first commit when there is none.
        local since
        since=$(($(git log -1 --format=%ct HEAD) - 3 * 3600))
        rev=$(git rev-list -1 --before="$since" HEAD)
        [[ -n $rev ]] || rev=$(git rev-list --max-parents=0 HEAD | tail -1)
    fi

    local tidy known picked=()
    tidy=$(pick clang-tidy)
    known=$(known_sources "$db")
    if [[ $mode == all ]]; then
        mapfile -t picked <<<"$known"
    else
        local f src
        declare -A seen=()
        while IFS= read -r f; do
            [[ -f $f ]] || continue
            changed_beyond_whitespace "$rev" "$f" || continue
            src=$f
            [[ $f == *.h ]] && src=${f%.h}.cpp
            if grep -qxF "$src" <<<"$known" && [[ -z ${seen[$src]+set} ]]; then
                seen[$src]=1
                picked+=("$src")
            fi
        done < <(git diff --name-only "$rev" -- '*.cpp' '*.h')
    fi
    if [[ -n $most ]] && ((${#picked[@]} > most)); then
        # The engine and the game, then benchmarks and fuzz targets, then tests.
        mapfile -t picked < <(
            printf '%s\n' "${picked[@]}" | grep '^src/'
            printf '%s\n' "${picked[@]}" | grep -v '^src/\|^tests/'
            printf '%s\n' "${picked[@]}" | grep '^tests/'
        )
        echo "lint: ${#picked[@]} sources changed; CI checks $most, and these $((${#picked[@]} - most)) are left to ./throng lint:" >&2
        printf '  %s\n' "${picked[@]:most}" >&2
        picked=("${picked[@]:0:most}")
    fi
    if ((${#picked[@]} == 0)); then
        echo "lint: no C++ source changed since $(git rev-parse --short "$rev"), so clang-tidy had nothing to check"
        return 0
    fi
    echo "lint: clang-tidy on ${#picked[@]} source(s)${rev:+ changed since $(git rev-parse --short "$rev")}" >&2
    local out
    out=$(mktemp -d -t throng-tidy.XXXXXX)
    # One report per file, shown together at the end so parallel runs do not interleave.
    printf '%s\n' "${picked[@]}" | xargs -P "$(nproc)" -I{} sh -c \
        '"$1" -p "$2" --quiet "$3" >"$4/$(echo "$3" | tr / _).txt" 2>&1 || true' \
        _ "$tidy" "$build" {} "$out"
    local findings
    findings=$(cat "$out"/*.txt | grep -E '^[^ ].*: (warning|error): ' | sort -u || true)
    if [[ -n $findings ]]; then
        cat "$out"/*.txt | grep -v " warnings\? generated\.$" >&2 || true
        rm -rf "$out"
        echo "lint: clang-tidy found $(wc -l <<<"$findings") problem(s):" >&2
        echo "$findings" >&2
        return 1
    fi
    rm -rf "$out"
    echo "lint: clang-tidy found nothing in ${#picked[@]} source(s)"
}

case ${1:-} in
    format) check_format ;;
    tidy) shift; check_tidy "$@" ;;
    *)
        echo "usage: tools/lint.sh format | tidy BUILD_DIR [--base REV | --all] [--most N]" >&2
        exit 2
        ;;
esac
