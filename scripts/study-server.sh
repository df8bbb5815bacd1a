#!/usr/bin/env bash
# Starts the research study server (configuration by TAVRO_ORV_* variables, see research-orv/README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/research-orv-deps.sh"
exec node "$root/research-orv/server/main.mjs"
