// namari-utf8's stream, fed by scripted reads and writing into a string: line ends kept as they
// came, phrases never across lines or inputs, the same output however the input is cut into
// reads, and what happens when a read or a write fails.
#include "buffer_sizes.h"
#include "converter.h"
#include "utf8_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace namari {
namespace {

using namespace std::string_literals;

/// An input that serves \p bytes in blocks of at most \p blockSize, then ends, or fails with
/// \p failError. It fails the test when it is read after it ended.
struct ScriptedInput {
  std::string bytes;
  std::size_t blockSize = std::numeric_limits<std::size_t>::max();
  int failError = 0;
  std::size_t offset = 0;
  bool ended = false;

  static long read(void *context, char *buffer, std::size_t size) {
    auto &input = *static_cast<ScriptedInput *>(context);
    EXPECT_FALSE(input.ended) << "read again after the input ended";
    EXPECT_GE(size, kUtf8ReadSize);
    const std::size_t count = std::min({size, input.blockSize, input.bytes.size() - input.offset});
    if (count == 0) {
      input.ended = true;
      errno = input.failError;
      return input.failError == 0 ? 0 : -1;
    }
    std::memcpy(buffer, input.bytes.data() + input.offset, count);
    input.offset += count;
    return static_cast<long>(count);
  }
};

/// An output that keeps every write apart, and fails from write number \p failFrom on.
struct CapturedOutput {
  std::vector<std::string> writes;
  std::size_t failFrom = std::numeric_limits<std::size_t>::max();

  static int write(void *context, const char *data, std::size_t size) {
    auto &output = *static_cast<CapturedOutput *>(context);
    EXPECT_GT(size, 0u) << "an empty write";
    if (output.writes.size() >= output.failFrom)
      return ENOSPC;
    output.writes.emplace_back(data, size);
    return 0;
  }

  std::string all() const {
    std::string bytes;
    for (const std::string &piece : writes)
      bytes += piece;
    return bytes;
  }
};

std::string convertedLine(const std::string &text) {
  std::string out(maxUtf8ConvertedSize(text.size()), '\0');
  out.resize(convertUtf8(text.data(), text.size(), true, out.data(), out.size()).written);
  return out;
}

struct Case {
  const char *name;
  std::string input;
  std::string output;
};

// Each case through one filter, whatever the block size; the same input in one read, and in
// reads cut at every other size up to past the longest key.
TEST(Utf8FilterTest, KeepsLineEndsAndConvertsEachLine) {
  const std::string longLine = [] {
    std::string text;
    for (int i = 0; i < 30000; ++i)
      text += "ったしわたく";
    return text;
  }();
  const Case cases[] = {
      {"empty", "", ""},
      {"LF", "です\nです\n", "じゃ\nじゃ\n"},
      {"CR LF", "です\r\nです\r\n", "じゃ\r\nじゃ\r\n"},
      {"no line end at the end", "です\nです", "じゃ\nじゃ"},
      {"empty lines", "\n\r\n\n", "\n\r\n\n"},
      {"lone CR is text", "で\rす\r", "で\rす\r"},
      {"CR before CR LF", "です\r\r\n", "じゃ\r\r\n"},
      // At わ no key fits inside the line; at た the key たく does.
      {"a line end stops a phrase", "それはわたく\nわたく\r\nわたく",
       "それはわとう\nわとう\r\nわとう"},
      {"phrase across a line end", "で\nす\r\nで\r\nす", "で\nす\r\nで\r\nす"},
      {"NUL and 0x1A", "あほ\0ばか\x1a\n\x1a"s, "ばかたれ\0ばかたれ\x1a\n\x1a"s},
      {"ill-formed bytes", "\xe3\x81\n\xff\xe3\x81\x99\r\n", "\xe3\x81\n\xff\xe3\x81\x99\r\n"},
      {"line over many reads", longLine + "\n" + longLine,
       convertedLine(longLine) + "\n" + convertedLine(longLine)},
  };
  for (const Case &row : cases) {
    for (std::size_t blockSize = 1; blockSize <= kUtf8Lookahead + 2; ++blockSize) {
      if (blockSize > 3 && row.input.size() > 100000 && blockSize % 7 != 0)
        continue; // the long line only at a few sizes
      SCOPED_TRACE(testing::Message() << row.name << ", reads of " << blockSize);
      ScriptedInput input{row.input, blockSize};
      CapturedOutput output;
      Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, false);
      ASSERT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kEnd);
      ASSERT_EQ(output.all(), row.output);
    }
    SCOPED_TRACE(testing::Message() << row.name << ", one read");
    ScriptedInput input{row.input};
    CapturedOutput output;
    Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, false);
    EXPECT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kEnd);
    EXPECT_EQ(output.all(), row.output);
  }
}

// The end of an input ends its last line: で at the end of one input and す at the start of the
// next are not です.
TEST(Utf8FilterTest, PhrasesNeverSpanInputs) {
  CapturedOutput output;
  Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, false);
  for (const char *text : {"わたしで", "す", "", "わたく", "だ\n"}) {
    ScriptedInput input{text};
    EXPECT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kEnd);
  }
  EXPECT_EQ(output.all(), "うちですわとうじゃ\n");
}

// Without a terminal output goes out once per read, however many lines the read held, and the end
// of a last line that waited for more of itself at the end; at a terminal each line goes out on its
// own, as soon as it is converted.
TEST(Utf8FilterTest, WritesOncePerReadOrOncePerLine) {
  const std::string text = "です\nわたし\r\n\nです";
  {
    ScriptedInput input{text};
    CapturedOutput output;
    Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, false);
    EXPECT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kEnd);
    EXPECT_EQ(output.writes, (std::vector<std::string>{"じゃ\nうち\r\n\n", "じゃ"}));
  }
  {
    ScriptedInput input{text};
    CapturedOutput output;
    Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, true);
    EXPECT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kEnd);
    EXPECT_EQ(output.writes, (std::vector<std::string>{"じゃ\n", "うち\r\n", "\n", "じゃ"}));
  }
}

// Nothing that was read is lost: a failed read ends the input's last line, and what was read of it
// is converted and written.
TEST(Utf8FilterTest, AFailedReadEndsTheInputAfterWritingWhatWasRead) {
  for (std::size_t blockSize : {std::size_t{1}, std::size_t{5}, kUtf8ReadSize}) {
    SCOPED_TRACE(blockSize);
    ScriptedInput input{"わたしは\nそれでわたく", blockSize, EIO};
    CapturedOutput output;
    Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, false);
    EXPECT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kReadError);
    EXPECT_EQ(filter.error(), EIO);
    EXPECT_EQ(output.all(), "うちは\nほいてわとう");
    // The filter goes on with the next input.
    ScriptedInput next{"です"};
    EXPECT_EQ(filter.convert(&ScriptedInput::read, &next), Utf8Filter::Status::kEnd);
    EXPECT_EQ(output.all(), "うちは\nほいてわとうじゃ");
  }
}

// The first failed write ends everything: nothing more is read or written.
TEST(Utf8FilterTest, AFailedWriteStopsTheRun) {
  ScriptedInput input{"です\nです\nです\n", 4};
  CapturedOutput output;
  output.failFrom = 1;
  Utf8Filter filter(namari_builtin(NAMARI_UTF8), &CapturedOutput::write, &output, true);
  EXPECT_EQ(filter.convert(&ScriptedInput::read, &input), Utf8Filter::Status::kWriteError);
  EXPECT_EQ(filter.error(), ENOSPC);
  EXPECT_EQ(output.all(), "じゃ\n");
  EXPECT_LT(input.offset, input.bytes.size()) << "read on after the failed write";

  ScriptedInput next{"です"};
  EXPECT_EQ(filter.convert(&ScriptedInput::read, &next), Utf8Filter::Status::kWriteError);
  EXPECT_EQ(next.offset, 0u);
}

} // namespace
} // namespace namari
