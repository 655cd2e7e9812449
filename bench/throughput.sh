#!/usr/bin/env bash
# Throughput and peak memory of namari, next to cat, dd bs=512 and the Perl implementation.
#
# Usage: bench/throughput.sh [namari-binary] [corpus-file]
#
# Without a corpus file it writes the standard 100 MB corpus (make_corpus.py) into a temporary
# directory, which is removed at the end, as are all outputs. Every program reads the corpus on
# standard input and writes a regular file, as a filter in a pipeline of files would. Prints
# markdown: the machine, the throughput table (best of 3 runs, by wall time and by CPU time, since
# the machine may be shared), namari's peak memory on inputs of growing size and on single long
# lines, and whether the targets are met.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
namari=${1:-$here/../build/release/filter/namari}
corpus=${2:-}
runs=3

die() {
  echo "throughput.sh: $*" >&2
  exit 1
}
[ -x "$namari" ] || die "no namari binary at $namari (build it, or pass its path)"
[ -x /usr/bin/time ] || die "/usr/bin/time is needed for peak memory"

work=$(mktemp -d "${TMPDIR:-/tmp}/namari-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ -z "$corpus" ]; then
  corpus=$work/corpus.txt
  python3 "$here/make_corpus.py" "$corpus"
fi
[ -r "$corpus" ] || die "cannot read $corpus"
corpus_bytes=$(stat -c %s "$corpus")

# run_once INPUT OUTPUT COMMAND...: runs COMMAND < INPUT > OUTPUT once and sets `seconds` (wall
# time), `cpu_seconds` (user + system time) and `rss_kib` (peak resident set size).
run_once() {
  local input=$1 output=$2
  shift 2
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$work/time.txt" "$@" <"$input" >"$output" || die "$* failed on $input"
  end=$(date +%s%N)
  seconds=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }')
  cpu_seconds=$(awk -F': *' '/(User|System) time/ { sum += $2 } END { printf "%.4f", sum }' \
    "$work/time.txt")
  rss_kib=$(awk -F': *' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
}

# measure NAME COMMAND...: one run on the corpus; keeps the output in $work/NAME.out and the best
# figures so far in best_seconds[NAME], best_cpu[NAME] and peak_kib[NAME].
declare -A best_seconds best_cpu peak_kib
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
measure() {
  local name=$1
  shift
  run_once "$corpus" "$work/$name.out" "$@"
  if [ -z "${best_seconds[$name]:-}" ] || smaller "$seconds" "${best_seconds[$name]}"; then
    best_seconds[$name]=$seconds
  fi
  if [ -z "${best_cpu[$name]:-}" ] || smaller "$cpu_seconds" "${best_cpu[$name]}"; then
    best_cpu[$name]=$cpu_seconds
  fi
  if ((rss_kib > ${peak_kib[$name]:-0})); then peak_kib[$name]=$rss_kib; fi
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
mb_per_s() { awk -v bytes="$corpus_bytes" -v s="$1" 'BEGIN { printf "%.1f", bytes / 1e6 / s }'; }

echo "## Machine"
echo
echo "- CPU: $(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores"
compiler=$(readelf -p .comment "$namari" 2>/dev/null | awk -F']  *' '/\[/ { print $2 }' | sort -u |
  paste -sd ';' || true)
echo "- namari built by: ${compiler:-unknown}"
echo "- $(perl -e 'printf "perl %vd", $^V'), $(uname -sr)"
echo "- corpus: $corpus_bytes bytes, $(wc -l <"$corpus") lines"
# Other work on the machine slows the wall times; the load shows how far to trust them.
echo "- load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# The programs take turns, so a burst of other work on the machine falls on all of them alike.
for ((run = 0; run < runs; ++run)); do
  measure namari "$namari"
  measure cat cat
  measure dd dd bs=512 status=none
  measure perl perl "$here/namari.pl"
done

echo "## Throughput (best of $runs)"
echo
echo "| program | MB/s (wall) | speed vs namari | MB/s (CPU time) | peak RSS | RSS vs namari |"
echo "|---|---:|---:|---:|---:|---:|"
for name in namari cat dd perl; do
  label=$name
  [ "$name" = dd ] && label="dd bs=512"
  [ "$name" = perl ] && label="namari.pl (Perl)"
  echo "| $label | $(mb_per_s "${best_seconds[$name]}") |" \
    "$(ratio "${best_seconds[namari]}" "${best_seconds[$name]}") |" \
    "$(mb_per_s "${best_cpu[$name]}") | $(mib "${peak_kib[$name]}") | $(ratio "${peak_kib[$name]}" "${peak_kib[namari]}") |"
done
echo
if cmp -s "$work/namari.out" "$work/perl.out"; then
  echo "namari and namari.pl give the same output ($(stat -c %s "$work/namari.out") bytes)."
else
  echo "namari and namari.pl DIFFER: $(cmp "$work/namari.out" "$work/perl.out" 2>&1 | head -1)"
fi
rm -f "$work"/*.out
echo

# Peak memory of namari by input: prefixes of the corpus, then single lines without LF.
echo "## namari peak memory"
echo
echo "| input | bytes | peak RSS | RSS / input |"
echo "|---|---:|---:|---:|"
memory_row() {
  local label=$1 input=$2
  local bytes
  bytes=$(stat -c %s "$input")
  run_once "$input" "$work/memory.out" "$namari"
  echo "| $label | $bytes | $(mib "$rss_kib") |" \
    "$(awk -v k="$rss_kib" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }') |"
}
declare -A lines_kib
for megabytes in 1 10; do
  head -c $((megabytes * 1000000)) "$corpus" >"$work/prefix.txt"
  memory_row "first $megabytes MB of the corpus" "$work/prefix.txt"
  lines_kib[$megabytes]=$rss_kib
done
memory_row "whole corpus" "$corpus"
lines_kib[all]=$rss_kib
rm -f "$work/prefix.txt"
# あ begins keys but continues none; ったし has the largest growth, 6 bytes to 20.
perl -e 'print "\x82\xa0" x 5_000_000' >"$work/line.txt"
memory_row "one 10 MB line of あ, no LF" "$work/line.txt"
line_kib=$rss_kib
line_bytes=$(stat -c %s "$work/line.txt")
perl -e 'print "\x82\xc1\x82\xbd\x82\xb5" x 1_666_667' >"$work/line.txt"
memory_row "one 10 MB line of ったし, no LF" "$work/line.txt"
if ((rss_kib > line_kib)); then line_kib=$rss_kib; fi
rm -f "$work/line.txt" "$work/memory.out"
echo

verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
echo "## Targets"
echo
speedup=$(awk -v n="${best_seconds[namari]}" -v p="${best_seconds[perl]}" 'BEGIN { printf "%.2f", p / n }')
echo "- namari at least 5x faster than namari.pl: ${speedup}x in wall time" \
  "($(ratio "${best_cpu[perl]}" "${best_cpu[namari]}") in CPU time)," \
  "$(verdict "$(awk -v s="$speedup" 'BEGIN { print (s >= 5) }')")"
echo "- peak memory flat for ordinary lines (a few MiB): $(mib "${lines_kib[1]}") at 1 MB," \
  "$(mib "${lines_kib[10]}") at 10 MB, $(mib "${lines_kib[all]}") at $((corpus_bytes / 1000000)) MB," \
  "$(verdict "$(awk -v a="${lines_kib[1]}" -v b="${lines_kib[all]}" 'BEGIN { print (b <= 8192 && b - a <= 1024) }')")"
echo "- peak memory within 6x the line length for a 10 MB line: $(mib "$line_kib")," \
  "$(verdict "$(awk -v k="$line_kib" -v b="$line_bytes" 'BEGIN { print (k * 1024 <= 6 * b) }')")"
