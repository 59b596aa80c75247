#!/usr/bin/env bash
# Builds the archive reader's fuzz target with clang in build-fuzz/ and runs it for a few seconds
# (first argument, default 5) on the archives the extraction tests build, so that the target keeps building.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
seconds="${1:-5}"
fuzz="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTOVAR_FUZZ=ON \
  -DBUILD_TESTING=OFF >/dev/null || exit 1
ninja -C "$fuzz" -j "$JOBS" kestovar_archive_fuzz || exit 1
mkdir -p "$fuzz/corpus"
if [ -x "$ROOT/build/tests/host/zip_utils/zip_utils_tests" ]; then
  KESTOVAR_FUZZ_CORPUS="$fuzz/corpus" "$ROOT/build/tests/host/zip_utils/zip_utils_tests" >/dev/null ||
    { echo "the extraction tests failed while seeding the corpus" >&2; exit 1; }
fi
"$fuzz/src/zip_utils/kestovar_archive_fuzz" -max_len=65536 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$fuzz/" "$fuzz/corpus"
