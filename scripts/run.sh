#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tavro Calculate. Without a display it serves the
# editor page on 127.0.0.1 for a browser instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${TAVRO_PORT:-8080}

bash "$root/scripts/install-deps.sh" build
bash "$root/scripts/build.sh"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/native/host/tavro-calculate" "$@"
fi
echo
echo "No display found, so the desktop window cannot open."
echo "Serving the editor instead: open http://127.0.0.1:$port/editor/index-study.html in a browser (Ctrl+C stops)."
exec node "$root/editor/tools/serve.mjs" --port "$port" --root "$root/build/site"
