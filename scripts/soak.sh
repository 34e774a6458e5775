#!/usr/bin/env bash
# A real-time soak for manual runs: the whole monitoring program polls metersim for an hour
# (or SECONDS) on the offscreen platform, while its resident memory, CPU share, open files
# and threads are sampled every minute (or EVERY seconds). Prints a line per sample and the
# change from the first sample to the last.
# Usage: scripts/soak.sh [SECONDS] [EVERY]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
every=${2:-60}
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}

work=$(mktemp -d)
link="$work/meter"
sim_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build_dir/sim/metersim" --link "$link" >"$work/metersim.out" 2>/dev/null &
sim_pid=$!
for _ in $(seq 50); do
    [ -e "$link" ] && break
    sleep 0.1
done
[ -e "$link" ] || { echo "metersim did not start" >&2; exit 1; }

QT_QPA_PLATFORM=offscreen "$build_dir/bench/soak_window" "$link" "$seconds" \
    >"$work/program.out" 2>"$work/program.err" &
program_pid=$!

ticks_per_second=$(getconf CLK_TCK)
page_kib=$(($(getconf PAGESIZE) / 1024))
sample() {  # prints: RSS KiB, CPU ticks, open files, threads
    local pid=$1 rss cpu fds threads
    rss=$(($(awk '{print $2}' "/proc/$pid/statm") * page_kib))
    cpu=$(awk '{sub(/.*\) /, ""); print $12 + $13}' "/proc/$pid/stat")
    fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
    echo "$rss $cpu $fds $threads"
}

printf '%8s %10s %7s %6s %8s\n' seconds "RSS MiB" "CPU %" files threads
start=$SECONDS
first=""
last=""
previous_cpu=""
previous_at=$start
sleep 2
while kill -0 "$program_pid" 2>/dev/null; do
    now=$(sample "$program_pid" 2>/dev/null) || break
    read -r rss cpu fds threads <<<"$now"
    at=$SECONDS
    share="-"
    if [ -n "$previous_cpu" ] && [ "$at" -gt "$previous_at" ]; then
        share=$(awk -v c=$((cpu - previous_cpu)) -v t="$ticks_per_second" -v s=$((at - previous_at)) \
            'BEGIN {printf "%.1f", 100 * c / t / s}')
    fi
    printf '%8d %10.1f %7s %6d %8d\n' $((at - start)) "$(awk -v k="$rss" 'BEGIN {print k / 1024}')" \
        "$share" "$fds" "$threads"
    [ -z "$first" ] && first=$now
    last=$now
    previous_cpu=$cpu
    previous_at=$at
    sleep "$every"
done
status=0
wait "$program_pid" || status=$?
program_pid=""
cat "$work/program.out"
grep '^message:' "$work/program.err" || true
if [ -n "$first" ]; then
    read -r rss0 _ fds0 threads0 <<<"$first"
    read -r rss1 _ fds1 threads1 <<<"$last"
    echo "change from the first sample to the last: RSS $(((rss1 - rss0))) KiB," \
        "open files $((fds1 - fds0)), threads $((threads1 - threads0))"
fi
exit "$status"
