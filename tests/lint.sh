#!/usr/bin/env bash
# Format and static analysis; fails on the first difference or finding.
#   tests/lint.sh <build-dir>   (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tests/lint.sh <build-dir>}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# The Windows platform file is compiled only by a Windows build, so a Linux build's compile commands
# do not hold it: clang-tidy checks it in none. cppcheck reads it like the others.
mapfile -t program < <(ls phrases/*.cpp filter/*.cpp | grep -v '_windows\.cpp$')

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

echo "clang-tidy: ${program[*]}"
clang-tidy --quiet -p "$build" "${program[@]}"

echo "cppcheck: phrases/ filter/"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ --inline-suppr \
  --enable=warning,style,performance,portability --suppress=missingIncludeSystem \
  -I phrases -I filter phrases filter
