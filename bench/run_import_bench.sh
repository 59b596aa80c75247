#!/usr/bin/env bash
# Imports generated content (a world of about 500 MB, an add-on of 30,000 files with 29 languages of texts,
# 30,000 small files, packs of 50,000 and 200,000 entries) through the real window's import dialog and prints
# each time against unzip of the same archive, the longest gap between animation frames and the web process's
# peak memory.
# Usage: bench/run_import_bench.sh   (KESTOVAR_BENCH_WORLD_MB sets another world size, KESTOVAR_BENCH_ROWS
# a comma-separated choice of world, texts, small and entries; KESTOVAR_BENCH_ANCHOR_BINARY another build
# imported with in the same turns)
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
[ -x "$repo/build/kestovar" ] || { echo "build the application first (README: Set-up)" >&2; exit 1; }
"$repo/scripts/with-display.sh" node "$repo/bench/import-bench.mjs"
