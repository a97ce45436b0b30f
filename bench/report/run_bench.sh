#!/usr/bin/env bash
# The grouped listing rendered to PDF by the report engine and by ReportLab (Debian's
# python3-reportlab, platypus tables) in one run; prints pages per second, peak memory and the
# engine's advantage. CPU seconds are given beside the wall clock: on a shared machine they are
# the steadier figure.
#   bench/report/run_bench.sh [BUILD_DIR] [ROWS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../../build}
ROWS=${2:-100000}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$OUT}

cmake --build "$BUILD" --target report_bench >/dev/null
engine=$("$BUILD/bin/report_bench" --rows "$ROWS" --out "$OUT/engine.pdf" 2>/dev/null)
peer=$(/usr/bin/python3 "$HERE/reportlab_listing.py" --rows "$ROWS" --out "$OUT/reportlab.pdf")
echo "$engine"
echo "$peer"

python3 - "$engine" "$peer" <<'PY'
import sys
def fields(line):
    return dict(part.split("=", 1) for part in line.split()[1:])
e, r = fields(sys.argv[1]), fields(sys.argv[2])
print(f"ratio pages_per_s={float(e['pages_per_s']) / float(r['pages_per_s']):.1f}x "
      f"pages_per_cpu_s={float(e['pages_per_cpu_s']) / float(r['pages_per_cpu_s']):.1f}x "
      f"peak_mb engine={e['peak_mb']} reportlab={r['peak_mb']}")
goal = (float(e['pages_per_cpu_s']) >= 2 * float(r['pages_per_cpu_s'])
        and float(e['peak_mb']) < 200 and float(e['peak_mb']) < float(r['peak_mb']))
print("goal (>= 2x pages/s, peak < 200 MB and below the peer):", "met" if goal else "NOT met")
PY
