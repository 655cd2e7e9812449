#!/usr/bin/env bash
# Runs each libFuzzer harness of a build for a bounded time, starting from a copy of its seed
# corpus (the committed corpus is never changed). Fails on any finding; the input that caused it
# is kept in <build-dir>/fuzz-findings/<harness>/. Prints the executions each harness reached.
#
# Usage: fuzz/run-fuzzers.sh <build-dir> <seconds-per-fuzzer>
# The build must have NAMARI_LIBFUZZER=ON, as the sanitize preset has:
#   cmake --workflow --preset sanitize && fuzz/run-fuzzers.sh build/sanitize 60
set -euo pipefail

if [[ $# -ne 2 || ! $2 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 <build-dir> <seconds-per-fuzzer>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
corpora=$(cd "$(dirname "$0")" && pwd)/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for seeds in "$corpora"/*/; do
  name=$(basename "$seeds")
  binary=$build/fuzz/$name
  if [[ ! -x $binary ]]; then
    echo "$name: not built in $build" >&2
    status=1
    continue
  fi
  # A replay build would read the options as file names and fail; say why instead.
  help=$("$binary" -help=1 2>&1 || true)
  if [[ $help != *max_total_time* ]]; then
    echo "$name: not a libFuzzer build (configure with NAMARI_LIBFUZZER=ON)" >&2
    status=1
    continue
  fi
  cp -R "$seeds" "$work/$name"
  findings=$build/fuzz-findings/$name
  mkdir -p "$findings"
  log=$work/$name.log
  if "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work/$name" >"$log" 2>&1; then
    result=clean
  else
    result=FAILED
    status=1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$name: $result, ${executions:-?} executions in $seconds s"
  if [[ $result != clean ]]; then
    tail -n 40 "$log" >&2
  fi
done
exit $status
