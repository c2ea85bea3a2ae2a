#!/usr/bin/env bash
# Runs a command (a benchmark that drives the main window) under a virtual
# display with a window manager, so that the window is the real one drawn by
# the X server, not the offscreen platform's.
# Usage: bench/scale/under_display.sh COMMAND [ARGUMENTS...]
# e.g.   bench/scale/under_display.sh build/bench/bench_doc_folder --benchmark_filter=StartUp
set -euo pipefail
for tool in Xvfb openbox wmctrl xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
runtime="$(mktemp -d)"
trap 'kill "${wm:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
exec 3> "$runtime/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 3000); do [ -s "$runtime/display" ] && break; kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
[ -s "$runtime/display" ] || { echo "the virtual display did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$runtime/display")" XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=xcb
for _ in $(seq 3000); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 3000); do LC_ALL=C.UTF-8 wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
"$@"
