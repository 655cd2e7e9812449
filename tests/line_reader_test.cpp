// The input translation, fed by a scripted input that hands out its bytes in blocks of a chosen
// size: every case must give the same lines whatever the block size, and the input must never be
// read again once it has ended.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

/// An input that serves \p bytes in blocks of at most \p blockSize, then ends, or fails with
/// \p failError when that is not 0. It fails the test when it is read after it ended or failed,
/// or after it delivered a 0x1A.
struct ScriptedInput {
  std::string bytes;
  std::size_t blockSize = std::numeric_limits<std::size_t>::max();
  int failError = 0;
  std::size_t offset = 0;
  int calls = 0;
  bool ended = false;

  static long read(void *context, char *buffer, std::size_t size) {
    auto &input = *static_cast<ScriptedInput *>(context);
    ++input.calls;
    EXPECT_FALSE(input.ended) << "read again after the input ended";
    EXPECT_GE(size, 1u);
    EXPECT_LE(size, kStreamBufferSize);
    const std::size_t available = input.bytes.size() - input.offset;
    if (available == 0) {
      input.ended = true;
      if (input.failError == 0)
        return 0;
      errno = input.failError;
      return -1;
    }
    const std::size_t count = std::min({size, input.blockSize, available});
    std::memcpy(buffer, input.bytes.data() + input.offset, count);
    input.offset += count;
    input.ended = std::memchr(buffer, '\x1a', count) != nullptr;
    return static_cast<long>(count);
  }
};

struct Outcome {
  std::vector<std::string> lines;
  LineStatus end;
  int error;
};

/// Reads lines until the input ends, checking each line's terminator, then checks that a further
/// call ends again without reading.
Outcome readAll(ScriptedInput &input) {
  LineReader reader(&ScriptedInput::read, &input);
  std::vector<char> line;
  Outcome outcome;
  while ((outcome.end = reader.readLine(line)) == LineStatus::kLine) {
    if (line.empty() || line.back() != '\0') {
      ADD_FAILURE() << "line " << outcome.lines.size() << " lacks its terminator";
      break;
    }
    outcome.lines.emplace_back(line.data(), line.size() - 1);
  }
  outcome.error = reader.error();
  EXPECT_TRUE(line.empty());
  const int calls = input.calls;
  EXPECT_EQ(reader.readLine(line), LineStatus::kEnd);
  EXPECT_EQ(input.calls, calls);
  return outcome;
}

struct TranslationCase {
  const char *name;
  std::string input;
  std::vector<std::string> lines;
  int failError = 0; // the read after the input's bytes fails with this errno
};

/// Every byte value but the three the translation acts on, in order.
std::string ordinaryBytes() {
  std::string bytes;
  for (int value = 0; value < 256; ++value)
    if (value != '\n' && value != '\r' && value != 0x1a)
      bytes += static_cast<char>(value);
  return bytes;
}

std::string repeated(const std::string &piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i)
    text += piece;
  return text;
}

const std::vector<TranslationCase> &translationCases() {
  static const std::vector<TranslationCase> cases = {
      {"Empty", "", {}},
      {"OneLine", "abc\n", {"abc"}},
      {"CrLfLineEnds", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"LastLineWithoutLf", "ab\ncd", {"ab", "cd"}},
      {"CrInsideLine", "a\rb\n", {"ab"}},
      {"CrDoesNotEndLines", "a\rb\r", {"ab"}},
      {"CrAfterLastLf", "ab\n\r", {"ab"}},
      {"OnlyCrs", "\r\r\r", {}},
      {"EmptyLines", "\n\r\n\n", {"", "", ""}},
      {"MarkInsideLine",
       "ab\x1a"
       "cd\nef\n",
       {"ab"}},
      {"MarkAfterLf",
       "ab\n\x1a"
       "cd",
       {"ab"}},
      {"MarkAfterCr", "ab\r\x1a\n", {"ab"}},
      {"MarkFirst",
       "\x1a"
       "ab\n",
       {}},
      {"NulInsideLine", "a\0b\nc\n"s, {"a\0b"s, "c"}},
      {"FfDoesNotEndInput", "a\xff\nb\n", {"a\xff", "b"}},
      {"EveryOtherByteValue",
       ordinaryBytes() + "\n" + ordinaryBytes(),
       {ordinaryBytes(), ordinaryBytes()}},
      // わたしは、 with CR LF, then それで without a line end
      {"ShiftJisLines",
       "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\r\n\x82\xbb\x82\xea\x82\xc5",
       {"\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41", "\x82\xbb\x82\xea\x82\xc5"}},
      {"LineOf8191Bytes", std::string(8191, 'a') + "\nb\n", {std::string(8191, 'a'), "b"}},
      {"LineOf100000BytesWithCrs",
       repeated("abcd\r", 25000) + "\r\nb",
       {repeated("abcd", 25000), "b"}},
      {"LongLastLine", "a\n" + std::string(100000, 'b'), {"a", std::string(100000, 'b')}},
      {"FailureDropsPartialLine", "ab\ncd", {"ab"}, EIO},
      {"FailureAfterLf", "ab\r\n", {"ab"}, EIO},
      {"FailureAtOnce", "", {}, EISDIR},
  };
  return cases;
}

constexpr std::size_t kBlockSizes[] = {
    1, 2, 3, 511, 512, 513, std::numeric_limits<std::size_t>::max()};

TEST(LineReaderTest, TranslatesAlikeInEveryBlockSize) {
  for (const TranslationCase &row : translationCases()) {
    for (const std::size_t blockSize : kBlockSizes) {
      SCOPED_TRACE(testing::Message() << row.name << ", blocks of " << blockSize);
      ScriptedInput input{row.input, blockSize, row.failError};
      const Outcome outcome = readAll(input);
      EXPECT_EQ(outcome.lines, row.lines);
      EXPECT_EQ(outcome.end, row.failError == 0 ? LineStatus::kEnd : LineStatus::kReadError);
      EXPECT_EQ(outcome.error, row.failError);
    }
  }
}

/// Text typed at a terminal: each read returns the next chunk, as a terminal returns what has been
/// typed so far, and a reader that asks for a chunk before it needs it has waited for input that
/// would not come.
struct TypedInput {
  std::vector<std::string> chunks;
  std::size_t reads = 0;

  static long read(void *context, char *buffer, std::size_t size) {
    auto &input = *static_cast<TypedInput *>(context);
    if (input.reads == input.chunks.size())
      return 0;
    const std::string &chunk = input.chunks[input.reads++];
    EXPECT_LE(chunk.size(), size);
    std::memcpy(buffer, chunk.data(), chunk.size());
    return static_cast<long>(chunk.size());
  }
};

TEST(LineReaderTest, DeliversEachLineAsSoonAsItsLfHasArrived) {
  // "ab" LF; "c", then "d" CR LF a little later; "ef" LF and Ctrl-Z typed at once.
  TypedInput input{{"ab\n", "c", "d\r\n", "ef\n\x1a"}};
  LineReader reader(&TypedInput::read, &input);
  std::vector<char> line;
  const std::pair<const char *, std::size_t> expected[] = {{"ab", 1}, {"cd", 3}, {"ef", 4}};
  for (const auto &[text, reads] : expected) {
    ASSERT_EQ(reader.readLine(line), LineStatus::kLine);
    EXPECT_STREQ(line.data(), text);
    EXPECT_EQ(input.reads, reads) << text;
  }
  EXPECT_EQ(reader.readLine(line), LineStatus::kEnd);
  EXPECT_EQ(input.reads, 4u);
}

TEST(LineReaderTest, KeepsItsLineBufferForLinesWithinTheInputLineSize) {
  ScriptedInput input{"a\n" + std::string(kInputLineSize - 1, 'b') + "\n\nc"};
  LineReader reader(&ScriptedInput::read, &input);
  std::vector<char> line;
  line.reserve(kInputLineSize);
  const char *storage = line.data();
  std::vector<std::size_t> lengths;
  while (reader.readLine(line) == LineStatus::kLine) {
    lengths.push_back(line.size() - 1);
    EXPECT_EQ(line.data(), storage);
  }
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1, kInputLineSize - 1, 0, 1}));
}

} // namespace
} // namespace namari
