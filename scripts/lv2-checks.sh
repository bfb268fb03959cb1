#!/usr/bin/env bash
# The LV2 bundle of a build in real LV2 hosts:
#   1. lv2info (lilv-utils) lists the plug-in with its fifteen ports, its panel
#      and the eight factory programs as presets;
#   2. lv2bench (lilv-utils) runs it;
#   3. Ardour, headless (ardour7-lua, dummy audio backend, no display), loads it
#      from LV2_PATH on a MIDI track, plays tests/lv2/ardour/piece.txt into it
#      and exports two files, which are compared with the VST 2.4 library
#      playing the same notes: chorus at 0 bit for bit, chorus on by level;
#      then a session saved with other control values, closed and reopened
#      before its export, by level (see below).
#   scripts/lv2-checks.sh [build folder]    (default: $BUILD, else build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD:-build}}
bundle="$build/lv2/Orrelune.lv2"
compare="$build/tests/lv2/orrelune-ardour-compare"
library="$build/instrument/Orrelune.so"
uri="urn:quorvel:orrelune"
for needed in "$bundle/manifest.ttl" "$compare" "$library"; do
  [ -e "$needed" ] || { echo "lv2-checks.sh: $needed is missing (run make build first)" >&2; exit 1; }
done
for tool in lv2info lv2bench ardour7-lua; do
  command -v "$tool" >/dev/null || { echo "lv2-checks.sh: $tool is missing (scripts/ensure-deps.sh --lv2-host installs it)" >&2; exit 1; }
done

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
export LV2_PATH
LV2_PATH=$(realpath "$build/lv2")

echo "== lv2info $uri"
lv2info "$uri" > "$workdir/lv2info.txt"
sed -n '1,/^\tPort 0:/p' "$workdir/lv2info.txt" | sed '$d'
ports=$(grep -c $'^\tPort [0-9]*:' "$workdir/lv2info.txt" || true)
echo "ports: $ports"
[ "$ports" -eq 15 ] || { echo "lv2-checks.sh: lv2info lists $ports ports, not 15" >&2; exit 1; }
for program in Ballad Intimate Compact Plucky "Bad Grand" Softy "Better Grand" Jazzy; do
  grep -q $'^\t *'"$program"'$' "$workdir/lv2info.txt" || { echo "lv2-checks.sh: no preset \"$program\"" >&2; exit 1; }
done
grep -q "X11UI" "$workdir/lv2info.txt" || { echo "lv2-checks.sh: lv2info shows no X11 UI" >&2; exit 1; }

echo "== lv2bench $uri (10 s at 48 kHz in blocks of 1024)"
lv2bench -b 1024 -n 480000 "$uri" | tee "$workdir/lv2bench.txt"
grep -q "$uri" "$workdir/lv2bench.txt" || { echo "lv2-checks.sh: lv2bench did not run the plug-in" >&2; exit 1; }

echo "== Ardour"
rate=48000
frames=144000 # three seconds
piece=tests/lv2/ardour/piece.txt
config="$workdir/config"
mkdir -p "$config/ardour7/scripts" "$config/ardour7/export" "$workdir/home"
# The piece as a Lua DSP processor that sends each message at its transport sample.
{
  cat <<'LUA'
ardour { ["type"] = "dsp", name = "Orrelune Test Piece", category = "Utility", license = "MIT",
	author = "Orrelune", description = "Sends a fixed list of MIDI messages at their transport samples." }
function dsp_ioconfig () return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } } end
local piece = {
LUA
  grep -v '^#' "$piece" | awk 'NF == 4 { printf "\t{ %d, 0x%s, 0x%s, 0x%s },\n", $1, $2, $3, $4 }'
  cat <<'LUA'
}
function dsp_run (_, _, n_samples)
	if not Session:transport_rolling () then return end
	local start = Session:transport_sample ()
	local n = 1
	for _, m in ipairs (piece) do
		if m[1] >= start and m[1] < start + n_samples then
			midiout[n] = { time = m[1] - start + 1, data = { m[2], m[3], m[4] } }
			n = n + 1
		end
	end
end
LUA
} > "$config/ardour7/scripts/orrelune_test_piece.lua"
# 32-bit float WAV at the session rate, no dither, no normalising: Ardour's
# own "BWAV 32float Export" format.
preset_id=5c0d8a3e-6f1e-4c59-9a51-0f7d2f0a1b15
cat > "$config/ardour7/export/orrelune-float.preset" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$preset_id" name="Orrelune float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
XML

# Ardour 7.3's headless session aborts now and then with a damaged heap,
# with its own LV2 synth (and no Orrelune loaded) as much as with ours: about
# one run in six here, mostly while it closes the session, sometimes before the
# export. A run counts once it has written its file; a failed run is shown and
# tried again, five times at most. Each chorus setting gets a session of its own.
# Exports with the chorus at $1 into $2; with control writes in $3
# ("INDEX=VALUE,..."), from a session saved, closed and reopened first.
export_piece() {
  local chorus=$1 output=$2 params=${3:-} attempt status wav
  for attempt in 1 2 3 4 5; do
    rm -rf "$workdir/session" "$workdir/export"
    mkdir -p "$workdir/export"
    status=0
    HOME="$workdir/home" XDG_CONFIG_HOME="$config" ORRELUNE_SESSION_DIR="$workdir/session" \
      ORRELUNE_EXPORT_DIR="$workdir/export" ORRELUNE_FRAMES=$frames ORRELUNE_RATE=$rate \
      ORRELUNE_EXPORT_PRESET=$preset_id ORRELUNE_CHORUS=$chorus ORRELUNE_PARAMS="$params" \
      timeout 60 ardour7-lua tests/lv2/ardour/render_in_ardour.lua > "$workdir/ardour.log" 2>&1 || status=$?
    grep -v "Ignored format" "$workdir/ardour.log" || true
    # Ardour names the file after the session or the export; it is the only one.
    wav=$(find "$workdir/export" -name '*.wav' | head -n 1)
    if grep -q "export done" "$workdir/ardour.log" && [ -n "$wav" ] && [ -s "$wav" ]; then
      [ "$status" -eq 0 ] || echo "note: ardour7-lua ended with status $status after writing the file"
      mv "$wav" "$output"
      return 0
    fi
    echo "Ardour attempt $attempt failed (status $status)"
  done
  echo "lv2-checks.sh: Ardour did not export the piece (chorus $chorus${params:+, controls $params})" >&2
  return 1
}
reopened_controls="1=0.1,5=0.9,10=0.8"
export_piece 0 "$workdir/chorus-0.wav"
export_piece 0.6 "$workdir/chorus-0.6.wav"
export_piece 0 "$workdir/reopened.wav" "$reopened_controls"

echo "== Ardour's export against the VST 2.4 library"
block=$(sed -n 's/.*Hz, \([0-9]*\)-sample blocks.*/\1/p' "$workdir/ardour.log")
"$compare" "$library" "$piece" $rate "$block" 0 "$workdir/chorus-0.wav" exact
"$compare" "$library" "$piece" $rate "$block" 0.6 "$workdir/chorus-0.6.wav" levels
# The reopened session plays the controls Ardour saved (the state it restored
# holds older values, saved before a run took the moves): a level several
# decibels off shows the wrong ones. Its bits are not compared: the export of
# a reopened session parts from the library's render at the start of a block
# that holds one of the piece's messages, a different one from run to run
# (the note-on at 12000 in one run, the note-offs at 36000 in another), which
# points to Ardour delivering that message at its block's start rather than at
# its own sample. The level stays the same.
echo "== the reopened session ($reopened_controls) against the library after the same writes"
"$compare" "$library" "$piece" $rate "$block" 0 "$workdir/reopened.wav" levels ${reopened_controls//,/ }
echo "lv2-checks.sh: all LV2 checks passed"
