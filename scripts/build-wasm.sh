#!/usr/bin/env bash
# Builds the engine to WebAssembly and places the module in the served site (build/site/engine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/wasm
site=${TAVRO_SITE_DIR:-$root/build/site}
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# The emscripten optimizer runs under the machine's Node and needs Debian's node modules.
export NODE_PATH=/usr/share/nodejs
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF -DTAVRO_BUILD_HOST=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR=node >/dev/null
fi
cmake --build "$build" --target tavro_engine_wasm -j "${TAVRO_JOBS:-2}"
mkdir -p "$site/engine"
cp "$build/engine/bindings/tavro-engine.js" "$build/engine/bindings/tavro-engine.wasm" "$site/engine/"
echo "engine module: $site/engine/tavro-engine.{js,wasm}"
