#!/usr/bin/env bash
# Writes the reference reports of tests/golden again from the code as it is now: the reports of the
# four variants (tst_golden) and their statements as SQL for each server (tst_golden_sql, into
# tests/golden/sql). Run it only when a change is meant to change them, and review the diff of
# tests/golden with that change.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ESTORNOS_BUILD:-$ROOT/build}
cmake --build "$BUILD" -j2 --target tst_golden tst_golden_sql estornos >/dev/null
cd "$BUILD"
ESTORNOS_RENEW_GOLDEN=1 QT_QPA_PLATFORM=offscreen ctest -R 'tst_golden|tst_golden_sql|pg_cluster' --output-on-failure
git -C "$ROOT" status --short tests/golden
