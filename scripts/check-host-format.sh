#!/usr/bin/env bash
# Fails, naming the lines, when a C++ file of the host, its tests or benchmarks is not as .clang-format lays it out.
# `clang-format -i FILE` lays a file out.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
cd "$ROOT"
git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
