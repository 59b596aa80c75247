#!/usr/bin/env bash
# Builds and runs the packaging benchmark: package_pack against zip and 7zz, extraction
# against unzip, folder copy against cp -r, on a generated tree of about 250 MB.
# Usage: bench/run_packaging_bench.sh [work folder, default a fresh temporary one]
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTOVAR_BENCH_BUILD:-$repo/build-bench}"
work="${1:-$(mktemp -d /tmp/kestovar-bench.XXXXXX)}"
trap 'rm -rf "$work"' EXIT

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTOVAR_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" --quiet kestovar_packaging_bench
"$build/src/zip_utils/kestovar_packaging_bench" "$work"
