#!/usr/bin/env bash
# Runs the whole-run packaging benchmark in the real window (see README.md): a generated 500 MB world
# packaged through the host, by phase, against zip -r -6. Needs a built application and a display
# (it starts its own Xvfb), the web UI's npm packages, zip and xdotool.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ -d "$root/ui/node_modules" ] || (cd "$root/ui" && npm ci --no-audit --no-fund)
exec "$root/scripts/with-display.sh" node "$root/bench/packaging-run.mjs" "$@"
