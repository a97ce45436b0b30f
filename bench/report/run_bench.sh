#!/usr/bin/env bash
# The grouped listing rendered to PDF by the report engine and by ReportLab (Debian's
# python3-reportlab, platypus tables) in one run; prints pages per second, peak memory, file sizes
# and the engine's advantage. CPU seconds are given beside the wall clock: on a shared machine they
# are the steadier figure. With QT=1 the engine's pages are also painted through Qt's PDF engine
# (the printers' path), the way the engine wrote its PDF files before it had its own writer.
#   [QT=1] bench/report/run_bench.sh [BUILD_DIR] [ROWS]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../../build}
ROWS=${2:-100000}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$OUT}

# The peer comes from Debian's python3-reportlab, installed here when missing (it is needed by
# nothing else).
if ! /usr/bin/python3 -c 'import reportlab' 2>/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "python3-reportlab is missing: apt-get install --no-install-recommends python3-reportlab (as root)" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-reportlab >/dev/null
fi

cmake --build "$BUILD" --target report_bench >/dev/null
engine=$("$BUILD/bin/report_bench" --rows "$ROWS" --out "$OUT/engine.pdf" 2>/dev/null)
peer=$(/usr/bin/python3 "$HERE/reportlab_listing.py" --rows "$ROWS" --out "$OUT/reportlab.pdf")
peer="$peer file_mb=$(python3 -c "import os,sys; print(f'{os.path.getsize(sys.argv[1]) / 1e6:.1f}')" "$OUT/reportlab.pdf")"
echo "$engine"
echo "$peer"
if [ "${QT:-0}" = 1 ]; then
  "$BUILD/bin/report_bench" --rows "$ROWS" --out "$OUT/qt.pdf" --device qt 2>/dev/null
fi

python3 - "$engine" "$peer" <<'PY'
import sys
def fields(line):
    return dict(part.split("=", 1) for part in line.split()[1:])
e, r = fields(sys.argv[1]), fields(sys.argv[2])
wall = float(e['pages_per_s']) / float(r['pages_per_s'])
cpu = float(e['pages_per_cpu_s']) / float(r['pages_per_cpu_s'])
print(f"ratio pages_per_s={wall:.1f}x pages_per_cpu_s={cpu:.1f}x "
      f"peak_mb engine={e['peak_mb']} reportlab={r['peak_mb']} file_mb engine={e['file_mb']} reportlab={r['file_mb']}")
goal = wall >= 6 and cpu >= 6 and float(e['peak_mb']) < 100
print("goal (>= 6x pages/s on the clock and in CPU time, peak < 100 MB):", "met" if goal else "NOT met")
PY
