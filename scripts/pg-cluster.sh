#!/usr/bin/env bash
# Throw-away PostgreSQL cluster for one test run.
#   pg-cluster.sh start STATEFILE   initdb + start on a free loopback port; writes CONNINFO lines to STATEFILE
#   pg-cluster.sh standby STATEFILE PRIMARYSTATE
#                                   a streaming hot standby of that cluster (pg_basebackup -R) on
#                                   another free loopback port; same STATEFILE lines
#   pg-cluster.sh stop STATEFILE    stops the cluster and removes its folder
set -euo pipefail
cmd=$1; state=$2
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

new_dir() {
  dir=$(mktemp -d "/tmp/$1.XXXXXX")
  chmod 755 "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres:postgres "$dir"; fi
  port=""
  for _ in $(seq 1 50); do
    p=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then port=$p; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }
}

# Starts the server of $dir's data on $port, with the settings given beside the shared ones, and
# writes the state file.
serve() {
  as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200 $1" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  mkdir -p "$(dirname "$state")"
  printf 'DIR=%s\nPORT=%s\nCONNINFO=host=127.0.0.1 port=%s user=postgres dbname=postgres\n' "$dir" "$port" "$port" > "$state"
}

case "$cmd" in
start)
  new_dir estornos-pg
  as_pg "$PGBIN/initdb" -D "$dir/data" -A trust -E UTF8 --locale=C.UTF-8 --no-sync -U postgres >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  serve "-c synchronous_commit=off -c full_page_writes=off"
  echo "PostgreSQL test cluster on 127.0.0.1:$port ($dir)"
  ;;
standby)
  primary=${3:?primary state file}
  pport=$(sed -n 's/^PORT=//p' "$primary")
  [ -n "$pport" ] || { echo "no primary cluster in $primary" >&2; exit 1; }
  new_dir estornos-pg-standby
  # The primary's defaults stream already (wal_level replica, WAL senders, the replication lines of
  # initdb's pg_hba.conf); -R leaves standby.signal and primary_conninfo for the copy.
  as_pg "$PGBIN/pg_basebackup" -h 127.0.0.1 -p "$pport" -U postgres -D "$dir/data" -R -X stream -c fast --no-sync \
    >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
  serve "-c hot_standby=on"
  echo "PostgreSQL standby of 127.0.0.1:$pport on 127.0.0.1:$port ($dir)"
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
*) echo "usage: $0 start|stop STATEFILE | standby STATEFILE PRIMARYSTATE" >&2; exit 2;;
esac
