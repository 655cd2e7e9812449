#!/usr/bin/env bash
# namari-utf8 with a large dictionary of one's own, next to OpenCC, the converter for Chinese text
# whose dictionaries have this shape: OpenCC's simplified-to-traditional pairs (STPhrases winning
# over STCharacters, the first value of each), dumped from its own data files and written in
# namari's dictionary format, on the same simplified Chinese text. OpenCC's s2t is the longest
# match over those pairs, so the two outputs must be the same bytes.
#
# Usage: bench/opencc.sh [namari-utf8-binary] [megabytes]
# Needs Debian's opencc (opencc and opencc_dict, with its data files) and fortunes-zh (the text:
# its simplified Chinese fortunes, repeated to the size asked, 12 MB by default). The dumps, the
# dictionary and the text are made in a temporary directory and removed at the end; none of them
# is committed. Prints markdown: conversion CPU time (best of 3), start time on a one-line input
# (best of 10) and peak memory, and whether the targets are met.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
namari=${1:-$here/../build/release/filter/namari-utf8}
megabytes=${2:-12}
data=/usr/share/opencc
fortunes=/usr/share/games/fortunes/chinese

die() {
  echo "opencc.sh: $*" >&2
  exit 1
}
[ -x "$namari" ] || die "no namari-utf8 at $namari (build it, or pass its path)"
command -v opencc >/dev/null && command -v opencc_dict >/dev/null ||
  die "needs opencc and opencc_dict (apt-get install opencc)"
[ -f "$data/STPhrases.ocd2" ] || die "no OpenCC data in $data"
[ -f "$fortunes" ] || die "needs the text of fortunes-zh (apt-get install fortunes-zh)"
[ -x /usr/bin/time ] || die "/usr/bin/time is needed"

work=$(mktemp -d "${TMPDIR:-/tmp}/namari-opencc.XXXXXX")
trap 'rm -rf "$work"' EXIT

for part in STCharacters STPhrases; do
  opencc_dict -i "$data/$part.ocd2" -o "$work/$part.txt" -f ocd2 -t text
done
# key TAB value [value ...] -> key TAB first value; STPhrases comes later, so its pairs win.
{
  echo "# OpenCC's simplified-to-traditional pairs, STPhrases over STCharacters"
  cat "$work/STCharacters.txt" "$work/STPhrases.txt" | sed 's/ .*//'
} >"$work/s2t.tsv"
pairs=$(grep -vc '^#' "$work/s2t.tsv")

: >"$work/text"
while (($(stat -c %s "$work/text") < megabytes * 1000000)); do
  cat "$fortunes" >>"$work/text"
done
printf '测试\n' >"$work/line"
bytes=$(stat -c %s "$work/text")

namari_run=("$namari" -n -d "$work/s2t.tsv")
opencc_run=(opencc -c s2t.json)

# best <runs> <file-in> <command...>: the least user+system CPU seconds and the most peak KiB.
best() {
  local runs=$1 input=$2 cpu best_cpu= peak=0 kib
  shift 2
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" <"$input" >"$work/out"
    read -r user system kib <"$work/time"
    cpu=$(echo "$user + $system" | bc -l)
    if [ -z "$best_cpu" ] || (($(echo "$cpu < $best_cpu" | bc -l))); then best_cpu=$cpu; fi
    ((kib > peak)) && peak=$kib
  done
  echo "$best_cpu $peak"
}

"${namari_run[@]}" <"$work/text" >"$work/namari.out"
"${opencc_run[@]}" <"$work/text" >"$work/opencc.out"
if cmp -s "$work/namari.out" "$work/opencc.out"; then same=yes; else same=NO; fi

read -r namari_cpu namari_peak < <(best 3 "$work/text" "${namari_run[@]}")
read -r opencc_cpu opencc_peak < <(best 3 "$work/text" "${opencc_run[@]}")
read -r namari_start namari_start_peak < <(best 10 "$work/line" "${namari_run[@]}")
read -r opencc_start opencc_start_peak < <(best 10 "$work/line" "${opencc_run[@]}")

ratio() { echo "scale=2; $1 / $2" | bc -l; }
mb=$(echo "scale=1; $bytes / 1000000" | bc -l)
echo "$(uname -m), $(nproc) cores; $pairs pairs; $mb MB of simplified Chinese; $(dpkg-query -W -f='opencc ${Version}' opencc 2>/dev/null || echo opencc)"
echo
echo "| | namari-utf8 -n -d | opencc -c s2t.json | opencc / namari |"
echo "|---|---:|---:|---:|"
echo "| conversion, CPU s (best of 3) | $namari_cpu | $opencc_cpu | $(ratio "$opencc_cpu" "$namari_cpu") |"
echo "| one line, CPU s (best of 10) | $namari_start | $opencc_start | $(ratio "$opencc_start" "$namari_start") |"
echo "| peak memory, one line (KiB) | $namari_start_peak | $opencc_start_peak | $(ratio "$opencc_start_peak" "$namari_start_peak") |"
echo "| peak memory, whole text (KiB) | $namari_peak | $opencc_peak | $(ratio "$opencc_peak" "$namari_peak") |"
echo
echo "- byte-identical output: $same"
echo "- conversion at least 10 times as fast (aim 30): $(ratio "$opencc_cpu" "$namari_cpu")"
echo "- start no slower (aim a third): $(ratio "$namari_start" "$opencc_start") of opencc's"
echo "- peak memory no more (aim half): $(ratio "$namari_start_peak" "$opencc_start_peak") of opencc's"
[ "$same" = yes ] || exit 1
