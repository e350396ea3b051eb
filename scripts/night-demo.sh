#!/usr/bin/env bash
# Builds the suite and runs the night of a demo installation of 32 stores
# against simulated registers on loopback: eight lines at once (four direct
# cables, four modems), four stores a line, each line's register with a day
# of its own; two lines drop the first call, so that two stores need their
# second call. About seven and a half minutes, with the night's progress
# from its first second (drawn in place on a terminal, a line per event
# otherwise); it ends with the summary and the path of the day report, a
# page per store that a manager reads in the morning.
#   scripts/night-demo.sh [SCRATCH_DIR]      (default: ./night-demo-run, made anew)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# The build says one line; its whole output only when it fails.
echo "=== building the programs (build/night-demo-build.log)"
mkdir -p "$root/build"
build_log=$root/build/night-demo-build.log
if ! { cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$root/build" --target programs -j"$(nproc)"; } >"$build_log" 2>&1; then
  tail -n 40 "$build_log"
  exit 1
fi
bin=$root/build/bin
demo=${1:-$root/night-demo-run}
rm -rf "$demo"
mkdir -p "$demo/data" "$demo/registers"
cd "$demo"
# The night runs after midnight: it polls, converts, posts and closes the
# day that has just ended (Monday 4 January 1988).
export PATH="$bin:$PATH" KV_NOW="1988-01-05 00:30:00"
# The stores' lines for the system log go to a file of the demo.
export KV_SYSLOG="$demo/syslog.txt"
lines=8
stores=32

# A register's day: the demo store day with its sales, transactions,
# register totals and labour hours scaled by a factor, and the quantities
# sold of its PLUs so that they cover net sales as on a real day, all but
# what goes through open keys and discounts (each sale at its own price;
# a PLU's total holds at most 999.99 on the register).
store_day() {
  awk -v f="$1" -v items=7.1 -F', *' '
    function sold(count, amount, at) {
      price = amount / count
      n = int(count * f * items + 0.5)
      if (n * price > 999.99) n = int(999.99 / price)
      return n ", " sprintf("%.2f", price * n) at
    }
    /^\[/ { section = $0 }
    section ~ /^\[plu\]/ && /^plu =/ && NF >= 5 && $4 ~ /^[0-9]+$/ {
      rest = ""
      for (i = 6; i <= NF; i++) rest = rest ", " $i
      print $1 ", " $2 ", " $3 ", " sold($4, $5, rest); next }
    section ~ /^\[plu\]/ && /^sale =/ {
      out = $1
      for (i = 2; i < NF - 1; i++) out = out ", " $i
      print out ", " sold($(NF - 1), $NF, ""); next }
    section ~ /^\[totals\]/ && /^total =/ {
      split($3, amount, " ")
      print $1 ", " int($2 * f + 0.5) ", " sprintf("%.2f", amount[1] * f); next }
    section ~ /^\[hourly\]/ && /^hour =/ {
      out = $1 ", " sprintf("%.2f", $2 * f)
      for (i = 3; i <= NF; i++) out = out ", " int($i * f + 0.5)
      print out; next }
    section ~ /^\[labour\]/ && /^employee =/ {
      out = $1 ", " $2 ", " $3
      for (i = 4; i <= NF; i++) { split($i, jh, " "); out = out ", " jh[1] " " sprintf("%.2f", jh[2] * f) }
      print out; next }
    { print }' "$root/demo/store-day.txt"
}

# Line l's register day is the demo day times this factor (0.65-1.35).
line_factor() { awk -v l="$1" 'BEGIN { printf "%.2f", 0.55 + 0.1 * l }'; }

echo "=== $lines simulated registers on loopback"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
urls=()
for l in $(seq $lines); do
  store_day "$(line_factor "$l")" >"registers/day-$l.txt"
  mode=direct
  [ "$l" -gt 4 ] && mode=modem
  faults=()
  # Lines 3 and 6 drop the carrier in the first call's second table.
  if [ "$l" = 3 ] || [ "$l" = 6 ]; then faults=(--fault drop-after-blocks=3 --fault-calls 1); fi
  regsim --listen 127.0.0.1:0 --mode "$mode" --scale 50 --dial-seconds 1 --tables "registers/day-$l.txt" \
    "${faults[@]}" --port-file "registers/line-$l.port" >"registers/line-$l.log" 2>&1 &
  pids+=($!)
done
for l in $(seq $lines); do
  for _ in $(seq 100); do [ -s "registers/line-$l.port" ] && break; sleep 0.05; done
  urls+=("rfc2217://127.0.0.1:$(cat "registers/line-$l.port")")
  echo "  line $l: ${urls[-1]} ($([ "$l" -gt 4 ] && echo modem || echo direct))"
done

echo "=== the installation: $stores stores, store N on line (N-1) mod $lines + 1"
args=()
pins=""
# The stores' names as the menu keeps them (store table field 2).
streets=("Harbour Road" "Station Square" "Mill Lane" "Market Street" "Church Hill" "Bridge End" "Park Parade" "Castle Gate")
for s in $(seq $stores); do
  l=$(( (s - 1) % lines + 1 ))
  ext=$(printf '%03d' "$s")
  if [ "$l" -gt 4 ]; then phone="555$(printf '%04d' "$s")"; else phone=DIRECT; fi
  args+=("store_table[$s][6]=$phone" "store_table[$s][7]=$ext")
  pins+=" $s:$l"
  args+=("store_table[$s][2]=${streets[(s - 1) % ${#streets[@]}]} $(( (s - 1) / ${#streets[@]} + 1 ))")
  # Poll list: the one-store demo's (scripts/demo.sh): counters, sales item
  # descriptors, modifiers and totals, hourly, inventory, labour.
  kvpollset --data-dir "$demo/data/" --ext "$ext" - - - - - - - - - - - - - - - 5 16 17 18 24 25 29 31 33 34 60 61 62
  kvstoreday items "registers/day-$l.txt" "data/KVDITEM.$ext"
  # The financial year began on Sunday 29 November; the days booked before
  # the night give the report a last week, a week, period and year to date.
  kvcalendar --start 1987-11-29 --orientation D --periods 4-4-5 --repeat 4 --business-day 1988-01-04 \
    --replace "data/KVDFIN.$ext" >/dev/null
  kvstoreday booked "data/KVDFIN.$ext" 19880104 $(awk -v f="$(line_factor "$l")" \
    'BEGIN { printf "1=%.2f 5=%d 26=%.2f 27=%.2f", 2598.70 * f, 212 * f + 0.5, 15.50 * f, 84.44 * f }')
  kvfinsetup --data-dir "$demo/data/" --ext "$ext" "$root/demo/night-posting.txt" >/dev/null
done
kvblock --file KVBLOCK new --data-dir "$demo/data/" --program-dir "$bin/" labour_option=Y "${args[@]}"
jobs="KV0PNCR3 KV0DNCR3 KV0FIN4 KV0CLOSE"
[ -x "$bin/kv0int" ] && jobs="KV0PNCR3 KV0DNCR3 KV0INT KV0CLOSE"
cat >night.conf <<CONF
# The demo installation's night (see docs/night.md)
block = KVBLOCK
jobs = $jobs
lines = ${urls[*]}
store_lines =$pins
# The night starts at 00:30 on 01-05 (KV_NOW): before day_ends, so it books
# trading day 01-04 and its jobs get poll date 0105.
day_ends = 12:00
night_dir = night
CONF
cat night.conf

echo "=== the night: kv0dque night --config night.conf (its state log: $demo/night/19880105/state.log)"
start=$(date +%s)
status=0
# On a terminal the night draws its status in place; into a pipe or a file
# it writes a line per event, as under cron. Its errors go to night.err.
if [ -t 1 ]; then
  kv0dque night --config night.conf 2>night.err || status=$?
else
  kv0dque night --config night.conf 2>night.err | tee night.out || status=$?
fi
echo
grep -c ' started' night/19880105/state.log | xargs echo "  steps started:"
grep 'call 2' night/19880105/state.log | sed 's/^/  /'
echo "  wall time: $(( $(date +%s) - start )) s, exit status $status"
echo "  where it stands, at any time: kv0dque night --config night.conf --status"
[ -f KVDELOG ] && { echo "=== Error log"; tr -d '\r' <KVDELOG; }
echo
echo "The summary is in $demo/night/19880105/summary.txt"
echo "The day report (open it in a browser): $demo/night/19880105/index.html"
