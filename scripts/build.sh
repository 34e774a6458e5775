#!/usr/bin/env bash
# Configures and builds into build/ (BUILD_DIR overrides; JOBS sets the parallel jobs;
# BUILD_TYPE the CMake build type, RelWithDebInfo unless given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DMETERMONITOR_WERROR=ON >/dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
