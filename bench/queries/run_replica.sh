#!/usr/bin/env bash
# The four report statements on a streaming hot standby against the same statements on its
# primary: a throw-away cluster filled at SCALE, a standby of it (pg_basebackup -R) on another
# port of the same machine, bench_queries on each, one after the other.
#   bench/queries/run_replica.sh [BUILD_DIR] [SCALE] [REPEAT]
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-$HERE/../../build}
SCALE=${2:-4167}
REPEAT=${3:-3}
YEAR=$(date +%Y)
export QT_QPA_PLATFORM=offscreen
export ESTORNOS_ROLE_PASSWORD=${ESTORNOS_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')}
CLUSTER="$HERE/../../scripts/pg-cluster.sh"

cmake --build "$BUILD" --target bench_queries >/dev/null
BENCH="$BUILD/bin/bench_queries"
PRIMARY=$(mktemp)
STANDBY=$(mktemp)
trap '"$CLUSTER" stop "$STANDBY"; "$CLUSTER" stop "$PRIMARY"; rm -f "$PRIMARY" "$STANDBY"' EXIT
"$CLUSTER" start "$PRIMARY" >/dev/null
PPORT=$(sed -n 's/^PORT=//p' "$PRIMARY")
psql -h 127.0.0.1 -p "$PPORT" -U postgres -d postgres -X -q -c "CREATE DATABASE bench_queries"
PG="host=127.0.0.1 port=$PPORT user=postgres dbname=bench_queries"
echo "== primary, filled at scale $SCALE ($PG)"
"$BENCH" --pg "$PG" --scale "$SCALE" --ano "$YEAR" --repeat "$REPEAT" || true
# The standby copies the filled cluster and then streams; its caches start cold, as the primary's
# did before its warm-up pass.
psql -h 127.0.0.1 -p "$PPORT" -U postgres -d bench_queries -X -q -c "CHECKPOINT"
"$CLUSTER" standby "$STANDBY" "$PRIMARY" >/dev/null
SPORT=$(sed -n 's/^PORT=//p' "$STANDBY")
echo "== standby ($(psql -h 127.0.0.1 -p "$SPORT" -U postgres -d bench_queries -X -A -t -c "SELECT 'in recovery: ' || pg_is_in_recovery()"))"
"$BENCH" --pg "host=127.0.0.1 port=$SPORT user=postgres dbname=bench_queries" --scale "$SCALE" --ano "$YEAR" --repeat "$REPEAT" || true
echo "== primary again"
"$BENCH" --pg "$PG" --scale "$SCALE" --ano "$YEAR" --repeat "$REPEAT" || true
