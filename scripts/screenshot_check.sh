#!/usr/bin/env bash
# Starts the program under a virtual X display in a fresh data folder, takes a
# screenshot, closes the window through the window manager (and once with
# SIGTERM) and checks that the settings file was written. Needs: xvfb x11-apps x11-utils imagemagick wmctrl openbox.
# Usage: scripts/screenshot_check.sh [binary] [screenshot.png]
# The virtual screen is 1024x768 unless FOLIVANT_SCREEN names another size
# (800x600); QT_SCALE_FACTOR (1.5, 2) scales the program as on a desktop that
# does.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$here/build/folivant}")"
shot="$(realpath -m "${2:-$PWD/folivant-screenshot.png}")"
for tool in Xvfb xwd xwininfo xprop convert wmctrl openbox; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-apps x11-utils imagemagick wmctrl openbox)" >&2; exit 2; }
done
# Window titles are read and named in UTF-8 whatever locale the check (and
# the program with it) runs under: wmctrl speaks the locale's encoding.
# Each X client gets a bound of its own: a server that stops answering ends
# the check with a message rather than holding it until the test's time runs
# out.
wmctrl() { LC_ALL=C.UTF-8 timeout 20 wmctrl "$@"; }
for tool in xdpyinfo xwininfo xprop xwd; do eval "$tool() { timeout 20 $tool \"\$@\"; }"; done
# Waits are bounded by the clock, not by a count of tries: on a busy machine
# each try (a process started) can itself take a good part of a second.
# until_true SECONDS COMMAND...: true once COMMAND succeeds, false when the
# time is up.
until_true() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
data="$(mktemp -d)"
runtime="$(mktemp -d)"
# stop PID...: asks each process started here to end, and kills the ones
# that are still there after ten seconds, so that none of them outlives the
# check (or holds its output open) and a server that no longer ends when
# asked does not hold the check itself. Names not yet given (empty) are
# passed over.
stop() {
  local p end=$((SECONDS + 10))
  for p in "$@"; do [ -z "$p" ] || kill "$p" 2>/dev/null || true; done
  for p in "$@"; do
    [ -n "$p" ] || continue
    while kill -0 "$p" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
  done
}
trap 'stop "${app:-}" "${wm:-}" "${xvfb:-}"; rm -rf "$data" "$runtime"' EXIT
# The server picks a free display number itself and writes it to fd 3, so two
# checks (or another virtual display) running at once never share one.
# A server that ends before it names its display is started again (twice at
# most), and its own words are shown if it never comes up.
# The server is told not to reset when its last client leaves: until the
# window manager holds a connection, every probe below would otherwise make
# it reset (a keymap compiled, the screen set up again), which on a busy
# machine takes seconds each time, and a client that connects while it
# resets (the window manager) is cut off.
for attempt in 1 2 3; do
  exec 3> "$runtime/display"
  Xvfb -displayfd 3 -screen 0 "${FOLIVANT_SCREEN:-1024x768}x24" -nolisten tcp -noreset >/dev/null 2>"$runtime/xvfb.log" &
  xvfb=$!
  exec 3>&-
  # A busy machine can take a while to bring the server up; one that has
  # ended, or has not named its display in two minutes, is started again.
  started=$SECONDS
  until_true 120 eval '[ -s "$runtime/display" ] || ! kill -0 "$xvfb" 2>/dev/null' || true
  if [ -s "$runtime/display" ]; then
    [ $((SECONDS - started)) -lt 10 ] || echo "the virtual display took $((SECONDS - started)) s to start" >&2
    break
  fi
  stop "$xvfb"
  echo "the virtual display did not start in $((SECONDS - started)) s (attempt $attempt):" >&2
  cat "$runtime/xvfb.log" >&2
done
[ -s "$runtime/display" ] || exit 1
display=":$(head -n1 "$runtime/display")"
echo "virtual display $display"
export DISPLAY="$display" XDG_RUNTIME_DIR="$runtime"
unset QT_QPA_PLATFORM
until_true 120 eval 'xdpyinfo >/dev/null 2>&1' || { echo "the virtual display $display does not answer" >&2; exit 1; }
# The window manager has to manage the display before the program starts,
# or the first window comes up without its frame. One that ends before it
# manages the display is started again (twice at most), and its own words
# are shown.
for attempt in 1 2 3; do
  openbox >/dev/null 2>"$runtime/openbox.log" &
  wm=$!
  started=$SECONDS
  until_true 120 eval 'wmctrl -m >/dev/null 2>&1 || ! kill -0 "$wm" 2>/dev/null' || true
  kill -0 "$wm" 2>/dev/null && break
  status=0
  wait "$wm" || status=$?
  wm=
  echo "the window manager ended in $((SECONDS - started)) s with status $status (attempt $attempt):" >&2
  cat "$runtime/openbox.log" >&2
done
[ -n "$wm" ] && wmctrl -m >/dev/null 2>&1 || { echo "the window manager did not start" >&2; exit 1; }
sleep 1
# Starts the program, waits for its window and closes it through the window
# manager; the first run also takes the screenshot.
run_once() {
  (cd "$data" && exec "$bin") &
  app=$!
  if [ "${1:-}" = alarm ]; then
    # A start-up message comes before the window; it is answered first.
    until_true 120 eval "wmctrl -l 2>/dev/null | LC_ALL=C.UTF-8 grep -q 'アラーム'" ||
      { echo "the start-up message did not appear" >&2; exit 1; }
    sleep 1
    wmctrl -c 'アラーム' || { echo "the start-up message could not be closed" >&2; exit 1; }
  fi
  # A busy machine can take a while to bring the window up.
  until_true 120 eval 'wmctrl -l 2>/dev/null | grep -q Folivant' || { echo "the window did not appear" >&2; exit 1; }
  sleep 1
  if [ "${1:-}" = alarm ]; then
    # The frame comes to stand where the stored bounds put it (the program
    # moves it once the window manager has framed it: a busy machine may
    # take a while). The program stores its places in its own, scaled
    # pixels and the window system counts screen pixels: a frame border of
    # one screen pixel is half a stored one at twice the scale, so a place
    # less than one stored pixel away is the same place.
    win="$(wmctrl -l | awk '/Folivant$/{print $1; exit}')" || win=
    [ -n "$win" ] || { echo "the window could not be found again" >&2; exit 1; }
    stored="$(bounds | cut -d= -f2 | cut -f1,2)"
    at="?	?" same=
    end=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$end" ]; do
      # An X client that fails or is cut short, or a frame not yet told,
      # is asked again: nothing of it ends the check without a word.
      x="$(xwininfo -id "$win" | awk '/Absolute upper-left X/{print $NF}')" || x=
      y="$(xwininfo -id "$win" | awk '/Absolute upper-left Y/{print $NF}')" || y=
      fl= ft=
      read -r fl _ ft _ < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g') || true
      if ! [[ $x =~ ^-?[0-9]+$ && $y =~ ^-?[0-9]+$ && $fl =~ ^[0-9]+$ && $ft =~ ^[0-9]+$ ]]; then
        sleep 0.1
        continue
      fi
      at="$((x - fl))	$((y - ft))"
      awk -v at="$at" -v stored="$stored" -v scale="${QT_SCALE_FACTOR:-1}" 'BEGIN {
        split(at, a, "\t"); split(stored, s, "\t")
        for (i = 1; i <= 2; i++) { d = a[i] - s[i] * scale; if (d < 0) d = -d; if (d >= scale) exit 1 }
      }' && { same=1; break; }
      sleep 0.1
    done
    [ -n "$same" ] ||
      { echo "after a start-up message the window came up at ${at/	/,}, not at ${stored/	/,} (scaled by ${QT_SCALE_FACTOR:-1})" >&2; exit 1; }
  fi
  if [ "${1:-}" = shot ]; then
    xwd -root -silent | convert xwd:- "$shot"
    echo "screenshot: $shot"
  fi
  # Asked again every few seconds, in case the first request came before the
  # window was ready for it.
  end=$((SECONDS + 120)) asked=-5
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$app" 2>/dev/null; do
    if [ $((SECONDS - asked)) -ge 5 ]; then
      asked=$SECONDS
      if [ "${1:-}" = term ]; then kill -TERM "$app"; else wmctrl -c Folivant || true; fi
    fi
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then echo "the window did not close" >&2; exit 1; fi
  wait "$app" || { echo "the program ended with an error" >&2; exit 1; }
  test -s "$data/Folivant.ini" || { echo "Folivant.ini was not written" >&2; exit 1; }
  for d in 01 02 02F 03; do test ! -e "$data/$d" || { echo "work folder $d left behind" >&2; exit 1; }; done
}
bounds() { grep -a '^size_F=' "$data/Folivant.ini"; }

run_once shot
echo "closed through the window manager; Folivant.ini written"
first="$(bounds)"
# An unmoved window reopens exactly where it was.
run_once
second="$(bounds)"
[ "$first" = "$second" ] || { echo "the window moved between two starts: $first -> $second" >&2; exit 1; }
echo "reopened at the same place: $second"
# A start-up message before the window (a missing copy folder) leaves the
# window where it was too.
sed -i "s|^fileCopyDir=.*|fileCopyDir=1\t0\t$data/missing\t\t|" "$data/Folivant.ini"
run_once alarm
echo "reopened at the same place after a start-up message"
# Ended from outside (the session ending, a kill): it closes as through its
# close box and stores its settings.
rm -f "$data/Folivant.ini"
run_once term
echo "ended by SIGTERM; Folivant.ini written"
