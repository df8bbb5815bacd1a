#!/usr/bin/env bash
# Builds every libFuzzer target (*_fuzz) with clang and runs each briefly.
# Usage: fuzz.sh [total seconds, shared between the targets] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build="$root/build/fuzz"
jobs=${TAVRO_JOBS:-2}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVRO_BUILD_FUZZ=ON -DTAVRO_SANITIZE=ON -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF -DTAVRO_BUILD_HOST=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\([A-Za-z0-9_]*_fuzz\): phony$/\1/p' | grep -v '^cmake_' | sort -u)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

per=$((seconds / ${#targets[@]}))
[ "$per" -ge 1 ] || per=1
status=0
for target in "${targets[@]}"; do
  exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  corpus=$(mktemp -d)
  echo "-- $target for ${per}s"
  # Seeds, when a target has them: a folder corpus-<target> beside its source.
  seeds=$(find "$root" -path "$root/build" -prune -o -type d -name "corpus-$target" -print | head -n 1)
  if ! "$exe" -max_total_time="$per" -max_len=65536 -print_final_stats=1 "$corpus" ${seeds:+"$seeds"} 2>"$corpus.log"; then
    tail -n 40 "$corpus.log"
    status=1
  else
    grep -E 'stat::number_of_executed_units' "$corpus.log" || true
  fi
  rm -rf "$corpus" "$corpus.log"
done
exit $status
