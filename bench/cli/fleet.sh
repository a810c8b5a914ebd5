#!/bin/sh
# A fleet download against one radio: `arv download` of the defaults file to one simulated
# radio paced at 2400 baud, then to eight at once, each timed with /usr/bin/time -v. The
# fleet should take the time of one (within 5%) and stay under 5% of one core.
#
#   bench/cli/fleet.sh [BUILD_DIR]        (default: build)
set -eu
build=${1:-build}
arv="$build/arv"
file="$build/data/arv.clr"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # run NAME PORTS
  /usr/bin/time -v "$arv" download --quiet -p "$2" "$file" >"$work/$1.out" 2>"$work/$1.time"
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/$1.time")
  user=$(sed -n 's/.*User time (seconds): //p' "$work/$1.time")
  sys=$(sed -n 's/.*System time (seconds): //p' "$work/$1.time")
  seconds=$(echo "$elapsed" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  echo "$1 $seconds $user $sys"
}

one=$(run one sim:paced)
p=sim:paced
eight=$(run eight "$p,$p,$p,$p,$p,$p,$p,$p")
echo "$one
$eight" | awk '
  { name[NR] = $1; wall[NR] = $2; cpu[NR] = $3 + $4 }
  END {
    for (i = 1; i <= NR; i++)
      printf "%-6s %7.2f s elapsed  %5.2f s CPU  %4.1f%% of one core\n", name[i], wall[i], cpu[i], 100 * cpu[i] / wall[i]
    printf "eight / one: %.4f\n", wall[2] / wall[1]
  }'
