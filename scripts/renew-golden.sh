#!/usr/bin/env bash
# Writes the reference reports of tests/golden again from the code as it is now. Run it only when a
# change is meant to change the reports, and review the diff of tests/golden with that change.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ESTORNOS_BUILD:-$ROOT/build}
cmake --build "$BUILD" -j2 --target tst_golden estornos >/dev/null
cd "$BUILD"
ESTORNOS_RENEW_GOLDEN=1 QT_QPA_PLATFORM=offscreen ctest -R 'tst_golden|pg_cluster' --output-on-failure
git -C "$ROOT" status --short tests/golden
