#!/usr/bin/env bash
# The poll soak: 1000 seeded store days polled in-process over a simulated
# line with noise (1% of the characters lost or changed), carrier drops and
# silences, on the fake clock (about five minutes). Prints the share of
# calls that succeeded and the NAK and resynchronise counts; fails when a
# table was marked received that is not the register's byte for byte, or a
# failed call did not end "Unsuccessful." with poll result "N".
#   scripts/soak.sh                 1000 days, seed 2026, noise 10 in 1000
#   scripts/soak.sh 200 7 1         200 days, seed 7, noise 1 in 1000
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j4 --target test_poller >/dev/null
KV_SOAK_POLLS=${1:-1000} KV_SOAK_SEED=${2:-2026} KV_SOAK_NOISE=${3:-10} \
  build/bin/test_poller --gtest_filter='PollSoak.NoisyLine*' --gtest_brief=1
