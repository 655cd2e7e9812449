#include "utf8_text.h"

#include <cstdio>
#include <cstdlib>
#include <iconv.h>

namespace namari::bench {

namespace {

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "namari_bench: %s\n", what);
  std::exit(1);
}

} // namespace

std::string toUtf8(std::string_view cp932) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1))
    fail("iconv cannot convert code page 932 to UTF-8 here");
  std::string in(cp932);
  // A character grows to at most 3 bytes: a half-width katakana byte to 3, a two-byte one to 3.
  std::string out(3 * in.size(), '\0');
  char *from = in.data();
  char *to = out.data();
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size();
  const std::size_t converted = iconv(converter, &from, &fromLeft, &to, &toLeft);
  iconv_close(converter);
  if (converted == static_cast<std::size_t>(-1) || fromLeft != 0)
    fail("a sample line is not code page 932 text");
  out.resize(out.size() - toLeft);
  return out;
}

} // namespace namari::bench
