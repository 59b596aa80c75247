# Shared by the set-up scripts: the repository root and privileged commands.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc)"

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
  # Debian's own nodejs carries no npm; a Node.js from another Debian source brings its own.
  command -v npm >/dev/null || { as_root apt-get update -q; as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q npm; }
  node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 9) ? 0 : 1)' ||
    { echo "Kestovar's web UI needs Node.js 20.9 or newer; this machine has $(node --version)." >&2; exit 1; }
  (cd "$ROOT/ui" && npm ci --no-audit --no-fund)
}

build_all() {
  (cd "$ROOT/ui" && NEXT_TELEMETRY_DISABLED=1 npx next build)
  cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ninja -C "$ROOT/build" -j "$JOBS"
}
