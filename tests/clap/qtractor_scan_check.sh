#!/usr/bin/env bash
# A real CLAP host reads the plug-in: Qtractor's headless plug-in scanner loads
# Orrelune.clap through clap_entry and prints one summary line per plug-in,
#   CLAP|name|audio ins:outs|MIDI ins:outs|parameters:outputs|capabilities|path|index|id
# which must show Orrelune with no audio input, two outputs, one MIDI input,
# its thirteen parameters (the twelve sound parameters and Program) and a GUI.
#   qtractor_scan_check.sh [--require] <Orrelune.clap>
# Without Qtractor it exits 77 (ctest counts that as skipped); with --require
# (CI) a missing scanner is a failure.
set -uo pipefail

require=0
if [ "${1:-}" = "--require" ]; then require=1; shift; fi
plugin=${1:?usage: qtractor_scan_check.sh [--require] <Orrelune.clap>}

scanner=""
for candidate in /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan /usr/lib/qtractor/qtractor_plugin_scan; do
  [ -x "$candidate" ] && { scanner=$candidate; break; }
done
if [ -z "$scanner" ]; then
  echo "SKIPPED: Qtractor's plug-in scanner is not installed (Debian package qtractor;" \
       "scripts/ensure-deps.sh --clap-host installs it)"
  [ "$require" -eq 1 ] && exit 1
  exit 77
fi

path=$(realpath "$plugin") || { echo "FAILED: $plugin does not exist"; exit 1; }
# The scanner is a Qt program; it needs no screen of its own for this.
output=$(echo "CLAP:$path" | QT_QPA_PLATFORM=offscreen timeout 60 "$scanner" 2>&1)
echo "$output"
line=$(grep '^CLAP|Orrelune|' <<<"$output" | head -1)
if [ -z "$line" ]; then
  echo "FAILED: the scanner listed no Orrelune"
  exit 1
fi
IFS='|' read -r _ name audio midi params caps _ <<<"$line"
failed=0
expect() { # expect <what> <shown> <wanted>
  if [ "$2" != "$3" ]; then echo "FAILED: $1 is $2, expected $3"; failed=1; fi
}
expect "audio ins:outs" "$audio" "0:2"
expect "MIDI ins:outs" "$midi" "1:0"
expect "parameter count" "${params%%:*}" "13"
case ",$caps," in
  *,GUI,*) ;;
  *) echo "FAILED: capabilities $caps have no GUI"; failed=1 ;;
esac
[ "$failed" -eq 0 ] && echo "Qtractor lists $name: audio $audio, MIDI $midi, ${params%%:*} parameters, $caps"
exit "$failed"
