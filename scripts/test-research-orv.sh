#!/usr/bin/env bash
# The study server's tests: the routes, static files, export and tools over loopback; then the
# load run with a SIGKILL in the middle, on SQLite and on two instances sharing PostgreSQL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
orv=$root/research-orv
bash "$root/scripts/research-orv-deps.sh"
cd "$orv"
bash tests/with-postgres.sh bash -c '
  set -e
  node --test tests/
  echo "-- load run, SQLite, SIGKILL and restart"
  node load/load-run.mjs --participants 60 --concurrency 12 --events 40 --kill-after 900
  echo "-- load run, two instances on PostgreSQL, SIGKILL and restart of one"
  node load/load-run.mjs --participants 60 --concurrency 12 --events 40 --kill-after 900 \
    --instances 2 --database-url "$TAVRO_ORV_TEST_DATABASE_URL"
'
