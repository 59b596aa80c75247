#!/usr/bin/env bash
# Installs what is missing, builds the web UI and the host (without its tests), and starts Kestovar.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_node
install_apt_lists "$ROOT/scripts/deps/apt-packages.txt"
install_npm_packages
build_all OFF
exec "$ROOT/build/kestovar" "$@"
