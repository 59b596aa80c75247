#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: host (ctest), the host's format check
# (clang-format), a short run of the archive fuzzer, UI logic (Vitest), the UI's lint (ESLint) and format check (Prettier), pages in Debian's Chromium
# (playwright-core), and the real application under Xvfb (WebKitWebDriver).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_node
install_apt_lists "$ROOT/scripts/deps/apt-packages.txt" "$ROOT/scripts/deps/apt-test-packages.txt"
install_npm_packages
install_validator_packages
build_all ON

status=0
run_suite() {
  echo "=== $1"
  shift
  "$@" || status=1
}
run_suite "host tests" "$ROOT/scripts/with-display.sh" ctest --test-dir "$ROOT/build" --output-on-failure -j "$JOBS"
run_suite "host format check" "$ROOT/scripts/check-host-format.sh"
run_suite "archive fuzzer (a short run)" "$ROOT/scripts/fuzz-archive-reader.sh" 5
run_suite "UI logic tests" bash -c "cd '$ROOT/ui' && npx vitest run"
run_suite "UI lint" bash -c "cd '$ROOT/ui' && npm run lint"
run_suite "UI format check" bash -c "cd '$ROOT/ui' && npm run format:check"
run_suite "page tests" bash -c "cd '$ROOT/ui' && npm run test:pages"
run_suite "application tests" "$ROOT/scripts/with-display.sh" node --test --test-concurrency=1 "$ROOT/tests/e2e/"
exit "$status"
