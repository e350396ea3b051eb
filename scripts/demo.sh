#!/usr/bin/env bash
# Builds the suite and runs a demo installation in a scratch directory:
# a register simulator on loopback, the nightly cycle for one store through
# the job queue (poll, convert, internal totals, post, close), then what the
# jobs left behind.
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
# The cycle runs after midnight: it polls, converts and posts the day that
# has just ended (Monday 4 January 1988) and closes it, so that the store's
# calendar moves on to the day of the poll.
export PATH="$bin:$PATH" KV_BLOCK="$demo/KVBLOCK" KV_NOW="1988-01-05 01:30:00"
has() { [ -x "$bin/$1" ]; }
section() { printf '\n=== %s ===\n' "$1"; }

section "A block for store 1, wired straight to the register"
kvblock new --data-dir "$demo/data/" --program-dir "$bin/" store_number=1 labour_option=Y recalc_request=1 \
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
if has kv0int && has kvintdef && has kvcalendar; then
  section "Internal totals: the store's own totals"
  # KV0INT sums them over the files the conversion wrote, posts them into
  # KVDPOS and hands control to the posting job, which returns to the queue.
  kvintdef --data-dir "$demo/data/" --ext 001 "$root/demo/internal/totals.txt"
  grep -v '^#' "$root/demo/internal/totals.txt" | sed 's/^/  | /'
  jobs+=(KV0INT)
fi
[ ${#jobs[@]} -gt 0 ] || jobs=(KV0RQUE)
# The store's financial calendar: business day Monday 4 January.
calendar_view() { kvdump --calendar data/KVDFIN.001; }
if has kv0fin4 || has kv0close || has kv0int; then
  kvcalendar --start 1988-01-01 --orientation D --periods 4-4-5 --repeat 4 --business-day 1988-01-04 \
    --replace data/KVDFIN.001 >/dev/null
  calendar_view >calendar-before.csv
fi
# queue JOB...: one run of the job queue for store 1 with these jobs.
queue() {
  kv0dque --init stores=1 "jobs=$*" poll_date=0105 year_text=1988
  kv0dque >>screen.txt 2>&1 || true
  tr -d '\r' <KVDQUE | grep '^done=' | sed 's/^/  /'
}

section "Nightly cycle through the job queue: ${jobs[*]}"
queue "${jobs[@]}"
later=()
has kv0fin4 && later+=(KV0FIN4)
has kv0close && later+=(KV0CLOSE)
if [ ${#later[@]} -gt 0 ]; then
  # The posting set-up names the totals as the conversion gave them, so a
  # store is set up once its first conversion has run.
  if [ -f data/KVDPOS.001 ]; then
    section "Posting set-up of store 1 (once, from the names of the converted totals)"
    kvfinsetup --data-dir "$demo/data/" --ext 001 "$root/demo/finpost/setup.txt"
  fi
  section "The cycle goes on: ${later[*]}"
  queue "${later[@]}"
fi
echo "(the jobs' screens are in $demo/screen.txt; its last lines:)"
grep -v '^ *$' screen.txt | tail -12 | sed 's/^/  | /'

section "Block after the cycle"
kvblock show | grep -E '^(poll_result|next_program|store_ext|polled_flags)' || true

if [ -f data/KVDCOMX ]; then
  section "Communications log (data/KVDCOMX; the 81 header lines of the index build left out)"
  tr -d '\r' <data/KVDCOMX | grep -v -e 'Header Received' -e '^ *[0-9]* *[0-9]* *[0-9]* *[0-9]* *[0-9]* *[0-9]* *-\?[0-9]*$' -e '^$'
fi
if [ -f data/KVDFIN.001 ]; then
  section "The day posted: 4 January's financial record (fields 1, 2, 5, 26, 27, 40, 41 and 85)"
  kvdump data/KVDFIN.001 | awk -F, 'NR == 1 || $1 == 4' | cut -d, -f1-9,10,11,14,35,36,49,50,94
fi
for f in KVDINTRN KVDPOS KVDHOUR KVDITEM; do
  if ls data/$f.* >/dev/null 2>&1; then
    case $f in
      KVDPOS) note=" (the close cleared the counts and amounts and kept the names)" ;;
      KVDITEM) note=" (the close emptied the day's fields 6-10)" ;;
      *) note="" ;;
    esac
    section "$f$note"
    kvdump data/$f.001 | head -30
  fi
done
if [ -f calendar-before.csv ]; then
  section "The calendar around the business day before the cycle"
  cat calendar-before.csv
  section "... and after the close: 5 January is the business day (<)"
  calendar_view
fi
[ -f KVDELOG ] && { section "Error log"; tr -d '\r' <KVDELOG; }
echo
echo "The demo installation is in $demo"
