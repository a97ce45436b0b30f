#!/usr/bin/env bash
# The four report statements against their floor on SQLite and PostgreSQL, one calendar year of
# about one million document items in company 1's scope (demo data at SCALE items per company and
# month; companies 1 and 2 share a CGC, so 41667 gives 1 000 000 a year). Each statement runs
# beside the floor in the same session, three times; the best runs count. On a shared machine the
# CPU seconds are the steadier figure.
#   bench/queries/run_bench.sh [BUILD_DIR] [SCALE] [DATA_DIR]
# With FIRST_PAGE=1 the same databases time the preview's first page of the two listings, for one
# month and for the whole year, beside their statements (bench_queries --first-page); with XLSX=1
# they write the year's listings as CSV and as a spreadsheet (bench_queries --xlsx).
# With ANOS=N the databases hold the N years before the reported one as well (bench_queries
# --anos; default 1), and with PARTICIONAR=1 the PostgreSQL documents are partitioned by year
# (--particionar). The SQLite database is kept in DATA_DIR for later runs. PostgreSQL runs on
# the database named by ESTORNOS_BENCH_PG (a conninfo) when set, else on a throw-away cluster
# filled for this run; extra server settings for the session go in ESTORNOS_BENCH_PG_SET (e.g.
# "jit=off work_mem=64MB").
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../../build}
SCALE=${2:-41667}
ANOS=${ANOS:-1}
DATA=${3:-/tmp/estornos-bench-queries-$SCALE$([ "$ANOS" != 1 ] && echo "-$ANOS")}
YEAR=$(date +%Y)
export QT_QPA_PLATFORM=offscreen
export ESTORNOS_ROLE_PASSWORD=${ESTORNOS_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')}

cmake --build "$BUILD" --target bench_queries >/dev/null
BENCH="$BUILD/bin/bench_queries"
MODE=(--anos "$ANOS")
[ -n "${FIRST_PAGE:-}" ] && MODE+=(--first-page)
[ -n "${XLSX:-}" ] && MODE+=(--xlsx)

echo "== SQLite ($DATA)"
"$BENCH" --sqlite "$DATA" --scale "$SCALE" --ano "$YEAR" --repeat 3 "${MODE[@]}" || true

PG=${ESTORNOS_BENCH_PG:-}
STATE=""
if [ -z "$PG" ]; then
  STATE=$(mktemp)
  trap '"$HERE/../../scripts/pg-cluster.sh" stop "$STATE"; rm -f "$STATE"' EXIT
  "$HERE/../../scripts/pg-cluster.sh" start "$STATE" >/dev/null
  PORT=$(sed -n 's/^PORT=//p' "$STATE")
  psql -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -X -q -c "CREATE DATABASE bench_queries"
  PG="host=127.0.0.1 port=$PORT user=postgres dbname=bench_queries"
fi
SETS=()
[ -n "${PARTICIONAR:-}" ] && SETS+=(--particionar)
for s in ${ESTORNOS_BENCH_PG_SET:-}; do SETS+=(--set "$s"); done
echo "== PostgreSQL ($PG) ${ESTORNOS_BENCH_PG_SET:-server defaults}"
"$BENCH" --pg "$PG" --scale "$SCALE" --ano "$YEAR" --repeat 3 "${MODE[@]}" "${SETS[@]}" || true
