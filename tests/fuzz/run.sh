#!/usr/bin/env bash
# Runs every fuzz target of a RUVO_FUZZ build for a bounded time, side by side:
#   bash tests/fuzz/run.sh BUILD_DIR [SECONDS]
# Each starts from a scratch copy of its committed seed corpus and saved
# findings (the committed files never change). A crash, a sanitizer report, a
# leak or a hang stops the target; its input is left in ARTIFACTS (default
# BUILD_DIR/fuzz-artifacts) and the run fails. Prints each target's executions.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS]}" && pwd)"
seconds="${2:-30}"
artifacts="${ARTIFACTS:-$build/fuzz-artifacts}"
targets="datcheck weapon anim input controls colormap hiscore"
rm -rf "$artifacts"
mkdir -p "$artifacts"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan.supp"
export LSAN_OPTIONS="suppressions=$here/../support/lsan.supp"

pids=()
for t in $targets; do
    work="$artifacts/$t"
    mkdir -p "$work/corpus"
    cp "$here/corpus/$t/"* "$work/corpus/"
    [ -d "$here/findings/$t" ] && cp "$here/findings/$t/"* "$work/corpus/"
    # Datafiles need room for a few objects; texts stay short.
    max_len=4096
    [ "$t" = datcheck ] && max_len=16384
    [ "$t" = colormap ] && max_len=65536
    ( cd "$work" && "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=$max_len -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/corpus" >"$work/log.txt" 2>&1 ) &
    pids+=($!)
done

status=0
i=0
total=0
for t in $targets; do
    wait "${pids[$i]}"
    rc=$?
    i=$((i + 1))
    log="$artifacts/$t/log.txt"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=${runs:-0}
    total=$((total + runs))
    if [ $rc -ne 0 ]; then
        status=1
        echo "fuzz_$t: FAILED after $runs executions (exit $rc); input and log in $artifacts/$t"
        grep -m 20 -E "ERROR|SUMMARY|runtime error|==[0-9]+==" "$log" || tail -20 "$log"
    else
        echo "fuzz_$t: $runs executions, no finding"
    fi
done
echo "fuzz: $total executions in all"
exit $status
