#!/usr/bin/env bash
# A start-up patrol of TITLES web titles, each with an unchanged page on a
# local server, through the real window under a virtual display (Xvfb and
# openbox); prints the time from the start to the program's own quit and
# the processor time the program took.
# Usage: bench/scale/patrol_run.sh FOLDER [TITLES] [DOCUMENTS] [binary] [-- command prefix]
# FOLDER must not exist; it is left for a look afterwards (the data folder is
# FOLDER/data). A command prefix (perf record ..., valgrind ...) runs the
# program under it.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
folder="$(realpath -m "$1")"
titles="${2:-3000}"
docs="${3:-20000}"
bin="$(realpath "${4:-$here/build/folivant}")"
shift $(( $# < 4 ? $# : 4 ))
[ "${1:-}" = "--" ] && shift
prefix=("$@")
maker="$here/build/bench/bench_make_scale_folder"
for tool in Xvfb openbox wmctrl python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
[ ! -e "$folder" ] || { echo "$folder exists" >&2; exit 2; }
mkdir -p "$folder/runtime"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"$maker" "$folder/data" "$port" "$titles" "$docs" unchanged >/dev/null
trap 'kill "${server:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true' EXIT
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$folder/data/www" >/dev/null 2>&1 &
server=$!
exec 3> "$folder/runtime/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 3000); do [ -s "$folder/runtime/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -n1 "$folder/runtime/display")" XDG_RUNTIME_DIR="$folder/runtime"
unset QT_QPA_PLATFORM
for _ in $(seq 3000); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 3000); do LC_ALL=C.UTF-8 wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq 300); do curl -sI "http://127.0.0.1:$port/p0.html" >/dev/null 2>&1 && break; sleep 0.1; done
start=$(date +%s.%N)
(cd "$folder/data" && exec /usr/bin/time -o "$folder/cpu" -f '%U %S' "${prefix[@]}" "$bin") >"$folder/program.log" 2>&1
end=$(date +%s.%N)
printf '%d titles: %.2f s, processor %.2f s\n' "$titles" "$(echo "$end - $start" | bc)" \
  "$(awk '{print $1 + $2}' "$folder/cpu")"
