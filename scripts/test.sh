#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless. The
# database tests run on both engines; ctest starts their private PostgreSQL
# server (scripts/pg-test-server.sh) and stops it when they are done. The
# trap stops it as well when the run is interrupted.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh
root=$(pwd)
pgdir=$(cat build/pg-test-dir)
# This run's server folder is its own (pgdir-<run>), also beside another run.
export QUTOVU_PG_RUN=$$
trap 'bash "$root/scripts/pg-test-server.sh" stop "$pgdir" per-run' EXIT
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
