#!/bin/sh
# A paced Download through an RFC 2217 server on the loopback: `arv download` of the defaults
# file to the simulated radio at 2400 baud (240 characters a second) behind pyserial's port
# manager (tests/rfc2217/radio_server.py), with 0, 5 and 20 ms added to each direction of the
# network, and the same radio on the program's own simulated port for comparison. Each run is
# timed with /usr/bin/time -v; the line-time bound is the characters that crossed the radio's
# line (both ways, as the radio counted them) over 240.
#
#   bench/rfc2217/download.sh [BUILD_DIR] [DELAYS_MS...]     (default: build, 0 5 20)
#
# Needs python3 with pyserial (Debian python3-serial) and the build's rfc2217_radio_line.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
delays=${*:-0 5 20}
here=$(cd "$(dirname "$0")/../.." && pwd)
arv="$build/arv"
file="$build/data/arv.clr"
helper="$build/tests/rfc2217/rfc2217_radio_line"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

seconds_of() {  # the wall-clock time /usr/bin/time -v wrote to file $1
  sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }'
}

chars=0
for delay in $delays; do
  rm -f "$work/port" "$work/radio"*
  mkfifo "$work/port"
  "$python" "$here/tests/rfc2217/radio_server.py" --helper "$helper" --sim paced,blank \
    --delay "$delay" --dump "$work/radio" >"$work/port" &
  server=$!
  read -r word port <"$work/port" || true  # "port N" once it listens
  [ "${word:-}" = port ] || { echo "the server did not start" >&2; exit 1; }
  /usr/bin/time -v "$arv" download --quiet -p "rfc2217://127.0.0.1:$port" "$file" \
    >"$work/out" 2>"$work/time" || { cat "$work/out" "$work/time" >&2; exit 1; }
  kill "$server"
  wait "$server" || true
  server=
  chars=$(awk '{ n += $2 } END { print n }' "$work/radio.chars")
  echo "$delay $(seconds_of "$work/time") $chars"
done >"$work/results"

/usr/bin/time -v "$arv" download --quiet -p sim:paced "$file" >"$work/out" 2>"$work/time"
local_seconds=$(seconds_of "$work/time")

# A Download sends 258 frames: T0, 256 T1 records of 32 bytes, T9.
awk -v local="$local_seconds" -v frames=258 '
  { delay[NR] = $1; wall[NR] = $2; chars[NR] = $3 }
  END {
    bound = chars[1] / 240
    printf "line-time bound: %d characters / 240 = %.2f s\n", chars[1], bound
    printf "%-28s %8.2f s  %+6.2f%% over the bound\n", "local simulated port", local, 100 * (local / bound - 1)
    for (i = 1; i <= NR; i++)
      printf "RFC 2217, %2d ms each way    %8.2f s  %+6.2f%% over the bound, %5.1f ms a frame more than local\n",
        delay[i], wall[i], 100 * (wall[i] / (chars[i] / 240) - 1), 1000 * (wall[i] - local) / frames
  }' "$work/results"
