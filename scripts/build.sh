#!/usr/bin/env bash
# Builds everything: the engine module for the editor, the editor document, then the native
# programs (the host compiles the built site into itself, so it comes last).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TAVRO_JOBS:-$(nproc)}
export TAVRO_JOBS=$jobs

step() { printf '\n== %s\n' "$*"; }

step "engine (WebAssembly)"
bash "$root/scripts/build-wasm.sh"

step "editor"
cd "$root/editor"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
npm run --silent build

step "study server packages"
bash "$root/scripts/research-orv-deps.sh"

step "native"
cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/native" -j "$jobs"
