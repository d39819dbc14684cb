#!/usr/bin/env bash
# Installs the Debian packages the program needs to build, run and test.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libgl-dev
  libsqlite3-dev sqlite3 zlib1g-dev libjpeg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libxlsxwriter-dev libfreexl-dev libzip-dev libcurl4-openssl-dev libssl-dev
  libpq-dev postgresql
  poppler-utils fonts-noto-cjk adwaita-icon-theme
  python3-xlrd
  golang-github-mozillazg-go-pinyin-dev openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
