#!/usr/bin/env bash
# Runs the art image benchmark in Debian's Chromium (see README.md). Needs the web UI's npm packages.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ -d "$root/ui/node_modules" ] || (cd "$root/ui" && npm ci --no-audit --no-fund)
exec node "$root/ui/bench/art-images.mjs" "$@"
