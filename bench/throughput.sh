#!/usr/bin/env bash
# Throughput and peak memory of namari, next to cat, dd bs=512 and the Perl implementation, and of
# namari-utf8 on the same text in UTF-8, next to the iconv pipeline that UTF-8 users had before it.
#
# Usage: bench/throughput.sh [namari-binary] [corpus-file] [namari-utf8-binary]
#
# Without a corpus file it writes the standard 100 MB corpus (make_corpus.py) into a temporary
# directory, which is removed at the end, as are all outputs; the UTF-8 corpus is that corpus
# through `iconv -f CP932 -t UTF-8`. Every program reads its corpus on standard input and writes a
# regular file, as a filter in a pipeline of files would. namari-utf8 is looked for beside namari;
# when it is not there (only namari was built) its rows are left out with a note, but a path given
# for it must hold one. Prints markdown: the machine, the throughput table (best of 3 runs, by wall
# time and by CPU time, since the machine may be shared), each program's peak memory on inputs of
# growing size and on single long lines, and whether the targets are met.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
namari=${1:-$here/../build/release/filter/namari}
corpus=${2:-}
utf8=${3:-$(dirname "$namari")/namari-utf8}
runs=3

die() {
  echo "throughput.sh: $*" >&2
  exit 1
}
[ -x "$namari" ] || die "no namari binary at $namari (build it, or pass its path)"
[ -x /usr/bin/time ] || die "/usr/bin/time is needed for peak memory"
utf8_missing=
if [ ! -x "$utf8" ]; then
  [ -z "${3:-}" ] || die "no namari-utf8 binary at $utf8"
  utf8_missing="not measured: no namari-utf8 binary at $utf8"
  utf8=
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/namari-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ -z "$corpus" ]; then
  corpus=$work/corpus.txt
  python3 "$here/make_corpus.py" "$corpus"
fi
[ -r "$corpus" ] || die "cannot read $corpus"
corpus_bytes=$(stat -c %s "$corpus")
if [ -n "$utf8" ]; then
  utf8_corpus=$work/corpus-utf8.txt
  iconv -f CP932 -t UTF-8 "$corpus" >"$utf8_corpus" || die "iconv cannot convert $corpus to UTF-8"
  utf8_corpus_bytes=$(stat -c %s "$utf8_corpus")
fi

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

# measure NAME INPUT COMMAND...: one run on INPUT; keeps the output in $work/NAME.out and the best
# figures so far in best_seconds[NAME], best_cpu[NAME] and peak_kib[NAME].
declare -A best_seconds best_cpu peak_kib
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
measure() {
  local name=$1 input=$2
  shift 2
  run_once "$input" "$work/$name.out" "$@"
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
# mb_per_s SECONDS [BYTES]: megabytes per second, of the code page 932 corpus unless BYTES is
# given; a dash for no time at all (cat's CPU time rounds to 0).
mb_per_s() {
  awk -v bytes="${2:-$corpus_bytes}" -v s="$1" \
    'BEGIN { if (s > 0) printf "%.1f", bytes / 1e6 / s; else printf "—" }'
}

echo "## Machine"
echo
echo "- CPU: $(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores"
compiler=$(readelf -p .comment "$namari" 2>/dev/null | awk -F']  *' '/\[/ { print $2 }' | sort -u |
  paste -sd ';' || true)
echo "- namari built by: ${compiler:-unknown}"
echo "- $(perl -e 'printf "perl %vd", $^V'), $(uname -sr)"
echo "- corpus: $corpus_bytes bytes, $(wc -l <"$corpus") lines"
if [ -n "$utf8" ]; then
  echo "- the corpus in UTF-8: $utf8_corpus_bytes bytes" \
    "($(ratio "$utf8_corpus_bytes" "$corpus_bytes") the code page 932 bytes);" \
    "$(iconv --version | head -1)"
else
  echo "- namari-utf8: $utf8_missing"
fi
# Other work on the machine slows the wall times; the load shows how far to trust them.
echo "- load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# The programs take turns, so a burst of other work on the machine falls on all of them alike.
# The iconv pipeline runs under one bash, which waits for all three processes: /usr/bin/time then
# sums their CPU time, and its peak RSS is that of the largest of them.
# shellcheck disable=SC2016 # "$1", namari's path, is the inner bash's to expand
pipeline='set -o pipefail; iconv -f UTF-8 -t CP932 | "$1" | iconv -f CP932 -t UTF-8'
names=(namari cat dd perl)
[ -z "$utf8" ] || names+=(utf8 pipeline)
for ((run = 0; run < runs; ++run)); do
  measure namari "$corpus" "$namari"
  measure cat "$corpus" cat
  measure dd "$corpus" dd bs=512 status=none
  measure perl "$corpus" perl "$here/namari.pl"
  if [ -n "$utf8" ]; then
    measure utf8 "$utf8_corpus" "$utf8"
    measure pipeline "$utf8_corpus" bash -c "$pipeline" pipeline "$namari"
  fi
done

echo "## Throughput (best of $runs)"
echo
echo "MB/s are megabytes of the code page 932 corpus per second for every row, so that all rows"
echo "compare on the same text${utf8:+; namari-utf8 and the pipeline read that text in UTF-8}."
echo
echo "| program | input | MB/s (wall) | speed vs namari | MB/s (CPU time) | CPU time vs namari | peak RSS | RSS vs namari |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
for name in "${names[@]}"; do
  label=$name input="code page 932"
  [ "$name" = dd ] && label="dd bs=512"
  [ "$name" = perl ] && label="namari.pl (Perl)"
  [ "$name" = utf8 ] && label=namari-utf8 input=UTF-8
  [ "$name" = pipeline ] && label="iconv \| namari \| iconv" input=UTF-8
  echo "| $label | $input | $(mb_per_s "${best_seconds[$name]}") |" \
    "$(ratio "${best_seconds[namari]}" "${best_seconds[$name]}") |" \
    "$(mb_per_s "${best_cpu[$name]}") | $(ratio "${best_cpu[$name]}" "${best_cpu[namari]}") |" \
    "$(mib "${peak_kib[$name]}") | $(ratio "${peak_kib[$name]}" "${peak_kib[namari]}") |"
done
echo
if [ -n "$utf8" ]; then
  echo "In bytes of its UTF-8 input, namari-utf8 converts" \
    "$(mb_per_s "${best_seconds[utf8]}" "$utf8_corpus_bytes") MB/s (wall)," \
    "$(mb_per_s "${best_cpu[utf8]}" "$utf8_corpus_bytes") MB/s (CPU time), and the pipeline" \
    "$(mb_per_s "${best_seconds[pipeline]}" "$utf8_corpus_bytes") MB/s (wall)," \
    "$(mb_per_s "${best_cpu[pipeline]}" "$utf8_corpus_bytes") MB/s (CPU time). The pipeline's CPU" \
    "time is that of its three processes together, its peak RSS that of the largest."
  echo
fi
# same_output NAME FILE DESCRIPTION: says whether $work/NAME.out holds the bytes of FILE.
same_output() {
  if cmp -s "$work/$1.out" "$2"; then
    echo "- $3: same ($(stat -c %s "$2") bytes)."
  else
    echo "- $3: DIFFER: $(cmp "$work/$1.out" "$2" 2>&1 | head -1)"
  fi
}
same_output perl "$work/namari.out" "namari.pl and namari"
if [ -n "$utf8" ]; then
  iconv -f CP932 -t UTF-8 "$work/namari.out" >"$work/namari-as-utf8.out" ||
    die "iconv cannot convert namari's output to UTF-8"
  same_output utf8 "$work/namari-as-utf8.out" "namari-utf8 and namari's output in UTF-8"
  same_output pipeline "$work/namari-as-utf8.out" "the iconv pipeline and namari's output in UTF-8"
fi
rm -f "$work"/*.out
echo

# memory_table LABEL PROGRAM CORPUS NAME A TTASHI: prints PROGRAM's peak memory on prefixes of
# CORPUS (called NAME in the rows), then on a 10 MB line without LF of each of the characters あ and
# ったし, whose bytes in CORPUS's encoding are A and TTASHI. あ begins keys but continues none;
# ったし has the largest growth, to 10/3 of its bytes. Keeps the figures in text_kib[LABEL,1],
# text_kib[LABEL,10] and text_kib[LABEL,all], and those of the line that took more in
# line_kib[LABEL] and line_bytes[LABEL].
declare -A text_kib line_kib line_bytes
memory_row() {
  local label=$1 program=$2 input=$3
  local bytes
  bytes=$(stat -c %s "$input")
  run_once "$input" "$work/memory.out" "$program"
  echo "| $label | $bytes | $(mib "$rss_kib") |" \
    "$(awk -v k="$rss_kib" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }') |"
}
memory_table() {
  local label=$1 program=$2 input=$3 name=$4
  shift 4
  echo "## $label peak memory"
  echo
  echo "| input | bytes | peak RSS | RSS / input |"
  echo "|---|---:|---:|---:|"
  local megabytes
  for megabytes in 1 10; do
    head -c $((megabytes * 1000000)) "$input" >"$work/prefix.txt"
    memory_row "first $megabytes MB of the $name" "$program" "$work/prefix.txt"
    text_kib[$label,$megabytes]=$rss_kib
  done
  memory_row "whole $name" "$program" "$input"
  text_kib[$label,all]=$rss_kib
  rm -f "$work/prefix.txt"
  line_kib[$label]=0
  local character
  for character in あ ったし; do
    # The bytes of the character, repeated to 10 MB or just over.
    perl -e 'print $ARGV[0] x int((10_000_000 + length($ARGV[0]) - 1) / length($ARGV[0]))' "$1" \
      >"$work/line.txt"
    shift
    memory_row "one 10 MB line of $character, no LF" "$program" "$work/line.txt"
    if ((rss_kib > line_kib[$label])); then
      line_kib[$label]=$rss_kib
      line_bytes[$label]=$(stat -c %s "$work/line.txt")
    fi
  done
  rm -f "$work/line.txt" "$work/memory.out"
  echo
}
memory_table namari "$namari" "$corpus" corpus $'\x82\xa0' $'\x82\xc1\x82\xbd\x82\xb5'
if [ -n "$utf8" ]; then
  memory_table namari-utf8 "$utf8" "$utf8_corpus" "corpus in UTF-8" $'\xe3\x81\x82' \
    $'\xe3\x81\xa3\xe3\x81\x9f\xe3\x81\x97'
fi

verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }
# within_line LABEL: whether the larger peak of LABEL's long lines is within 6x the line.
within_line() {
  awk -v k="${line_kib[$1]}" -v b="${line_bytes[$1]}" 'BEGIN { print (k * 1024 <= 6 * b) }'
}
echo "## Targets"
echo
speedup=$(awk -v n="${best_seconds[namari]}" -v p="${best_seconds[perl]}" 'BEGIN { printf "%.2f", p / n }')
echo "- namari at least 5x faster than namari.pl: ${speedup}x in wall time" \
  "($(ratio "${best_cpu[perl]}" "${best_cpu[namari]}") in CPU time)," \
  "$(verdict "$(awk -v s="$speedup" 'BEGIN { print (s >= 5) }')")"
echo "- peak memory flat for ordinary lines (a few MiB): $(mib "${text_kib[namari,1]}") at 1 MB," \
  "$(mib "${text_kib[namari,10]}") at 10 MB, $(mib "${text_kib[namari,all]}") at $((corpus_bytes / 1000000)) MB," \
  "$(verdict "$(awk -v a="${text_kib[namari,1]}" -v b="${text_kib[namari,all]}" 'BEGIN { print (b <= 8192 && b - a <= 1024) }')")"
echo "- peak memory within 6x the line length for a 10 MB line: $(mib "${line_kib[namari]}")," \
  "$(verdict "$(within_line namari)")"
if [ -z "$utf8" ]; then
  echo "- namari-utf8: $utf8_missing"
  exit 0
fi
cpu_share=$(awk -v u="${best_cpu[utf8]}" -v n="${best_cpu[namari]}" 'BEGIN { printf "%.2f", u / n }')
echo "- namari-utf8's CPU time at most 0.7 of namari's on the same text (aim 0.4): $cpu_share," \
  "$(verdict "$(awk -v r="$cpu_share" 'BEGIN { print (r <= 0.7) }')")" \
  "(aim 0.4: $(awk -v r="$cpu_share" 'BEGIN { print (r <= 0.4 ? "reached" : "not reached") }'))"
pipeline_share=$(awk -v u="${best_cpu[utf8]}" -v p="${best_cpu[pipeline]}" 'BEGIN { printf "%.2f", u / p }')
echo "- namari-utf8's CPU time at most a quarter of the iconv pipeline's: $pipeline_share," \
  "$(verdict "$(awk -v r="$pipeline_share" 'BEGIN { print (r <= 0.25) }')")"
largest_kib=$(printf '%s\n' "${text_kib[namari-utf8,1]}" "${text_kib[namari-utf8,10]}" \
  "${text_kib[namari-utf8,all]}" | sort -n | tail -1)
echo "- namari-utf8's peak memory at most 4 MiB on ordinary text of any size:" \
  "$(mib "${text_kib[namari-utf8,1]}") at 1 MB, $(mib "${text_kib[namari-utf8,10]}") at 10 MB," \
  "$(mib "${text_kib[namari-utf8,all]}") at $((utf8_corpus_bytes / 1000000)) MB," \
  "$(verdict "$((largest_kib <= 4096))")"
echo "- namari-utf8's peak memory within 6x the line length for a 10 MB line:" \
  "$(mib "${line_kib[namari-utf8]}"), $(verdict "$(within_line namari-utf8)")"
