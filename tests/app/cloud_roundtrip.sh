#!/usr/bin/env bash
# A cloud save and load through the desktop Play Games backend, driven by headless scripts:
#   launch 1 (a new player): play one run, then "button_cloudSave" and "SAVE THE DATA?" yes;
#   launch 2 (the same folder): change the local save (mute), then "button_cloudLoad" and the
#   chooser's first slot. The local save file must then be byte for byte what it was at the save.
# Usage: cloud_roundtrip.sh [EMULATOR] REBOUND_BINARY (the emulator of a cross build runs it)
set -euo pipefail
app=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/data"
run() { "${app[@]}" --headless --seed 5 --data-dir "$data" --trace - "$@" 2>/dev/null; }
at() {  # the game time of the first trace line matching $2 in trace file $1
  awk -F'"t":' -v pat="$2" '$0 ~ pat { split($2, a, ","); print a[1]; exit }' "$1"
}
fail() {
  echo "cloud_roundtrip: $*" >&2
  exit 1
}

# When does the title open, and when does a run started there end?
printf '0 click nothing\n' >"$work/none.txt"
run --seconds 30 --script "$work/none.txt" >"$work/boot.trace" || true
main=$(at "$work/boot.trace" '"event":"scene","name":"Main"')
[ -n "$main" ] || fail "the boot never opened the title"
rm -rf "$data"
t() { awk -v b="$1" -v d="$2" 'BEGIN { printf "%.3f", b + d }'; }
printf '%s click button_start\n' "$(t "$main" 1)" >"$work/probe.txt"
run --seconds "$(t "$main" 120)" --script "$work/probe.txt" >"$work/probe.trace"
over=$(at "$work/probe.trace" '"event":"gameover"')
[ -n "$over" ] || fail "the probe run never ended"

# Launch 1: the same run, back to the title, then the cloud save.
rm -rf "$data"
{
  printf '%s click button_start\n' "$(t "$main" 1)"
  printf '%s click button_goMain\n' "$(t "$over" 1)"
  printf '%s click button_cloudSave\n' "$(t "$over" 2)"
  printf '%s click button_selectionYes\n' "$(t "$over" 3)"
} >"$work/save.txt"
run --seconds "$(t "$over" 8)" --script "$work/save.txt" >"$work/save.trace"
grep -q '"event":"cloud","op":"save","result":"ok"' "$work/save.trace" || fail "the cloud save did not succeed"
last_save=$(grep -n '"event":"save"' "$work/save.trace" | tail -1 | cut -d: -f1)
cloud_line=$(grep -n '"event":"cloud"' "$work/save.trace" | cut -d: -f1)
[ "$last_save" -lt "$cloud_line" ] || fail "the local save changed after the cloud save"
cp "$data/GameInfo.dat" "$work/at-save.dat"
best=$(grep -o '"gameover","score":[0-9]*' "$work/save.trace" | grep -o '[0-9]*$')

# Launch 2: the local save changes, then the cloud load brings the saved one back.
run --seconds 30 --script "$work/none.txt" >"$work/boot2.trace" || true
main2=$(at "$work/boot2.trace" '"event":"scene","name":"Main"')
[ -n "$main2" ] || fail "the second boot never opened the title"
{
  printf '%s click button_soundMute\n' "$(t "$main2" 1)"
  printf '%s click button_cloudLoad\n' "$(t "$main2" 2)"
  printf '%s click gamesChooser_slot0\n' "$(t "$main2" 3)"
} >"$work/load.txt"
run --seconds "$(t "$main2" 8)" --script "$work/load.txt" >"$work/load.trace"
mute_save=$(grep -n '"event":"save"' "$work/load.trace" | head -1 | cut -d: -f1)
load_line=$(grep -n '"event":"cloud"' "$work/load.trace" | cut -d: -f1)
[ -n "$mute_save" ] && [ -n "$load_line" ] && [ "$mute_save" -lt "$load_line" ] ||
  fail "the mute click did not save before the load"
grep -q '"event":"cloud","op":"load","result":"ok"' "$work/load.trace" || fail "the cloud load did not succeed"
cmp "$work/at-save.dat" "$data/GameInfo.dat" || fail "the loaded save differs from the one saved"
"${app[@]}" save decode "$data/GameInfo.dat" | grep -q "\"TopScore\":$best," || fail "the best score $best did not come back"
echo "cloud save and load: the save file is back byte for byte (best score $best)"
