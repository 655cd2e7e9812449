// The C interface's contract, case by case: the text rules in both encodings through every way of
// converting (whole, in a stream, by matches), the snprintf capacity rules, the bound, the stream's
// E2BIG, end, reset and reuse, what a stream holds, the matches and the dictionary.
#include "library_drivers.h"
#include "phrase_entry.h"
#include "random_test_support.h"
#include "sjis.h"
#include "utf8.h"

#include <namari/namari.h>

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namari {
namespace {

using namespace std::string_view_literals;

constexpr namari_encoding kEncodings[] = {NAMARI_UTF8, NAMARI_CP932};
// Values that name no encoding, yet stay within what the enumeration can hold.
constexpr namari_encoding kNoEncodings[] = {static_cast<namari_encoding>(0),
                                            static_cast<namari_encoding>(3)};

const char *nameOf(namari_encoding encoding) {
  return encoding == NAMARI_UTF8 ? "UTF-8" : "code page 932";
}

// Expects the failure of a call that breaks the interface's rules: NAMARI_ERROR from the size_t
// functions, -1 from the int ones, with errno EINVAL; then clears errno for the next call.
void expectInvalid(std::size_t result, const char *what) {
  EXPECT_EQ(result, NAMARI_ERROR) << what;
  EXPECT_EQ(errno, EINVAL) << what;
  errno = 0;
}
void expectInvalid(int result, const char *what) {
  EXPECT_EQ(result, -1) << what;
  EXPECT_EQ(errno, EINVAL) << what;
  errno = 0;
}

struct Case {
  const char *name;
  std::string_view text;
  std::string_view expected;
};

// The same cases in both encodings where they apply; the last rows of each table are its own.
const Case kUtf8Cases[] = {
    {"empty", ""sv, ""sv},
    {"the last line needs no line end", "です"sv, "じゃ"sv},
    {"LF ends a line", "わたし\nです"sv, "うち\nじゃ"sv},
    {"CR LF ends a line and comes out as it went in", "わたし\r\nです\r\n"sv, "うち\r\nじゃ\r\n"sv},
    {"empty lines", "\n\r\n\n"sv, "\n\r\n\n"sv},
    {"a lone CR is text that breaks a phrase", "わた\rし"sv, "わた\rし"sv},
    {"a lone CR ends no line", "です\rです"sv, "じゃ\rじゃ"sv},
    {"a CR at the end of the text is text", "わたく\r"sv, "わとう\r"sv},
    // The end of a line stops a phrase as any other character does: at わ no key fits inside
    // the line, and at た the key たく does.
    {"the end of the text stops a phrase", "それはわたく"sv, "それはわとう"sv},
    {"the end of a line stops a phrase", "わたく\nわたくし"sv, "わとう\nおら"sv},
    {"a partial key before CR LF", "わたく\r\nです"sv, "わとう\r\nじゃ"sv},
    {"a line that ends inside a key that holds no other keeps it", "すくなくと"sv, "すくなくと"sv},
    {"phrases never span lines", "わた\nし"sv, "わた\nし"sv},
    {"NUL is text that breaks a phrase", "わた\0し"sv, "わた\0し"sv},
    {"NUL after a partial key ends no line", "わたく\0"sv, "わとう\0"sv},
    {"NUL between phrases", "わたし\0です"sv, "うち\0じゃ"sv},
    {"0x1A is text that breaks a phrase", "わた\x1aし"sv, "わた\x1aし"sv},
    {"0x1A ends nothing", "です\x1aです"sv, "じゃ\x1aじゃ"sv},
    {"the longest key", "ですから"sv, "じゃけん"sv},
    {"a key that ends in a full stop", "です。"sv, "じゃがなあし。"sv},
    {"a failed lookup moves on by one character", "わたくだ"sv, "わとうじゃ"sv},
    {"a sentence", "わたしは、それでいいです。"sv, "うちは、ほいてええちや。"sv},
    // UTF-8 only
    {"a byte that begins no character breaks a phrase", "わた\xffし"sv, "わた\xffし"sv},
    {"a continuation byte after a partial key", "わたく\x80"sv, "わとう\x80"sv},
    {"a character cut short at the end", "わたく\xe3\x81"sv, "わとう\xe3\x81"sv},
    {"an overlong NUL breaks a phrase", "わた\xc0\x80し"sv, "わた\xc0\x80し"sv},
    {"a character code page 932 cannot hold", "わたく😀"sv, "わとう😀"sv},
};

const Case kCp932Cases[] = {
    {"empty", ""sv, ""sv},
    // です
    {"the last line needs no line end", "\x82\xc5\x82\xb7"sv, "\x82\xb6\x82\xe1"sv},
    // わたし LF です -> うち LF じゃ
    {"LF ends a line", "\x82\xed\x82\xbd\x82\xb5\n\x82\xc5\x82\xb7"sv,
     "\x82\xa4\x82\xbf\n\x82\xb6\x82\xe1"sv},
    // わたし CR LF です CR LF -> うち CR LF じゃ CR LF
    {"CR LF ends a line and comes out as it went in",
     "\x82\xed\x82\xbd\x82\xb5\r\n\x82\xc5\x82\xb7\r\n"sv,
     "\x82\xa4\x82\xbf\r\n\x82\xb6\x82\xe1\r\n"sv},
    {"empty lines", "\n\r\n\n"sv, "\n\r\n\n"sv},
    // わた CR し
    {"a lone CR is text that breaks a phrase", "\x82\xed\x82\xbd\r\x82\xb5"sv,
     "\x82\xed\x82\xbd\r\x82\xb5"sv},
    // です CR です -> じゃ CR じゃ
    {"a lone CR ends no line", "\x82\xc5\x82\xb7\r\x82\xc5\x82\xb7"sv,
     "\x82\xb6\x82\xe1\r\x82\xb6\x82\xe1"sv},
    // わたく CR -> わとう CR
    {"a CR at the end of the text is text", "\x82\xed\x82\xbd\x82\xad\r"sv,
     "\x82\xed\x82\xc6\x82\xa4\r"sv},
    // それはわたく -> それはわとう
    {"the end of the text stops a phrase", "\x82\xbb\x82\xea\x82\xcd\x82\xed\x82\xbd\x82\xad"sv,
     "\x82\xbb\x82\xea\x82\xcd\x82\xed\x82\xc6\x82\xa4"sv},
    // わたく LF わたくし -> わとう LF おら
    {"the end of a line stops a phrase",
     "\x82\xed\x82\xbd\x82\xad\n\x82\xed\x82\xbd\x82\xad\x82\xb5"sv,
     "\x82\xed\x82\xc6\x82\xa4\n\x82\xa8\x82\xe7"sv},
    // わたく CR LF です -> わとう CR LF じゃ
    {"a partial key before CR LF", "\x82\xed\x82\xbd\x82\xad\r\n\x82\xc5\x82\xb7"sv,
     "\x82\xed\x82\xc6\x82\xa4\r\n\x82\xb6\x82\xe1"sv},
    // わた LF し
    {"phrases never span lines", "\x82\xed\x82\xbd\n\x82\xb5"sv, "\x82\xed\x82\xbd\n\x82\xb5"sv},
    // わた NUL し
    {"NUL is text that breaks a phrase", "\x82\xed\x82\xbd\0\x82\xb5"sv,
     "\x82\xed\x82\xbd\0\x82\xb5"sv},
    // わたく NUL -> わとう NUL
    {"NUL after a partial key ends no line", "\x82\xed\x82\xbd\x82\xad\0"sv,
     "\x82\xed\x82\xc6\x82\xa4\0"sv},
    // わたし NUL です -> うち NUL じゃ
    {"NUL between phrases", "\x82\xed\x82\xbd\x82\xb5\0\x82\xc5\x82\xb7"sv,
     "\x82\xa4\x82\xbf\0\x82\xb6\x82\xe1"sv},
    // わた 0x1A し
    {"0x1A is text that breaks a phrase", "\x82\xed\x82\xbd\x1a\x82\xb5"sv,
     "\x82\xed\x82\xbd\x1a\x82\xb5"sv},
    // です 0x1A です -> じゃ 0x1A じゃ
    {"0x1A ends nothing", "\x82\xc5\x82\xb7\x1a\x82\xc5\x82\xb7"sv,
     "\x82\xb6\x82\xe1\x1a\x82\xb6\x82\xe1"sv},
    // ですから -> じゃけん
    {"the longest key", "\x82\xc5\x82\xb7\x82\xa9\x82\xe7"sv, "\x82\xb6\x82\xe1\x82\xaf\x82\xf1"sv},
    // です。 -> じゃがなあし。
    {"a key that ends in a full stop", "\x82\xc5\x82\xb7\x81\x42"sv,
     "\x82\xb6\x82\xe1\x82\xaa\x82\xc8\x82\xa0\x82\xb5\x81\x42"sv},
    // わたくだ -> わとうじゃ
    {"a failed lookup moves on by one character", "\x82\xed\x82\xbd\x82\xad\x82\xbe"sv,
     "\x82\xed\x82\xc6\x82\xa4\x82\xb6\x82\xe1"sv},
    // わたしは、それでいいです。 -> うちは、ほいてええちや。
    {"a sentence",
     "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea\x82\xc5\x82\xa2\x82\xa2\x82\xc5"
     "\x82\xb7\x81\x42"sv,
     "\x82\xa4\x82\xbf\x82\xcd\x81\x41\x82\xd9\x82\xa2\x82\xc4\x82\xa6\x82\xa6\x82\xbf\x82\xe2"
     "\x81\x42"sv},
    // code page 932 only
    // わた, a lead byte alone at the end of its line, LF, です -> ... LF じゃ
    {"a lead byte at the end of a line stands alone", "\x82\xed\x82\xbd\x82\n\x82\xc5\x82\xb7"sv,
     "\x82\xed\x82\xbd\x82\n\x82\xb6\x82\xe1"sv},
    // です, a lead byte, CR LF: the CR belongs to the line end, not to the lead byte
    {"a lead byte before CR LF stands alone", "\x82\xc5\x82\xb7\x82\r\n"sv,
     "\x82\xb6\x82\xe1\x82\r\n"sv},
    // です and a lead byte at the end of the text -> じゃ 0x82
    {"a lead byte at the end of the text stands alone", "\x82\xc5\x82\xb7\x82"sv,
     "\x82\xb6\x82\xe1\x82"sv},
    // わたく, then a lead byte that takes the NUL as its second byte -> わとう 0x82 NUL
    {"a lead byte followed by NUL is one character", "\x82\xed\x82\xbd\x82\xad\x82\0"sv,
     "\x82\xed\x82\xc6\x82\xa4\x82\0"sv},
    // 0x8C 0x82 then 0xBE: the bytes 0x82 0xBE spell だ across a character boundary
    {"a key across a character boundary is no key", "\x8c\x82\xbe"sv, "\x8c\x82\xbe"sv},
    // ｱ です -> ｱ じゃ: a half-width katakana is a character of one byte
    {"a half-width katakana", "\xb1\x82\xc5\x82\xb7"sv, "\xb1\x82\xb6\x82\xe1"sv},
};

// Each case through namari_convert, through its matches, through a stream fed one byte at a time
// with ample room, and through a stream fed all at once with one byte of room a call.
void expectCases(namari_encoding encoding, std::span<const Case> cases) {
  for (const Case &row : cases) {
    SCOPED_TRACE(std::string(nameOf(encoding)) + ": " + row.name);
    const auto expectOutput = [&row](const LibraryRun &run, const char *how) {
      EXPECT_EQ(run.problem, "") << how;
      EXPECT_EQ(hex(run.output), hex(row.expected)) << how;
    };
    const LibraryRun whole = convertWhole(encoding, row.text);
    expectOutput(whole, "namari_convert");
    EXPECT_EQ(whole.length, row.expected.size());
    expectOutput(applyMatches(encoding, row.text), "matches replaced");
    expectOutput(
        convertInPieces(
            encoding, row.text, [] { return std::size_t{1}; }, [] { return std::size_t{64}; }),
        "stream fed one byte at a time");
    expectOutput(
        convertInPieces(
            encoding, row.text, [&row] { return row.text.size(); }, [] { return std::size_t{1}; }),
        "stream with one byte of room");
  }
}

TEST(LibraryTextRules, Utf8) { expectCases(NAMARI_UTF8, kUtf8Cases); }

TEST(LibraryTextRules, Cp932) { expectCases(NAMARI_CP932, kCp932Cases); }

// A match is found wherever the window that namari_next_match looks in happens to end: in the
// middle of a phrase, of a partial key, of a CR LF, of a character.
TEST(LibraryTextRules, MatchesDoNotDependOnWhereTheyStand) {
  for (std::size_t padding = 0; padding < 1100; ++padding) {
    const std::string text = std::string(padding, 'a') + "わたく\r\nわた\rしです\nわたし";
    const LibraryRun matches = applyMatches(NAMARI_UTF8, text);
    ASSERT_EQ(matches.problem, "");
    ASSERT_EQ(matches.output, std::string(padding, 'a') + "わとう\r\nわた\rしじゃ\nうち")
        << "padding " << padding;
  }
}

// Every capacity from 0 to past the length: the length is always the whole conversion's, and the
// first min(length, capacity) bytes are written, a replacement cut where the capacity ends.
TEST(LibraryConvert, WritesThePrefixThatFitsAndNothingPastCapacity) {
  const std::pair<namari_encoding, std::string_view> texts[] = {
      {NAMARI_UTF8, "わたしは、それでいいです。\r\nわたく"sv},
      // わたしは、それでいいです。 CR LF わたく
      {NAMARI_CP932, "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea\x82\xc5\x82\xa2"
                     "\x82\xa2\x82\xc5\x82\xb7\x81\x42\r\n\x82\xed\x82\xbd\x82\xad"sv},
  };
  for (const auto &[encoding, text] : texts) {
    const LibraryRun whole = convertWhole(encoding, text);
    ASSERT_EQ(whole.problem, "");
    errno = 0;
    EXPECT_EQ(namari_convert(encoding, text.data(), text.size(), nullptr, 0), whole.length);
    EXPECT_EQ(errno, 0);
    for (std::size_t capacity = 0; capacity <= whole.length + 2; ++capacity) {
      const LibraryRun run = convertWithin(encoding, text, capacity);
      EXPECT_EQ(run.problem, "") << nameOf(encoding) << ", capacity " << capacity;
      EXPECT_EQ(run.length, whole.length) << nameOf(encoding) << ", capacity " << capacity;
      EXPECT_EQ(hex(run.output), hex(whole.output.substr(0, capacity)))
          << nameOf(encoding) << ", capacity " << capacity;
    }
  }
}

TEST(LibraryConvert, RejectsWhatTheInterfaceRules) {
  char out[8];
  for (const namari_encoding encoding : kNoEncodings)
    expectInvalid(namari_convert(encoding, "a", 1, out, sizeof out), "unknown encoding");
  for (const namari_encoding encoding : kEncodings) {
    errno = 0;
    expectInvalid(namari_convert(encoding, nullptr, 1, out, sizeof out), "NULL text with size");
    expectInvalid(namari_convert(encoding, "a", 1, nullptr, 1), "NULL out with capacity");
    EXPECT_EQ(namari_convert(encoding, nullptr, 0, nullptr, 0), 0u);
    EXPECT_EQ(errno, 0);
  }
}

// The pairs of \p encoding's dictionary, in its order.
std::vector<std::pair<std::string, std::string>> phrasePairs(namari_encoding encoding) {
  std::vector<std::pair<std::string, std::string>> pairs;
  namari_phrase phrase{};
  for (std::size_t i = 0; i < namari_phrase_count(); ++i) {
    EXPECT_EQ(namari_phrase_at(encoding, i, &phrase), 0);
    pairs.emplace_back(std::string(phrase.from, phrase.from_length),
                       std::string(phrase.to, phrase.to_length));
  }
  return pairs;
}

// The pair whose growth is largest: its replacement is longest against its key.
std::pair<std::string, std::string> largestGrowth(namari_encoding encoding) {
  const auto pairs = phrasePairs(encoding);
  return *std::max_element(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
    return a.second.size() * b.first.size() < b.second.size() * a.first.size();
  });
}

// Texts made of the key that grows most, whole lines of it, with each kind of line end, and cut.
TEST(LibraryMaxConvertedSize, SufficesForTheTextsThatGrowMost) {
  for (const namari_encoding encoding : kEncodings) {
    const std::string key = largestGrowth(encoding).first;
    for (const std::string_view lineEnd : {""sv, "\n"sv, "\r\n"sv, "\r"sv}) {
      std::string text;
      for (std::size_t keys = 0; keys < 40; ++keys) {
        text += key;
        text += lineEnd;
        for (const std::size_t size : {text.size(), text.size() - 1}) {
          const std::string_view part = std::string_view(text).substr(0, size);
          const std::size_t bound = namari_max_converted_size(encoding, part.size());
          EXPECT_NE(bound, NAMARI_ERROR);
          EXPECT_LE(convertWhole(encoding, part).length, bound)
              << nameOf(encoding) << " " << hex(part);
        }
      }
    }
  }
}

// The bound holds right up to the largest size that has one, and every size past it fails with
// ERANGE: none returns a figure that wrapped around.
TEST(LibraryMaxConvertedSize, FailsWithErangeWhereTheBoundWouldNotFit) {
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  for (const namari_encoding encoding : kEncodings) {
    SCOPED_TRACE(nameOf(encoding));
    const auto [key, replacement] = largestGrowth(encoding);
    // The conversion of size / key length whole keys alone is that many replacements.
    const auto expectBoundOrErange = [&, &key = key, &replacement = replacement](std::size_t size) {
      errno = 0;
      const std::size_t bound = namari_max_converted_size(encoding, size);
      const std::size_t keys = size / key.size();
      if (keys > kLargest / replacement.size()) {
        EXPECT_EQ(bound, NAMARI_ERROR) << "size " << size;
      } else if (bound != NAMARI_ERROR) {
        EXPECT_GE(bound, keys * replacement.size()) << "size " << size;
        EXPECT_GE(bound, size) << "size " << size;
      }
      if (bound == NAMARI_ERROR) {
        EXPECT_EQ(errno, ERANGE) << "size " << size;
      }
      return bound != NAMARI_ERROR;
    };
    // The largest size with a bound, found by bisection: sizes with a bound come first.
    std::size_t low = 0;
    std::size_t high = kLargest;
    ASSERT_TRUE(expectBoundOrErange(low));
    ASSERT_FALSE(expectBoundOrErange(high));
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      (expectBoundOrErange(middle) ? low : high) = middle;
    }
    for (std::size_t step = 0; step < 64 && step <= low; ++step)
      EXPECT_TRUE(expectBoundOrErange(low - step));
    for (std::size_t step = 0; step < 64 && step <= kLargest - high; ++step)
      EXPECT_FALSE(expectBoundOrErange(high + step));
  }
  for (const namari_encoding encoding : kNoEncodings) {
    errno = 0;
    EXPECT_EQ(namari_max_converted_size(encoding, 1), NAMARI_ERROR);
    EXPECT_EQ(errno, EINVAL);
  }
}

// A stream with the text still to feed it and its output so far.
class StreamTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(stream_, nullptr); }
  void TearDown() override { namari_stream_free(stream_); }

  /// Feeds \p text with \p room bytes of room; returns the result and how much was taken.
  std::pair<std::size_t, std::size_t> feed(std::string_view text, std::size_t room) {
    const char *in = text.data();
    std::size_t inLeft = text.size();
    return {call(&in, &inLeft, room), text.size() - inLeft};
  }

  /// Ends the text with \p room bytes of room.
  std::size_t end(std::size_t room) { return call(nullptr, nullptr, room); }

  std::size_t call(const char **in, std::size_t *inLeft, std::size_t room) {
    buffer_.assign(room, '\0');
    char *out = buffer_.data();
    std::size_t outLeft = room;
    errno = 0;
    const std::size_t result = namari_stream_convert(stream_, in, inLeft, &out, &outLeft);
    const auto written = static_cast<std::size_t>(out - buffer_.data());
    EXPECT_EQ(written + outLeft, room);
    output_.append(buffer_.data(), written);
    return result;
  }

  namari_stream *stream_ = namari_stream_new(NAMARI_UTF8);
  std::string output_;
  std::vector<char> buffer_;
};

// Room for the first converted line only: the call stops with E2BIG at the start of the second
// line, having taken the first, and goes on from there.
TEST_F(StreamTest, E2bigLeavesInputAtTheFirstByteNotTaken) {
  const std::string_view text = "です\nです\n";
  EXPECT_EQ(feed(text, "じゃ\n"sv.size()), std::make_pair(NAMARI_ERROR, "です\n"sv.size()));
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(feed(text.substr("です\n"sv.size()), 64),
            std::make_pair(std::size_t{0}, "です\n"sv.size()));
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, "じゃ\nじゃ\n");
}

// A replacement goes out whole or not at all; the input stays where it was.
TEST_F(StreamTest, E2bigNeverCutsAReplacement) {
  EXPECT_EQ(feed("です\n", "じゃ"sv.size() - 1), std::make_pair(NAMARI_ERROR, std::size_t{0}));
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(output_, "");
  // With room for the replacement but not the line end, the line end is what is left.
  EXPECT_EQ(feed("です\r\n", "じゃ"sv.size()), std::make_pair(NAMARI_ERROR, "です"sv.size()));
  EXPECT_EQ(feed("\r\n", 2), std::make_pair(std::size_t{0}, std::size_t{2}));
  EXPECT_EQ(output_, "じゃ\r\n");
  // With room for the CR too but not the LF, the line end is still left whole, never split.
  EXPECT_EQ(feed("です\r\nです", "じゃ\r"sv.size()), std::make_pair(NAMARI_ERROR, "です"sv.size()));
  EXPECT_EQ(feed("\r\n", 2), std::make_pair(std::size_t{0}, std::size_t{2}));
  EXPECT_EQ(output_, "じゃ\r\nじゃ\r\n");
}

TEST_F(StreamTest, EndingTheTextWritesWhatWaitsAsTheEndOfItsLine) {
  EXPECT_EQ(feed("わたく", 64), std::make_pair(std::size_t{0}, "わたく"sv.size()));
  // Too little room to end: call again the same way.
  EXPECT_EQ(end(1), NAMARI_ERROR);
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, "わとう");
  // A null *in ends the text as a null in does.
  EXPECT_EQ(feed("わたし", 64).first, 0u);
  const char *in = nullptr;
  std::size_t inLeft = 3;
  EXPECT_EQ(call(&in, &inLeft, 64), 0u);
  EXPECT_EQ(output_, "わとううち");
}

// After its end, and after a reset, a stream starts a text of its own: nothing of the one before
// joins it.
TEST_F(StreamTest, StartsANewTextAfterEndAndAfterReset) {
  EXPECT_EQ(feed("わた", 64).first, 0u);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(feed("し", 64).first, 0u);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, "わたし");
  output_.clear();

  // わた waits for what follows; the reset drops it, so it never meets the し of the next text.
  EXPECT_EQ(feed("それでわた", 64).first, 0u);
  namari_stream_reset(stream_);
  namari_stream_reset(nullptr);
  output_.clear();
  EXPECT_EQ(feed("しです", 64).first, 0u);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, "しじゃ");
  output_.clear();

  EXPECT_EQ(feed("わたし", 64).first, 0u);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, "うち");
}

TEST(LibraryStream, RejectsWhatTheInterfaceRules) {
  for (const namari_encoding encoding : kNoEncodings) {
    errno = 0;
    EXPECT_EQ(namari_stream_new(encoding), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  namari_stream *stream = namari_stream_new(NAMARI_CP932);
  ASSERT_NE(stream, nullptr);
  const char *in = "a";
  std::size_t inLeft = 1;
  char room[4];
  char *out = room;
  std::size_t outLeft = sizeof room;
  char *noRoom = nullptr;
  const std::pair<std::size_t, const char *> calls[] = {
      {namari_stream_convert(nullptr, &in, &inLeft, &out, &outLeft), "NULL stream"},
      {namari_stream_convert(stream, &in, &inLeft, nullptr, &outLeft), "NULL out"},
      {namari_stream_convert(stream, &in, &inLeft, &out, nullptr), "NULL out_left"},
      {namari_stream_convert(stream, &in, nullptr, &out, &outLeft), "NULL in_left with input"},
      {namari_stream_convert(stream, &in, &inLeft, &noRoom, &outLeft), "NULL *out with room"},
  };
  for (const auto &[result, what] : calls)
    EXPECT_EQ(result, NAMARI_ERROR) << what;
  errno = 0;
  EXPECT_EQ(namari_stream_convert(stream, &in, &inLeft, &noRoom, &outLeft), NAMARI_ERROR);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(in, std::string_view("a").data());
  EXPECT_EQ(inLeft, 1u);
  namari_stream_free(stream);
  namari_stream_free(nullptr);
}

// On text that converts to itself, what a stream has taken and not yet written is what waits in
// it: fed one byte at a time, or in large pieces of one long line, it never exceeds
// NAMARI_STREAM_MAX_HELD.
TEST(LibraryStream, WhatWaitsNeverExceedsTheMaximum) {
  const std::pair<namari_encoding, std::string> texts[] = {
      // すくなくと: ever a partial key of すくなくとも, never a phrase
      {NAMARI_UTF8,
       [] {
         std::string text;
         for (int i = 0; i < 400; ++i)
           text += i % 50 == 49 ? "\r\n" : "すくなくと";
         return text;
       }()},
      {NAMARI_UTF8, std::string(100000, 'a')},
      {NAMARI_CP932,
       [] {
         std::string text;
         for (int i = 0; i < 400; ++i) // すくなくと
           text += i % 50 == 49 ? "\r\n" : "\x82\xb7\x82\xad\x82\xc8\x82\xad\x82\xc6";
         return text;
       }()},
      {NAMARI_CP932, std::string(100000, '\x88')},
  };
  for (const auto &[encoding, text] : texts) {
    ASSERT_EQ(convertWhole(encoding, text).output, text) << "the text must convert to itself";
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      namari_stream *stream = namari_stream_new(encoding);
      std::vector<char> room(2 * pieceSize + 2 * NAMARI_STREAM_MAX_HELD + 64);
      std::size_t taken = 0;
      std::size_t written = 0;
      std::size_t mostHeld = 0;
      for (std::size_t at = 0; at < text.size(); at += pieceSize) {
        const char *in = text.data() + at;
        std::size_t inLeft = std::min(pieceSize, text.size() - at);
        char *out = room.data();
        std::size_t outLeft = room.size();
        ASSERT_EQ(namari_stream_convert(stream, &in, &inLeft, &out, &outLeft), 0u);
        taken = static_cast<std::size_t>(in - text.data());
        written += room.size() - outLeft;
        mostHeld = std::max(mostHeld, taken - written);
      }
      EXPECT_LE(mostHeld, std::size_t{NAMARI_STREAM_MAX_HELD})
          << nameOf(encoding) << ", pieces of " << pieceSize;
      namari_stream_free(stream);
    }
  }
}

TEST(LibraryNextMatch, FindsEachPhraseFromTheEndOfTheOneBefore) {
  const std::string_view text = "わたしは、それでいいです。";
  struct Expected {
    std::size_t from;
    std::size_t offset;
    std::size_t length;
    std::string_view replacement;
  };
  const Expected expected[] = {
      {0, 0, "わたし"sv.size(), "うち"},
      {"わたし"sv.size(), "わたしは、"sv.size(), "それで"sv.size(), "ほいて"},
      {"わたしは、それで"sv.size(), "わたしは、それで"sv.size(), "いいです。"sv.size(),
       "ええちや。"},
  };
  for (const Expected &row : expected) {
    namari_match match{};
    ASSERT_EQ(namari_next_match(NAMARI_UTF8, text.data(), text.size(), row.from, &match), 1);
    EXPECT_EQ(match.offset, row.offset);
    EXPECT_EQ(match.length, row.length);
    EXPECT_EQ(std::string_view(match.replacement, match.replacement_length), row.replacement);
  }
  namari_match match{};
  EXPECT_EQ(namari_next_match(NAMARI_UTF8, text.data(), text.size(), text.size(), &match), 0);
  errno = 0;
  EXPECT_EQ(namari_next_match(NAMARI_UTF8, text.data(), text.size(), text.size() + 1, &match), -1);
  EXPECT_EQ(errno, EINVAL);
}

// The replacement outlives the text it was found in: it is the dictionary's, not the text's.
TEST(LibraryNextMatch, ReplacementIsStaticStorage) {
  namari_match match{};
  {
    const std::string text = "それはです";
    ASSERT_EQ(namari_next_match(NAMARI_UTF8, text.data(), text.size(), 0, &match), 1);
    EXPECT_TRUE(match.replacement < text.data() || match.replacement >= text.data() + text.size());
  }
  EXPECT_EQ(std::string_view(match.replacement, match.replacement_length), "じゃ");
  EXPECT_EQ(match.replacement[match.replacement_length], '\0');
}

TEST(LibraryNextMatch, RejectsWhatTheInterfaceRules) {
  namari_match match{};
  errno = 0;
  for (const namari_encoding encoding : kNoEncodings)
    expectInvalid(namari_next_match(encoding, "a", 1, 0, &match), "unknown encoding");
  for (const namari_encoding encoding : kEncodings) {
    expectInvalid(namari_next_match(encoding, "a", 1, 0, nullptr), "NULL match");
    expectInvalid(namari_next_match(encoding, nullptr, 1, 0, &match), "NULL text with size");
    expectInvalid(namari_next_match(encoding, "a", 1, 2, &match), "from past size");
    EXPECT_EQ(namari_next_match(encoding, nullptr, 0, 0, &match), 0);
  }
}

// \p cp932, whole code page 932 characters, in UTF-8.
std::string utf8Of(std::string_view cp932) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in(cp932);
  std::string out(3 * in.size(), '\0');
  char *from = in.data();
  char *to = out.data();
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size();
  EXPECT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1));
  iconv_close(converter);
  out.resize(out.size() - toLeft);
  return out;
}

template <typename Encoding>
bool inKeyOrder(const std::vector<std::pair<std::string, std::string>> &pairs) {
  for (std::size_t i = 1; i < pairs.size(); ++i)
    if (compareKeys<Encoding>(pairs[i - 1].first, pairs[i].first) > 0)
      return false;
  return true;
}

// Both encodings hold the same pairs, each in the key order of its own characters, which differ.
TEST(LibraryPhrases, BothEncodingsHoldTheSamePairsInTheirOwnOrders) {
  EXPECT_EQ(namari_phrase_count(), 147u);
  const auto utf8 = phrasePairs(NAMARI_UTF8);
  const auto cp932 = phrasePairs(NAMARI_CP932);
  EXPECT_TRUE(inKeyOrder<Utf8>(utf8));
  EXPECT_TRUE(inKeyOrder<ShiftJis>(cp932));
  std::vector<std::pair<std::string, std::string>> cp932InUtf8;
  for (const auto &[from, to] : cp932)
    cp932InUtf8.emplace_back(utf8Of(from), utf8Of(to));
  EXPECT_NE(cp932InUtf8, utf8) << "the orders were meant to differ";
  std::sort(cp932InUtf8.begin(), cp932InUtf8.end());
  auto sortedUtf8 = utf8;
  std::sort(sortedUtf8.begin(), sortedUtf8.end());
  EXPECT_EQ(cp932InUtf8, sortedUtf8);
}

// Each key alone converts to its replacement, and is found as one match: the dictionary that the
// interface shows is the one the conversion uses. Of equal keys the last one is taken.
TEST(LibraryPhrases, EachKeyAloneConvertsToItsReplacement) {
  for (const namari_encoding encoding : kEncodings) {
    const auto pairs = phrasePairs(encoding);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const auto &[from, to] = pairs[i];
      EXPECT_EQ(from.c_str()[from.size()], '\0');
      if (i + 1 < pairs.size() && pairs[i + 1].first == from)
        continue;
      EXPECT_EQ(convertWhole(encoding, from).output, to) << nameOf(encoding) << " " << utf8Of(from);
      namari_match match{};
      EXPECT_EQ(namari_next_match(encoding, from.data(), from.size(), 0, &match), 1);
      EXPECT_EQ(match.offset, 0u);
      EXPECT_EQ(match.length, from.size());
    }
  }
}

TEST(LibraryPhrases, RejectsWhatTheInterfaceRules) {
  namari_phrase phrase{};
  errno = 0;
  for (const namari_encoding encoding : kNoEncodings)
    expectInvalid(namari_phrase_at(encoding, 0, &phrase), "unknown encoding");
  for (const namari_encoding encoding : kEncodings) {
    expectInvalid(namari_phrase_at(encoding, namari_phrase_count(), &phrase), "past the end");
    expectInvalid(namari_phrase_at(encoding, std::numeric_limits<std::size_t>::max(), &phrase),
                  "far past the end");
    expectInvalid(namari_phrase_at(encoding, 0, nullptr), "NULL phrase");
  }
}

TEST(LibraryVersion, RunTimeVersionIsTheHeaders) {
  EXPECT_STREQ(namari_version(), NAMARI_VERSION);
  EXPECT_EQ(std::string(NAMARI_VERSION), std::to_string(NAMARI_VERSION_MAJOR) + "." +
                                             std::to_string(NAMARI_VERSION_MINOR) + "." +
                                             std::to_string(NAMARI_VERSION_PATCH));
}

} // namespace
} // namespace namari
