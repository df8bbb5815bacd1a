#!/usr/bin/env bash
# Times the XLSX import on a 100,000-row, 10-column workbook (values and formulas) against
# gnumeric's ssconvert and LibreOffice headless reading the same file. Run by hand.
# Usage: bench-import.sh [rows]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-100000}
build="$root/build/bench-import"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=OFF \
  -DTAVRO_BUILD_BENCH=OFF -DTAVRO_BUILD_HOST=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${TAVRO_JOBS:-2}" --target tavro-import-bench >/dev/null
bench="$build/formats/tavro-import-bench"

file="$work/bench.xlsx"
python3 "$root/formats/bench/make_import_bench_xlsx.py" "$file" "$rows"
echo "workbook: $rows rows x 10 columns, $(stat -c %s "$file") bytes"
# The host refuses more than 440,000 cells; the benchmark lifts that limit to time the reader.
cells=$((rows * 10 + 1))
"$bench" "$file" --max-cells "$cells"

ours="$bench $file --max-cells $cells"
if command -v ssconvert >/dev/null; then
  echo "== ours vs ssconvert (xlsx to csv)"
  farm-bench -n 3 --timeout 900 --vs "ssconvert $file $work/gnumeric.csv" -- $ours
else
  echo "ssconvert not installed (scripts/install-deps.sh test)"
fi
if command -v soffice >/dev/null; then
  echo "== ours vs LibreOffice headless (xlsx to csv)"
  farm-bench -n 3 --timeout 900 \
    --vs "soffice --headless -env:UserInstallation=file://$work/lo --convert-to csv --outdir $work/lo-out $file" \
    -- $ours
else
  echo "soffice not installed (scripts/install-deps.sh test)"
fi
