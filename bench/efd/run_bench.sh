#!/usr/bin/env bash
# The EFD file's merge and check against a plain read and copy of the same file: a month's file of
# MB megabytes (default 1024) is generated in a temporary folder under TEMP_DIR (default the
# system's), each step runs three times as a process of its own, the best run counting, and the
# folder is removed at the end. On a shared machine the CPU seconds are the steadier figure; the
# load before and after the run is printed with it.
#   bench/efd/run_bench.sh [BUILD_DIR] [MB] [TEMP_DIR]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../../build}
MB=${2:-1024}
TEMP=${3:-${TMPDIR:-/tmp}}

cmake --build "$BUILD" --target bench_efd >/dev/null
echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
"$BUILD/bin/bench_efd" --mb "$MB" --dir "$TEMP" --repeat 3
echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg)"
