#!/usr/bin/env bash
# Starts the research study server (configuration by TAVRO_ORV_* variables, see
# research-orv/README.md). On a fresh checkout it first installs what is missing and builds the
# site the participants are served.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -f "$root/build/site/editor/index-study.html" ] || [ ! -f "$root/build/site/research-orv-server/grader.mjs" ]; then
  bash "$root/scripts/install-deps.sh"
  bash "$root/scripts/build.sh"
fi
bash "$root/scripts/research-orv-deps.sh"
exec node "$root/research-orv/server/main.mjs"
