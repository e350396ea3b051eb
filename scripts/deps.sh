#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
# chromium renders the night's day report in its test (skipped without it).
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev python3 python3-serial ser2net chromium)
# scripts/fuzz.sh builds its targets with clang's libFuzzer.
[ "${1:-}" = --fuzz ] && packages=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "missing packages: ${missing[*]} (install them with apt-get)" >&2
  exit 1
fi
