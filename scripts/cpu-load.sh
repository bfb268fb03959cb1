#!/usr/bin/env bash
# Keeps every core busy with a background spinning load, to prove that no test
# depends on the machine's speed:
#
#   bash scripts/cpu-load.sh start     # one busy process per core
#   make test
#   bash scripts/cpu-load.sh stop
#
#   bash scripts/cpu-load.sh run make test   # the same in one step; the load
#                                            # stops however the command ends
#
# The load's process ids are kept in $CPU_LOAD_PIDS (default
# /tmp/orrelune-cpu-load.$USER.pids), so `stop` ends exactly those processes.
set -euo pipefail

pid_file="${CPU_LOAD_PIDS:-/tmp/orrelune-cpu-load.${USER:-$(id -un)}.pids}"
cores="${CPU_LOAD_CORES:-$(nproc)}"

start() {
  if [ -s "$pid_file" ]; then
    echo "cpu-load.sh: a load is already running (see $pid_file); stop it first" >&2
    exit 1
  fi
  : >"$pid_file"
  for _ in $(seq 1 "$cores"); do
    # A shell loop of pure arithmetic: all CPU, no memory, no disk.
    bash -c 'while :; do :; done' &
    echo $! >>"$pid_file"
  done
  echo "cpu-load.sh: $cores busy processes started ($(tr '\n' ' ' <"$pid_file"))"
}

stop() {
  [ -f "$pid_file" ] || return 0
  while read -r pid; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done <"$pid_file"
  rm -f "$pid_file"
  echo "cpu-load.sh: load stopped"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  run)
    shift
    start
    trap stop EXIT
    "$@"
    ;;
  *)
    echo "usage: bash scripts/cpu-load.sh start|stop|run COMMAND..." >&2
    exit 2
    ;;
esac
