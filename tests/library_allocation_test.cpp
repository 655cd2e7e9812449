// The library allocates nothing with operator new: every such allocation of this program is
// counted while a test asks for it. A sanitizer's runtime brings its own operator new, so this
// program is left out of sanitizer builds.
#include <namari/namari.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
thread_local bool countAllocations = false;
std::atomic<std::size_t> allocations{0};
} // namespace

void *operator new(std::size_t size) {
  if (countAllocations)
    ++allocations;
  if (void *memory = std::malloc(size == 0 ? 1 : size))
    return memory;
  throw std::bad_alloc();
}
// g++ takes the replacement's free() for a mismatch with the new it sees inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t /*size*/) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace namari {
namespace {

// No function of the library allocates through operator new: whole conversions, matches and the
// dictionary allocate nothing, and a stream takes its memory from malloc once, when it is made.
TEST(LibraryAllocation, NothingIsAllocatedWithNew) {
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "わたしは、それでいいです。\r\nすくなくと";
  std::vector<char> out(namari_max_converted_size(NAMARI_UTF8, text.size()));
  namari_match match{};
  namari_phrase phrase{};
  countAllocations = true;
  allocations = 0;
  // The count sees an allocation of this program's, so it would see the library's.
  // (A call, not a new-expression, which the compiler may leave out.)
  ::operator delete(::operator new(1));
  const std::size_t counted = allocations;
  const std::size_t length = namari_convert(NAMARI_UTF8, text.data(), text.size(), out.data(), 10);
  const int found = namari_next_match(NAMARI_UTF8, text.data(), text.size(), 0, &match);
  const int phraseFound = namari_phrase_at(NAMARI_CP932, 3, &phrase);
  namari_stream *stream = namari_stream_new(NAMARI_UTF8);
  const char *in = text.data();
  std::size_t inLeft = text.size();
  char *next = out.data();
  std::size_t outLeft = out.size();
  const std::size_t streamed = namari_stream_convert(stream, &in, &inLeft, &next, &outLeft);
  const std::size_t ended = namari_stream_convert(stream, nullptr, nullptr, &next, &outLeft);
  const bool made = stream != nullptr;
  namari_stream_free(stream);
  const std::size_t byTheLibrary = allocations - counted;
  countAllocations = false;

  EXPECT_EQ(counted, 1u);
  EXPECT_GT(length, 10u);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(phraseFound, 0);
  EXPECT_TRUE(made);
  EXPECT_EQ(streamed, 0u);
  EXPECT_EQ(ended, 0u);
  EXPECT_EQ(byTheLibrary, 0u);
}

} // namespace
} // namespace namari
