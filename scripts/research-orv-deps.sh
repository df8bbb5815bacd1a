#!/usr/bin/env bash
# Installs the study package's npm packages from its lock file when they are missing or older.
set -euo pipefail
dir=$(cd "$(dirname "$0")/../research-orv" && pwd)
if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
  npm --prefix "$dir" ci --no-audit --no-fund --loglevel=error
fi
