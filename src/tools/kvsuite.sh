#!/bin/sh
# kvsuite: runs the suite and plays the batch loop around it that lets the
# operator leave for the shell through the DOS door and come back.
#
#   kvsuite [PROGRAM [ARGS...]]
#
# Starts PROGRAM (default kv0000, the menu; a name without "/" is taken from
# the directory kvsuite is installed in) in the current directory with the
# block file KV_BLOCK (default ./KVBLOCK). The suite runs until a program
# ends without handing control on. When the DOS door has ended it (the block
# file is gone and DO.BAT holds a pending visit), kvsuite runs the commands
# of DO.BAT, starts kv0door again, and the door hands control back to the
# suite. Any other ending ends kvsuite with the suite's exit status.
#
# DO.BAT is looked up in the current directory as the suite does (the exact
# name first, else a name that differs only in case). Its commands run with
# sh, line ends CR LF or LF, lines that are batch remarks (REM in any case)
# skipped; with no commands and a terminal, an interactive shell runs
# instead ("exit" returns to the suite). The commands are run only when
# DO.BAT is a regular file (not a symbolic link) owned by the user running
# kvsuite and not writable by others, in a directory not writable by
# others; what runs is read from the file so checked, never from the name
# again. An unsafe DO.BAT is not run, and the door is still started, so that
# the operator gets back to the suite. A DO.BAT that is not a regular file
# (a FIFO, a device) is never opened: kvsuite ends with status 1.
#
# Exit status: the suite's, or 1 when the door did not come back (its screen
# says why; the block stays in savecom), 2 for a usage error.

set -u

here=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd) || exit 2
door="$here/kv0door"
block=${KV_BLOCK:-KVBLOCK}

say() { printf 'kvsuite: %s\n' "$*" >&2; }

case "${1:-}" in
  --help)
    sed -n '2,/^$/s/^# \{0,1\}//p' "$0"
    exit 0
    ;;
  --version)
    # The suite's one version, as its programs give it.
    suite=$("$door" --version | sed -n 's/^[^(]*(\(kvsuite [^)]*\)).*/\1/p')
    echo "kvsuite (${suite:-kvsuite})"
    exit 0
    ;;
esac

first=${1:-kv0000}
[ $# -gt 0 ] && shift
case "$first" in
  */*) ;;
  *) first="$here/$first" ;;
esac
if [ ! -x "$door" ]; then
  say "no DOS door at $door"
  exit 2
fi
if [ ! -e "$block" ] && [ "$first" != "$door" ]; then
  say "no block file $block (make one with kvblock new)"
  exit 2
fi

# DO.BAT as the suite names it: the exact spelling, else the first name in
# byte order that differs only in case.
find_batch() {
  if [ -e DO.BAT ] || [ -L DO.BAT ]; then
    echo DO.BAT
    return 0
  fi
  (
    LC_ALL=C
    export LC_ALL
    for name in [Dd][Oo].[Bb][Aa][Tt]; do
      if [ -e "$name" ] || [ -L "$name" ]; then
        echo "$name"
        exit 0
      fi
    done
    exit 1
  )
}

# A visit is pending when DO.BAT holds at least 3 bytes and its first line
# does not begin with "rem" or "REM" (the door's own test). Only a regular
# file (or a link to one) is opened: a FIFO would hold kvsuite up for ever.
pending() {
  [ -f "$1" ] || return 1
  [ "$(wc -c < "$1")" -ge 3 ] || return 1
  first_line=$(head -n 1 -- "$1" | tr -d '\r')
  case "$first_line" in
    rem* | REM*) return 1 ;;
  esac
  return 0
}

# Checks DO.BAT open on descriptor 3 (the file named $1): the open file is
# the one the name shows, a regular file of ours that nobody else may write.
unsafe_reason() {
  opened=$(stat -L -c '%d:%i %u %a %F' /dev/fd/3) || { echo "cannot be read"; return; }
  named=$(stat -c '%d:%i %F' -- "$1") || { echo "went away"; return; }
  # shellcheck disable=SC2086 # split into its fields on purpose
  set -- $opened
  case "$named" in
    "$1 regular file" | "$1 regular empty file") ;;
    *) echo "is not a regular file"; return ;;
  esac
  [ "$2" = "$(id -u)" ] || { echo "belongs to another user"; return; }
  mode=$3
  case "$mode" in
    *[2367] | *[2367]?) echo "can be written by others (mode $mode)"; return ;;
  esac
  dir_mode=$(stat -c '%a' .)
  case "$dir_mode" in
    *[2367] | *[2367]?) echo "is in a directory others can write (mode $dir_mode)"; return ;;
  esac
}

# Runs the commands of the DO.BAT open on descriptor 3.
run_visit() {
  reason=$(unsafe_reason "$1")
  if [ -n "$reason" ]; then
    say "$1 not run: it $reason"
    return
  fi
  commands=$(mktemp) || return
  tr -d '\r' <&3 | grep -v -i -E '^[[:space:]]*rem([[:space:]]|$)' | grep -v -E '^[[:space:]]*$' > "$commands"
  if [ -s "$commands" ]; then
    sh "$commands" 3<&-
    status=$?
    [ "$status" -eq 0 ] || say "$1 ended with status $status"
  elif [ -t 0 ]; then
    say "type exit to return to the suite"
    "${SHELL:-/bin/sh}" -i 3<&-
  fi
  rm -f -- "$commands"
}

returning=no
if [ "$first" = "$door" ] && [ ! -e "$block" ] && batch=$(find_batch) && [ -f "$batch" ]; then
  # Started to come back from a visit: as after the commands of DO.BAT.
  exec 3< "$batch" || exit 1
  returning=yes
fi
"$first" "$@" 3<&-
status=$?
while [ ! -e "$block" ]; do
  batch=$(find_batch) || batch=
  if [ "$returning" = yes ]; then
    # The door's way back replaces DO.BAT; the same file still there means
    # it refused.
    if [ -n "$batch" ] && [ "$(stat -c '%d:%i' -- "$batch")" = "$(stat -L -c '%d:%i' /dev/fd/3)" ]; then
      say "the DOS door did not return to the suite (its screen says why)"
      exit 1
    fi
    exec 3<&-
  fi
  if [ -z "$batch" ] || ! pending "$batch"; then
    if [ "$returning" = yes ]; then
      say "the DOS door did not return to the suite (its screen says why)"
    elif [ -n "$batch" ] && [ ! -f "$batch" ]; then
      say "$batch not run: it is not a regular file (the block is kept in savecom)"
    else
      say "the suite ended at the DOS door with no pending visit in DO.BAT (the block is kept in savecom)"
    fi
    exit 1
  fi
  exec 3< "$batch" || exit 1
  run_visit "$batch"
  "$door" 3<&-
  status=$?
  returning=yes
done
exit "$status"
