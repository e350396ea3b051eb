#!/usr/bin/env bash
# Builds the suite and runs a demo installation in a scratch directory:
# a register simulator on loopback, the nightly cycle for one store through
# the job queue (poll, convert, post), then what the jobs left behind.
#   scripts/demo.sh [SCRATCH_DIR]      (default: ./demo-run, made anew)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target programs -j"$(nproc)" >/dev/null
bin=$root/build/bin
demo=${1:-$root/demo-run}
rm -rf "$demo"
mkdir -p "$demo/data"
cd "$demo"
export PATH="$bin:$PATH" KV_BLOCK="$demo/KVBLOCK" KV_NOW="1988-01-04 23:30:00"
has() { [ -x "$bin/$1" ]; }
section() { printf '\n=== %s ===\n' "$1"; }

section "A block for store 1, wired straight to the register"
kvblock new --data-dir "$demo/data/" --program-dir "$bin/" store_number=1 labour_option=Y \
  'store_table[1][1]=1' 'store_table[1][6]=DIRECT' 'store_table[1][7]=001'
kvblock show | grep -E '^(run_state|data_dir|program_dir|store_table)'

jobs=()
if has kv0pncr3 && has regsim; then
  section "Register simulator"
  regsim --listen 127.0.0.1:0 --mode direct --scale 50 --tables "$root/demo/store-day.txt" \
    --port-file regsim.port >regsim.log 2>&1 &
  sim=$!
  trap 'kill $sim 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s regsim.port ] && break; sleep 0.05; done
  export KV_COM1="rfc2217://127.0.0.1:$(cat regsim.port)"
  echo "KV_COM1=$KV_COM1"
  # Poll list: positions 16 on hold the tables of the day.
  kvpollset --data-dir "$demo/data/" --ext 001 - - - - - - - - - - - - - - - 5 16 17 18 24 25 29 31 33 34 60 61 62
  # The sales items the back office keeps for the register's PLUs.
  kvstoreday items "$root/demo/store-day.txt" "$demo/data/KVDITEM.001"
  jobs+=(KV0PNCR3)
fi
has kv0dncr3 && jobs+=(KV0DNCR3)
[ ${#jobs[@]} -gt 0 ] || jobs=(KV0RQUE)

section "Nightly cycle through the job queue: ${jobs[*]}"
kv0dque --init stores=1 "jobs=${jobs[*]}" poll_date=0104 year_text=1988
kv0dque >screen.txt 2>&1 || true
echo "(the jobs' screens are in $demo/screen.txt; its last lines:)"
grep -v '^ *$' screen.txt | tail -8 | sed 's/^/  | /'
cat KVDQUE

section "Block after the cycle"
kvblock show | grep -E '^(poll_result|next_program|store_ext|polled_flags)' || true

if [ -f data/KVDCOMX ]; then
  section "Communications log (data/KVDCOMX; the 81 header lines of the index build left out)"
  tr -d '\r' <data/KVDCOMX | grep -v -e 'Header Received' -e '^ *[0-9]* *[0-9]* *[0-9]* *[0-9]* *[0-9]* *[0-9]* *-\?[0-9]*$' -e '^$'
fi
for f in KVDPOS KVDHOUR KVDITEM; do
  if ls data/$f.* >/dev/null 2>&1; then section "$f"; kvdump data/$f.001 | head -30; fi
done
if has kv0fin4 && [ -x "$root/demo/finpost/demo_step.sh" ]; then
  section "Financial calendar, posting instructions and the posting job"
  "$root/demo/finpost/demo_step.sh" "$bin" "$demo/data/" 001 >posting.txt 2>&1
  echo "(the posting job's screen is in $demo/posting.txt)"
  sed -n '/^== the business/,$p' posting.txt
fi
[ -f KVDELOG ] && { section "Error log"; tr -d '\r' <KVDELOG; }
echo
echo "The demo installation is in $demo"
