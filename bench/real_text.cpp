/*
 * Picks the benchmark text on the first call, from the environment's path, the built-in one or the
 * samples, and gives later callers the same UTF-8 string with a label of its source.
 */
#include "real_text.h"

#include "sample_lines.h"
#include "utf8_text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace namari::bench {

namespace {

// Where the build put the corpus, if it made one.
#ifdef NAMARI_BENCH_CORPUS
constexpr const char *kBuiltCorpus = NAMARI_BENCH_CORPUS;
#else
constexpr const char *kBuiltCorpus = nullptr;
#endif

RealText readRealText() {
  const char *named = std::getenv("NAMARI_BENCH_CORPUS");
  // A variable set to the empty string counts as unset.
  const char *path = named != nullptr && *named != '\0' ? named : kBuiltCorpus;
  if (path == nullptr)
    return {toUtf8(sampleInput()), "sample input"};
  std::ifstream file(path, std::ios::binary);
  const std::string cp932((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An empty corpus ends the run like an unreadable one, as it leaves nothing to measure.
  if (!file.is_open() || file.bad() || cp932.empty()) {
    std::fprintf(stderr, "namari_bench: cannot read the corpus %s\n", path);
    std::exit(1);
  }
  return {toUtf8(cp932), path};
}

} // namespace

const RealText &realText() {
  static const RealText text = readRealText();
  return text;
}

} // namespace namari::bench
