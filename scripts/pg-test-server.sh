#!/usr/bin/env bash
# A private PostgreSQL server for one test run.
#   pg-test-server.sh start DIR   initdb into DIR/data, start the server with
#                                 its Unix socket in DIR and no TCP listener,
#                                 write the connection text to DIR/conninfo
#   pg-test-server.sh stop DIR    stop that server by its process id
# With a third argument "per-run" the folder is DIR-<run>, where <run> is
# QUTOVU_PG_RUN or else the calling process (ctest, which also starts the
# tests that read the folder): every test run gets a fresh folder of its
# own, so two runs in one build folder never stop each other's server; stop
# then also removes the folder.
# PostgreSQL refuses to run as root: as root the server runs as the
# unprivileged user `postgres` that the Debian package creates. Start fails
# (exit status 1) when the server cannot be started; nothing is skipped.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR [per-run]" >&2
  exit 2
fi
perrun=0
if [ "${3:-}" = "per-run" ]; then
  perrun=1
  dir="$dir-${QUTOVU_PG_RUN:-$PPID}"
fi

bindir=""
for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V); do bindir=$d; done
if [ -z "$bindir" ] && command -v pg_ctl >/dev/null; then bindir=$(dirname "$(command -v pg_ctl)"); fi
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server programs not found (install the package postgresql)" >&2
  exit 1
fi

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  local pidfile="$dir/data/postmaster.pid"
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(head -n 1 "$pidfile")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -QUIT "$pid" 2>/dev/null || true
  fi
  return 0
}

case "$cmd" in
start)
  stop_server
  rm -rf "$dir"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
      echo "running as root, but the user postgres does not exist" >&2
      exit 1
    fi
    chown postgres "$dir"
    # The server user must reach the folder through every parent.
    p=$dir
    while [ "$p" != "/" ]; do
      p=$(dirname "$p")
      if ! runuser -u postgres -- test -x "$p"; then
        echo "the user postgres cannot enter $p" >&2
        exit 1
      fi
    done
  fi
  # The socket names the port; without TCP a port only has to be free in DIR.
  port=$(( 20000 + RANDOM % 20000 ))
  if ! as_server_user "$bindir/initdb" -D "$dir/data" -U qutovu --auth=trust -E UTF8 --locale=C.UTF-8 \
       >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    echo "initdb failed" >&2
    exit 1
  fi
  if ! as_server_user "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
       -o "-k $dir -p $port -c listen_addresses= -c fsync=off -c max_connections=200" start >"$dir/pg_ctl.log" 2>&1; then
    cat "$dir/pg_ctl.log" "$dir/server.log" >&2 || true
    echo "the PostgreSQL test server did not start" >&2
    exit 1
  fi
  echo "host=$dir port=$port user=qutovu dbname=postgres" >"$dir/conninfo"
  chmod 644 "$dir/conninfo"
  echo "PostgreSQL test server: $(cat "$dir/conninfo") pid $(head -n 1 "$dir/data/postmaster.pid")"
  ;;
stop)
  stop_server
  if [ "$perrun" -eq 1 ]; then rm -rf "$dir"; fi
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
