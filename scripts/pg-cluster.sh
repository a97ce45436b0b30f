#!/usr/bin/env bash
# Throw-away PostgreSQL cluster for one test run.
#   pg-cluster.sh start STATEFILE   initdb + start on a free loopback port; writes CONNINFO lines to STATEFILE
#   pg-cluster.sh stop STATEFILE    stops the cluster and removes its folder
set -euo pipefail
cmd=$1; state=$2
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

case "$cmd" in
start)
  dir=$(mktemp -d /tmp/estornos-pg.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
  port=""
  for _ in $(seq 1 50); do
    p=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
  as_pg "$PGBIN/initdb" -D "$dir/data" -A trust -E UTF8 --locale=C.UTF-8 --no-sync -U postgres >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  mkdir -p "$(dirname "$state")"
  printf 'DIR=%s\nPORT=%s\nCONNINFO=host=127.0.0.1 port=%s user=postgres dbname=postgres\n' "$dir" "$port" "$port" > "$state"
  echo "PostgreSQL test cluster on 127.0.0.1:$port ($dir)"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(sed -n 's/^DIR=//p' "$state")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
  fi
  rm -f "$state"
  ;;
*) echo "usage: $0 start|stop STATEFILE" >&2; exit 2;;
esac
