#!/usr/bin/env bash
# Whether the game's memory stays flat over a long autoplayed run:
#   bench/memory_figures.sh [BUILD_DIR] [GAME_SECONDS]    (defaults build/release, 36000)
# Runs `--headless --autoplay --seconds GAME_SECONDS` (seed 1, a fresh data folder) and samples the
# process's resident memory (VmRSS) every 0.2 s of wall time. Autoplay runs at a steady rate, so
# the samples' tenths of the run's wall time stand for tenths of its game time. Prints the samples
# at each tenth, the peak (VmHWM), and the growth: the last tenth's largest sample over the
# largest sample of the first tenth past start-up (the second tenth), which is what a leak or a
# cache without a bound would move.
set -euo pipefail
build=${1:-build/release}
seconds=${2:-36000}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

REBOUND_ASSETS="$here/assets" REBOUND_GENERATED_ASSETS="$build/generated/assets" \
  "$build/app/rebound" --headless --data-dir "$data/run" --seed 1 --autoplay --seconds "$seconds" \
  >/dev/null 2>&1 &
pid=$!
start=$(date +%s.%N)
peak=0
: >"$data/samples"
while kill -0 "$pid" 2>/dev/null; do
  if status=$(cat "/proc/$pid/status" 2>/dev/null); then
    rss=$(awk '/^VmRSS:/ { print $2 }' <<<"$status")
    hwm=$(awk '/^VmHWM:/ { print $2 }' <<<"$status")
    [ -n "$rss" ] && echo "$(date +%s.%N) $rss" >>"$data/samples"
    [ -n "$hwm" ] && peak=$hwm
  fi
  sleep 0.2
done
wait "$pid"
end=$(date +%s.%N)

echo "== memory over --autoplay --seconds $seconds (seed 1)"
awk -v start="$start" -v end="$end" -v peak="$peak" -v seconds="$seconds" '
  { t = ($1 - start) / (end - start); tenth = int(t * 10); if (tenth > 9) tenth = 9
    if ($2 > top[tenth]) top[tenth] = $2; n[tenth]++ }
  END {
    for (i = 0; i < 10; i++)
      printf "tenth %d (game s %5d to %5d): largest RSS %d kB (%d samples)\n", i + 1, i * seconds / 10, (i + 1) * seconds / 10, top[i], n[i]
    printf "peak (VmHWM) %d kB, wall %.1f s (%.0f game s per wall s)\n", peak, end - start, seconds / (end - start)
    printf "growth: last tenth over the second %.4fx (%d kB to %d kB)\n", top[9] / top[1], top[1], top[9]
  }' "$data/samples"
