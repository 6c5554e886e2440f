#!/usr/bin/env bash
# make test and make check. Each stage runs with its output in a log of its
# own and a line as it ends; then comes a summary (each stage's counts and
# time, every skipped test with its reason) and one closing line for the
# whole run.
#   run_test_stages.sh all|check
# make passes BUILD, ASAN_BUILD, FUZZ_BUILD, JOBS, FUZZ_SMOKE_SECONDS, MAKE;
# TEST_BUDGET_MINUTES is what a whole run may take on two cores, apt included.
set -uo pipefail
mode=${1:-all}
build=${BUILD:-build}
asan_build=${ASAN_BUILD:-build-asan}
fuzz_build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-2}
fuzz_seconds=${FUZZ_SMOKE_SECONDS:-25}
make=${MAKE:-make}
budget=$((${TEST_BUDGET_MINUTES:-30} * 60))
here=$(cd "$(dirname "$0")" && pwd)
cd "$(dirname "$here")" || exit 1

mkdir -p "$build/test-logs"
logs=$(cd "$build/test-logs" && pwd)
rm -f "$logs"/*

stages=() results=() passes=() fails=() skips=() times=()
notes=() # "stage: what" for each skipped and each failed test
started=$SECONDS

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# record NAME RESULT PASSED FAILED SKIPPED SECONDS
record()
{
    stages+=("$1") results+=("$2") passes+=("$3") fails+=("$4") skips+=("$5") times+=("$6")
}

begin() { printf '%-30s' "$1 ..."; }

# The end of a log, indented, for a stage that failed.
show_log()
{
    tail -n "${2:-30}" "$1" | sed 's/^/    /'
    echo "    (full log: $1)"
}

# step NAME LOG COMMAND...: a stage with no tests of its own, such as a
# build; when it fails, it counts as one failure.
step()
{
    local name=$1 log="$logs/$2.log" start=$SECONDS
    shift 2
    begin "$name"
    if "$@" >"$log" 2>&1; then
        echo " ok, $(clock $((SECONDS - start)))"
        record "$name" ok 0 0 0 $((SECONDS - start))
        return 0
    fi
    echo " FAILED, $(clock $((SECONDS - start)))"
    show_log "$log"
    record "$name" FAILED 0 1 0 $((SECONDS - start))
    notes+=("$name: FAILED (log: $log)")
    return 1
}

not_run()
{
    begin "$1"
    echo " not run: $2"
    record "$1" "not run" 0 1 0 0
    notes+=("$1: not run, $2")
}

# ctest_stage NAME BUILD_DIR LOG_NAME: every test of a build.
ctest_stage()
{
    local name=$1 dir=$2 log="$logs/$3.log" junit="$logs/$3.xml" failures="$logs/$3-failures.txt"
    local start=$SECONDS status counts line passed failed skipped
    begin "$name"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --output-junit "$junit") >"$log" 2>&1
    status=$?
    if [ ! -s "$junit" ] || ! counts=$(python3 "$here/ctest_results.py" "$junit" "$failures"); then
        echo " FAILED: no results"
        show_log "$log"
        record "$name" FAILED 0 1 0 $((SECONDS - start))
        notes+=("$name: no results (log: $log)")
        return
    fi
    passed=$(sed -n 's/^passed //p' <<<"$counts")
    failed=$(sed -n 's/^failed //p' <<<"$counts")
    skipped=$(sed -n 's/^skipped //p' <<<"$counts")
    ((status != 0 && failed == 0)) && failed=1
    while IFS= read -r line; do
        case $line in
        skip\ *) notes+=("$name: skipped ${line#skip }") ;;
        fail\ *) notes+=("$name: failed ${line#fail }") ;;
        esac
    done <<<"$counts"
    if ((failed == 0)); then
        local also=""
        ((skipped > 0)) && also=", $skipped skipped"
        echo " ok, $passed passed$also, $(clock $((SECONDS - start)))"
        record "$name" ok "$passed" 0 "$skipped" $((SECONDS - start))
    else
        echo " FAILED, $failed of $((passed + failed + skipped)), $(clock $((SECONDS - start)))"
        head -n 200 "$failures" | sed 's/^/    /'
        echo "    (all output: $log)"
        record "$name" FAILED "$passed" "$failed" "$skipped" $((SECONDS - start))
    fi
}

# lines_stage NAME LOG PASS_PATTERN FAIL_PATTERN COMMAND...: a stage whose
# command prints a line per check.
lines_stage()
{
    local name=$1 log="$logs/$2.log" pass=$3 fail=$4 start=$SECONDS status passed failed
    shift 4
    begin "$name"
    "$@" >"$log" 2>&1
    status=$?
    passed=$(grep -cE "$pass" "$log")
    failed=$(grep -cE "$fail" "$log")
    ((status != 0 && failed == 0)) && failed=1
    if ((failed == 0)); then
        echo " ok, $passed passed, $(clock $((SECONDS - start)))"
        record "$name" ok "$passed" 0 0 $((SECONDS - start))
    else
        echo " FAILED, $failed failed, $(clock $((SECONDS - start)))"
        show_log "$log" 60
        record "$name" FAILED "$passed" "$failed" 0 $((SECONDS - start))
        notes+=("$name: FAILED (log: $log)")
    fi
}

summary()
{
    local i total_passed=0 total_failed=0 total_skipped=0 note
    echo
    echo "Summary (logs in $logs):"
    printf '  %-28s %-8s %7s %7s %8s %7s\n' stage result passed failed skipped time
    for i in "${!stages[@]}"; do
        if [ "${passes[$i]}${fails[$i]}${skips[$i]}" = 000 ]; then
            printf '  %-28s %-8s %7s %7s %8s %7s\n' "${stages[$i]}" "${results[$i]}" "" "" "" "$(clock "${times[$i]}")"
        else
            printf '  %-28s %-8s %7d %7d %8d %7s\n' "${stages[$i]}" "${results[$i]}" "${passes[$i]}" \
                "${fails[$i]}" "${skips[$i]}" "$(clock "${times[$i]}")"
        fi
        ((total_passed += passes[i], total_failed += fails[i], total_skipped += skips[i]))
    done
    local all=$((SECONDS - started))
    printf '  %-28s %-8s %7s %7s %8s %7s\n' "all" "" "" "" "" "$(clock $all)"
    if [ "$mode" = all ]; then
        if ((all <= budget)); then
            echo "  within the budget of $(clock $budget)"
        else
            echo "  OVER the budget of $(clock $budget): make the slowest stage quicker"
        fi
    fi
    if ((${#notes[@]})); then
        echo "Skipped and failed:"
        for note in "${notes[@]}"; do echo "  $note"; done
    fi
    local verdict="$total_passed passed, $total_failed failed"
    ((total_skipped > 0)) && verdict+=", $total_skipped skipped"
    echo "$verdict"
    ((total_failed == 0))
}

# What the tests leave in the work tree: nothing that git would show.
untracked() { git ls-files --others --exclude-standard 2>/dev/null | sort; }
in_git=false
git rev-parse --is-inside-work-tree >/dev/null 2>&1 && in_git=true
$in_git && untracked_before=$(untracked)

tree_left_clean()
{
    local left
    left=$(comm -13 <(echo "$untracked_before") <(untracked))
    [ -z "$left" ] && return 0
    echo "The tests left files in the work tree:"
    echo "$left"
    return 1
}

# Every package any of the stages needs, before the first of them.
if [ "$mode" = all ]; then
    step "packages" packages "$make" test-deps
else
    step "packages" packages "$make" check-deps
fi

# The layout that the checked-in .clang-format gives every C and C++ file.
step "format" format "$here/check_format.sh" .

# The web reader, which the tests compare with the headless host; here a
# missing web build fails those tests instead of skipping them.
step "web build" web-build "$make" web
export QUIREVALE_WEB_READER_REQUIRED=1

if step "build" build "$make" build; then
    ctest_stage "tests" "$build" tests
else
    not_run "tests" "the build failed"
fi

if [ "$mode" = all ]; then
    if step "build with sanitizers" asan-build "$make" asan; then
        ctest_stage "tests with sanitizers" "$asan_build" asan-tests
    else
        not_run "tests with sanitizers" "the build failed"
    fi

    if step "fuzz build" fuzz-build "$make" fuzz-build; then
        lines_stage "fuzz targets, ${fuzz_seconds} s each" fuzz '_fuzz +ok ' '_fuzz +FAILED ' \
            "$here/fuzz/run_fuzzers.sh" "$fuzz_build" "$fuzz_seconds"
    else
        not_run "fuzz targets" "the build failed"
    fi

    lines_stage "Debian package" package '^PASS ' '^FAIL ' \
        "$here/package/check_package.sh" . "$build/package" "$build" "$jobs"
fi

if $in_git; then
    step "work tree left clean" work-tree tree_left_clean
fi

summary
