#!/usr/bin/env bash
# Installs what is missing, builds, and starts Folivant in its data folder
# (default ~/Folivant, or the folder given).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh" -DFOLIVANT_TESTS=OFF -DFOLIVANT_BENCH=OFF
data="${1:-$HOME/Folivant}"
mkdir -p "$data"
data="$(cd "$data" && pwd)"
case "$data" in
  "$HOME"|"$here"|"$here"/*|/) echo "Folivant needs a data folder of its own, not $data" >&2; exit 2;;
esac
cd "$data"
exec "$here/build/folivant" "${@:2}"
