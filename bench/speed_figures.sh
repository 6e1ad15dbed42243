#!/usr/bin/env bash
# The game's own speed, the frame loop and start-up, each beside its floor, in one go:
#   bench/speed_figures.sh [BUILD_DIR]        (default build/release; build it first)
# Prints the frame loop over a plain loop of virtual updates and wake-time checks, the headless
# start and the first offscreen frame with its screenshot over their floors (with peak memory and
# the libraries a headless start loads), and autoplayed game seconds per wall-clock second.
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

echo "== frame loop: 10,000 behaviours and 10,000 waiting tasks"
"$build/bench/frame_loop_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_median/ { t[$1] = $2 } END {
    e = t["BM_FrameLoop/10000_median"]; f = t["BM_PlainLoop/10000_median"];
    printf "engine %.1f us  floor %.1f us  ratio %.2fx\n", e, f, e / f }'

echo "== start-up"
"$build/bench/startup_bench" --runs 15

echo "== autoplay: game seconds per wall-clock second (--autoplay --seconds 1000, median of 3)"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for i in 1 2 3; do
  start=$(date +%s.%N)
  REBOUND_ASSETS="$here/assets" REBOUND_GENERATED_ASSETS="$build/generated/assets" \
    "$build/app/rebound" --headless --data-dir "$data/$i" --seed 1 --autoplay --seconds 1000 2>/dev/null
  end=$(date +%s.%N)
  echo "$start $end"
done | awk '{ printf "%.1f\n", 1000 / ($2 - $1) }' | sort -n | sed -n 2p | awk '{ print $1 " game s per wall s" }'
