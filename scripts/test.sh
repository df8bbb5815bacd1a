#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: native unit tests, the host window
# under Xvfb, the editor's unit tests, the page test in headless Chromium and a short fuzz run.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export TAVRO_JOBS=${TAVRO_JOBS:-$(nproc)}
started=$(date +%s)
passed=()
failed=()

stage() {
  local name=$1
  shift
  local t0
  t0=$(date +%s)
  printf '\n== %s\n' "$name"
  if "$@"; then
    passed+=("$name")
    printf -- '-- %s: ok (%ss)\n' "$name" "$(($(date +%s) - t0))"
  else
    failed+=("$name")
    printf -- '-- %s: FAILED (%ss)\n' "$name" "$(($(date +%s) - t0))"
  fi
}

summary() {
  printf '\nSUMMARY: %d stages passed, %d failed%s in %ss\n' "${#passed[@]}" "${#failed[@]}" \
    "$([ ${#failed[@]} -gt 0 ] && printf ' (%s)' "${failed[*]}")" "$(($(date +%s) - started))"
}

stage "install" bash "$root/scripts/install-deps.sh" test || true
stage "build" bash "$root/scripts/build.sh"
if [ ${#failed[@]} -gt 0 ]; then
  summary
  exit 1
fi

export GSETTINGS_BACKEND=memory
stage "native tests" ctest --test-dir "$root/build/native" --output-on-failure -j "$TAVRO_JOBS" -LE e2e
stage "host window (Xvfb)" ctest --test-dir "$root/build/native" --output-on-failure -L e2e
stage "editor unit tests" npm --prefix "$root/editor" test --silent
stage "page test (Chromium)" npm --prefix "$root/editor" run --silent test:page
# Styles, merges, sizes and names through our import and export, against LibreOffice reading
# the same files; fails below 95 % agreement on any feature.
fidelity_corpus=()
[ -d "$root/../shared/corpus/excel-saved" ] && fidelity_corpus=(--corpus "$root/../shared/corpus/excel-saved")
stage "import fidelity (LibreOffice)" python3 "$root/formats/fidelity/fidelity.py" \
  --cli "$root/build/native/cli/tavro-calc" --threshold 95 "${fidelity_corpus[@]}"
stage "study server" bash "$root/scripts/test-research-orv.sh"
if [ -f "$root/scripts/fuzz.sh" ]; then
  stage "fuzz (short)" bash "$root/scripts/fuzz.sh" 45
fi

summary
[ ${#failed[@]} -eq 0 ]
