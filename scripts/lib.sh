# Shared by the set-up scripts: the repository root, the Node.js check and privileged commands.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

# Debian 12's own Node.js is 18 and comes without npm; the web UI's build needs Node.js 20.9 or newer.
require_node() {
  local found="none"
  if command -v node >/dev/null; then
    found="$(node --version)"
    if node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 9) ? 0 : 1)' &&
      command -v npm >/dev/null; then
      return 0
    fi
  fi
  cat >&2 <<MESSAGE
Kestovar's web UI needs Node.js 20.9 or newer with npm; this machine has Node.js: $found, npm: $(command -v npm || echo none).
Debian 12's own nodejs package is version 18. Install Node.js 20 or 22 first (see "Set-up" in README.md), then run this again.
MESSAGE
  exit 1
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages named in the given lists that are not installed yet.
install_apt_lists() {
  local wanted=() missing=()
  for list in "$@"; do
    while read -r name; do [ -n "$name" ] && wanted+=("$name"); done < "$list"
  done
  for name in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" || missing+=("$name")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

install_npm_packages() {
  (cd "$ROOT/ui" && npm ci --no-audit --no-fund)
}

# The public validator the application tests run on packaged archives, from its own lock file.
install_validator_packages() {
  (cd "$ROOT/tests/validator" && npm ci --no-audit --no-fund)
}

# build_all ON|OFF: the web UI's export, then the host, with or without the host's tests.
build_all() {
  (cd "$ROOT/ui" && NEXT_TELEMETRY_DISABLED=1 npx next build)
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING="$1"
  ninja -C "$ROOT/build" -j "$JOBS"
}
