// The real text of the library's benchmarks: the 10 MB corpus of make_corpus.py in UTF-8.
#ifndef NAMARI_BENCH_REAL_TEXT_H
#define NAMARI_BENCH_REAL_TEXT_H

#include <string>

namespace namari::bench {

/// The text and where it came from.
struct RealText {
  std::string utf8;
  std::string source; ///< the corpus file, or "sample input" when there is none
};

/// The code page 932 corpus named by NAMARI_BENCH_CORPUS in the environment, or else the one the
/// build made with make_corpus.py, in UTF-8 through iconv(3). Without either (no python3 at build
/// time), the sample input. Read once; ends the process with a message when a named file cannot
/// be read.
const RealText &realText();

} // namespace namari::bench

#endif // NAMARI_BENCH_REAL_TEXT_H
