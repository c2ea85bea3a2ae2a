#!/usr/bin/env bash
# Installs every Debian package the program, its tests and benchmarks need.
# Run as root or as a user with sudo rights: apt-get alone runs as root, and
# only when something is missing.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config ca-certificates
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  qt6-webengine-dev
  libcurl4-openssl-dev zlib1g-dev libonig-dev libjpeg-dev libqpdf-dev libarchive-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  nkf fonts-ipafont-gothic xvfb xauth
  x11-apps x11-utils imagemagick wmctrl openbox
  dovecot-core dovecot-pop3d
  libjpeg-turbo-progs qpdf poppler-utils poppler-data libarchive-tools tidy 7zip unzip file
  python3-feedparser locales
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing and there is no sudo to install them:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
    exit 1
  fi
  echo "Installing missing Debian packages with sudo (your password may be asked):"
  echo "  ${missing[*]}"
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
