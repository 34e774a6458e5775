#!/usr/bin/env bash
# Builds everything and runs every test under a real X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
mkdir -p artifacts
export METERMONITOR_ARTIFACTS="$PWD/artifacts"
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    ctest --test-dir "$build_dir" --output-on-failure -j"${JOBS:-$(nproc)}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$build_dir" --output-on-failure -j"${JOBS:-$(nproc)}"
fi
