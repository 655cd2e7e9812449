// The same texts converted by several threads at once, by every function that converts: each
// thread must get what one thread alone gets. Under ThreadSanitizer (the tsan preset) this also
// proves that the library shares nothing mutable between calls.
#include "library_drivers.h"

#include <namari/namari.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace namari {
namespace {

constexpr std::size_t kThreads = 4;
constexpr std::size_t kRounds = 20;

struct Text {
  namari_encoding encoding;
  std::string bytes;
  std::string converted; // by one thread, before any other starts
};

std::vector<Text> sharedTexts() {
  using namespace std::string_view_literals;
  std::string utf8;
  std::string cp932;
  for (int i = 0; i < 50; ++i) {
    utf8 += "わたしは、それでいいです。\r\nすくなくともわたく\0し\n"sv;
    // わたしは、それでいいです。 CR LF すくなくともわたく NUL し LF
    cp932 += "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea\x82\xc5\x82\xa2\x82\xa2"
             "\x82\xc5\x82\xb7\x81\x42\r\n\x82\xb7\x82\xad\x82\xc8\x82\xad\x82\xc6\x82\xe0\x82\xed"
             "\x82\xbd\x82\xad";
    cp932 += '\0';
    cp932 += "\x82\xb5\n";
  }
  std::vector<Text> texts = {{NAMARI_UTF8, utf8, {}}, {NAMARI_CP932, cp932, {}}};
  for (Text &text : texts)
    text.converted = convertWhole(text.encoding, text.bytes).output;
  return texts;
}

TEST(LibraryThreads, ConcurrentConversionsGiveWhatOneThreadGets) {
  const std::vector<Text> texts = sharedTexts();
  std::vector<std::vector<std::string>> problems(kThreads);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&texts, &problems = problems[t], t] {
      const auto expect = [&problems](const LibraryRun &run, const Text &text, const char *how) {
        if (!run.problem.empty() || run.output != text.converted)
          problems.push_back(std::string(how) + ": " + run.problem);
      };
      for (std::size_t round = 0; round < kRounds; ++round) {
        for (const Text &text : texts) {
          expect(convertWhole(text.encoding, text.bytes), text, "namari_convert");
          expect(applyMatches(text.encoding, text.bytes), text, "matches");
          // Each thread cuts its pieces differently, so that the streams are in different states.
          std::size_t piece = t + round;
          expect(convertInPieces(
                     text.encoding, text.bytes, [&piece] { return piece++ % 97 + 1; },
                     [&piece] { return piece % 61; }),
                 text, "stream");
        }
      }
    });
  for (std::thread &thread : threads)
    thread.join();
  for (std::size_t t = 0; t < kThreads; ++t)
    EXPECT_TRUE(problems[t].empty()) << "thread " << t << ": " << problems[t].front();
}

// One dictionary of one's own, used by several threads from its first use on: the first uses race
// to make its index, and every thread must see it whole.
TEST(LibraryThreads, ThreadsShareADictionaryFromItsFirstUse) {
  std::string pairs;
  for (int i = 0; i < 2000; ++i)
    pairs += "語" + std::to_string(i) + "\t" + std::to_string(i) + "語\n";
  pairs += "わたし\tおいら\n";
  std::string text;
  for (int i = 0; i < 200; ++i)
    text += "わたしは語" + std::to_string(i * 7) + "です\n";
  const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> reference(
      namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN), namari_dictionary_free);
  ASSERT_NE(namari_dictionary_load(reference.get(), pairs.data(), pairs.size(), nullptr),
            NAMARI_ERROR);
  const std::string expected = convertWhole(reference.get(), text).output;
  ASSERT_NE(expected, text);

  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
        namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN), namari_dictionary_free);
    ASSERT_NE(namari_dictionary_load(dictionary.get(), pairs.data(), pairs.size(), nullptr),
              NAMARI_ERROR);
    std::vector<std::string> outputs(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        outputs[t] = t % 2 == 0 ? convertWhole(dictionary.get(), text).output
                                : applyMatches(dictionary.get(), text).output;
      });
    for (std::thread &thread : threads)
      thread.join();
    for (std::size_t t = 0; t < kThreads; ++t)
      EXPECT_EQ(outputs[t], expected) << "thread " << t;
  }
}

} // namespace
} // namespace namari
