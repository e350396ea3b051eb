#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it over its corpus (not part
# of CI; the corpus is replayed by the normal tests).
#   scripts/fuzz.sh formula          run for 60 seconds
#   scripts/fuzz.sh formula 600      run for 600 seconds
#   scripts/fuzz.sh formula 10000000r  run 10 million inputs
# Findings are written to build-fuzz/TARGET-findings/; keep a fixed one in
# fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS|RUNSr]}
limit=${2:-60}
scripts/deps.sh --fuzz
out=build-fuzz
mkdir -p "$out/$target-findings" "$out/$target-corpus"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined,float-cast-overflow -fno-sanitize-recover=all
       -Isrc -Ifuzz)
clang++-14 "${flags[@]}" src/"$target"/*.cpp src/base/*.cpp fuzz/"$target"_entry.cpp fuzz/"$target"_fuzz.cpp \
  -o "$out/${target}_fuzz"
if [[ $limit == *r ]]; then
  run=(-runs="${limit%r}")
else
  run=(-max_total_time="$limit")
fi
# New inputs go to the scratch corpus; the repository's corpus is read only.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$out/${target}_fuzz" "${run[@]}" -max_len=160 -print_final_stats=1 \
  -artifact_prefix="$out/$target-findings/" "$out/$target-corpus" "fuzz/corpus/$target"
