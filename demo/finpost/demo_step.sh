#!/bin/sh
# Financial posting step of the demo: gives the store a financial calendar,
# writes its field definition and instruction files, posts the day's POS
# totals with kv0fin4 and shows the business day's financial record.
#
#   demo_step.sh BIN_DIR DATA_DIR STORE_EXT
#
# The business day is the suite's date (the date of KV_NOW when it is set,
# else today); the calendar is twelve 4-4-5 periods from January 1 of that
# year (or the 364 days up to it on December 30 and 31). The store's POS
# totals must be in DATA_DIR/KVDPOS.STORE_EXT (the conversion writes them).
# The block file is KV_BLOCK when set, else DATA_DIR/KVBLOCK.
set -eu

if [ $# -ne 3 ]; then
  echo "usage: $0 BIN_DIR DATA_DIR STORE_EXT" >&2
  exit 2
fi
bin=${1%/}
data=${2%/}
ext=$3
here=$(cd "$(dirname "$0")" && pwd)

today=$(date +%Y-%m-%d)
if [ -n "${KV_NOW:-}" ]; then today=${KV_NOW%% *}; fi
year=${today%%-*}
start="$year-01-01"
day_of_year=$(date -d "$today" +%j | sed 's/^0*//')
if [ "$day_of_year" -gt 364 ]; then start=$(date -d "$today - 363 days" +%Y-%m-%d); fi

echo "== financial calendar of store $ext (business day $today)"
"$bin/kvcalendar" --start "$start" --orientation D --periods 4-4-5 --repeat 4 \
  --business-day "$today" --replace "$data/KVDFIN.$ext"

echo "== field definitions and instructions"
"$bin/kvfinsetup" --data-dir "$data/" --ext "$ext" "$here/setup.txt"

echo "== posting job kv0fin4"
block=${KV_BLOCK:-$data/KVBLOCK}
if [ ! -f "$block" ]; then
  "$bin/kvblock" --file "$block" new --data-dir "$data/" --program-dir "$bin/"
fi
# A standalone run that asks for the recalculation of every field, so that
# the register's totals are posted; it ends in the menu stand-in.
"$bin/kvblock" --file "$block" set run_state=2 handoff_code= store_ext="$ext" \
  next_program=KV0000 recalc_request=1
KV_BLOCK=$block KV_KEYS=${KV_KEYS-} "$bin/kv0fin4"

echo "== the business day's financial record"
record=$(( ($(date -d "$today" +%s) - $(date -d "$start" +%s) + 43200) / 86400 + 1 ))
"$bin/kvdump" "$data/KVDFIN.$ext" | awk -F, -v r="$record" 'NR == 1 || $1 == r' |
  cut -d, -f1-9,10,11,14,35,36,49,50,94
