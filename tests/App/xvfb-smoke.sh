#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built application on a fresh X server with a folder holding two
# notes, waits (at most 10 s) for a window titled with the folder's name,
# then sends SIGTERM and expects the program to end with status 0 within
# 5 s. Usage: xvfb-smoke.sh <path of the norvel executable>
set -u
norvel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
folder="$work/Smoke Notes"
mkdir -p "$folder" "$work/home" "$work/config" "$work/data" "$work/state" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
printf '# A\n\nFirst note.\n' >"$folder/a.md"
printf '# B\n\nSecond note.\n' >"$folder/b.md"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=xcb NORVEL_SMOKE="$norvel" NORVEL_SMOKE_FOLDER="$folder"

# Not exec'd: the trap removes the folder once the run is over.
"$(dirname "$0")/../scripts/run-under-xvfb" sh -c '
  "$NORVEL_SMOKE" "$NORVEL_SMOKE_FOLDER" >"$HOME/norvel.log" 2>&1 &
  pid=$!
  shown=no
  for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Smoke Notes"; then shown=yes; break; fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ "$shown" != yes ]; then
    echo "no window titled \"Smoke Notes\" within 10 s" >&2
    xwininfo -root -tree >&2
    cat "$HOME/norvel.log" >&2
    kill -KILL "$pid" 2>/dev/null
    exit 1
  fi
  kill -TERM "$pid"
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "still running 5 s after SIGTERM" >&2
    kill -KILL "$pid"
    exit 1
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "ended with status $status after SIGTERM" >&2
    cat "$HOME/norvel.log" >&2
    exit 1
  fi
  echo "window shown; SIGTERM ended it with status 0"
'
