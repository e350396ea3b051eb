#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it over its corpus (not part
# of CI; the corpus is replayed by the normal tests).
#   scripts/fuzz.sh block_file            run for 60 seconds
#   scripts/fuzz.sh block_file 600        run for 600 seconds
#   scripts/fuzz.sh block_file 10000000r  run 10 million inputs
# Targets: the fuzz/*_fuzz.cpp files (block_file, formula, key_script,
# register_fields, store_files, the line parsers telnet, rfc2217_client,
# rfc2217_server, and the poller's register_line, table_index, poll_setup).
# FUZZ_JOBS=N runs N processes side by side (a run count is shared out;
# their logs go to build-fuzz/TARGET-logs/). Findings are written to
# build-fuzz/TARGET-findings/; keep a fixed one in fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS|RUNSr]}
limit=${2:-60}
jobs=${FUZZ_JOBS:-1}
[ -f "fuzz/${target}_fuzz.cpp" ] || { echo "no fuzz target fuzz/${target}_fuzz.cpp" >&2; exit 2; }
scripts/deps.sh --fuzz
out=build-fuzz
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DKV_FUZZ=ON \
  -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build "$out" -j"$(nproc)" --target "${target}_fuzz" >/dev/null
mkdir -p "$out/$target-findings" "$out/$target-corpus" "fuzz/corpus/$target"
# The longest input worth trying: a formula is at most 50 bytes twice and
# its records; a store file a few records; the rest a line or a block.
case $target in
  formula) max_len=160 ;;
  store_files | table_index) max_len=3000 ;;
  telnet | rfc2217_client | rfc2217_server) max_len=4096 ;;  # a few network reads
  poll_setup) max_len=400 ;;
  register_line) max_len=2048 ;;  # a few exchanges of the dialogue
  *) max_len=1024 ;;
esac
if [[ $limit == *r ]]; then
  run=(-runs="$(((${limit%r} + jobs - 1) / jobs))")
else
  run=(-max_total_time="$limit")
fi
[ "$jobs" -gt 1 ] && run+=(-jobs="$jobs" -workers="$jobs")
# New inputs go to the scratch corpus; the repository's corpus is read only.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
root=$PWD
mkdir -p "$out/$target-logs"
cd "$out/$target-logs"
"$root/$out/bin/${target}_fuzz" "${run[@]}" -max_len="$max_len" -print_final_stats=1 \
  -artifact_prefix="$root/$out/$target-findings/" "$root/$out/$target-corpus" "$root/fuzz/corpus/$target"
