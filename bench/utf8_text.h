// The sample text in UTF-8, for the benchmarks of namari-utf8's converter and stream.
#ifndef NAMARI_BENCH_UTF8_TEXT_H
#define NAMARI_BENCH_UTF8_TEXT_H

#include <string>
#include <string_view>

namespace namari::bench {

/// \p cp932 converted from code page 932 to UTF-8 by the C library's iconv(3), so that both
/// converters are measured on the same text. The program never converts encodings itself; this is
/// done once, before any benchmark runs. Ends the process with a message when iconv cannot.
std::string toUtf8(std::string_view cp932);

} // namespace namari::bench

#endif // NAMARI_BENCH_UTF8_TEXT_H
