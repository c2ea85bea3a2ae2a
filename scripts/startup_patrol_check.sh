#!/usr/bin/env bash
# Starts the program under a virtual X display with settings that ask for a
# file patrol at start-up and to quit afterwards: it must install the checked
# file into the .pdb copy folder and end by itself with exit code 0.
# Needs: xvfb (xvfb-run) and xauth.
# Usage: scripts/startup_patrol_check.sh [binary]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(realpath "${1:-$here/build/folivant}")"
command -v xvfb-run >/dev/null || { echo "missing xvfb-run (apt-get install xvfb xauth)" >&2; exit 2; }
data="$(mktemp -d)"
runtime="$(mktemp -d)"
trap 'rm -rf "$data" "$runtime"' EXIT
mkdir -p "$data/src" "$data/pdb"
printf 'checked file\r\n' >"$data/src/a.txt"
printf 'unchecked file\r\n' >"$data/src/b.txt"

# A file title: 101 fields, each followed by a TAB; name, kind "F" (field 30),
# path (field 31) and every weekday on (fields 40 to 46).
record() {
  local i out=""
  for i in $(seq 1 101); do
    case $i in
      1) out+="$1" ;;
      30) out+="F" ;;
      31) out+="$2" ;;
      4[0-6]) out+="1" ;;
    esac
    out+=$'\t'
  done
  printf '%s' "$out"
}
{
  printf 'Version=0.43\r\n'
  printf 'Seikei=%s\r\n' "$(record A "$data/src/a.txt")"
  printf 'Seikei=%s\r\n' "$(record B "$data/src/b.txt")"
  printf 'KidouOption=1\t0\t\r\n'
  printf 'WebMailOption=0\t0\t0\t0\t1\t1\t0\t0\t1\t\r\n'
  printf 'CheckedFile=1\tA\r\n'
  printf 'NotForPalm=2\r\n'
  printf 'fileCopyDir=1\t0\t%s\t\t0\t\t\r\n' "$data/pdb"
} >"$data/Folivant.ini"

unset QT_QPA_PLATFORM
rc=0
# The bound only catches a program that never quits; a busy machine is far quicker.
(cd "$data" && XDG_RUNTIME_DIR="$runtime" timeout 300 xvfb-run -a "$bin") >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 0 ] || { echo "the program ended with code $rc (124: it did not quit by itself)" >&2; exit 1; }
count="$(find "$data/pdb" -name '*.pdb' | wc -l)"
[ "$count" -eq 1 ] || { echo "expected one installed .pdb, found $count" >&2; exit 1; }
grep -aq '^lastModified=' "$data/Folivant.ini" || { echo "the file's time was not stored" >&2; exit 1; }
echo "the start-up patrol installed the checked file and the program quit by itself"
