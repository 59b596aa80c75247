#!/usr/bin/env bash
# Imports a generated world of about 500 MB through the real window's import dialog and prints the
# total time against unzip, the longest gap between animation frames and the web process's peak memory.
# Usage: bench/run_import_bench.sh   (KESTOVAR_BENCH_WORLD_MB sets another size)
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
[ -x "$repo/build/kestovar" ] || { echo "build the application first (README: Set-up)" >&2; exit 1; }
"$repo/scripts/with-display.sh" node "$repo/bench/import-bench.mjs"
