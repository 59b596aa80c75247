#!/usr/bin/env bash
# Builds and runs the packaging benchmark: package_pack against 7zz and zip, extraction
# against unzip, folder copy against cp -r (see bench/README.md).
# Usage: bench/run_packaging_bench.sh [work folder, default a fresh temporary one] [folder of real content]
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTOVAR_BENCH_BUILD:-$repo/build-bench}"
work="${1:-$(mktemp -d /tmp/kestovar-bench.XXXXXX)}"
trap 'rm -rf "$work"' EXIT

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTOVAR_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" --quiet kestovar_packaging_bench
"$build/src/zip_utils/kestovar_packaging_bench" "$work" ${2:+"$2"}
