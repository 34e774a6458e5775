#!/usr/bin/env bash
# Builds the program and starts it on the built-in simulated meter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec "${BUILD_DIR:-build}/app/metermonitor" --demo "$@"
