// The UTF-16 stream through the C interface: texts cut in two at every unit and fed in pieces of
// every size, with rooms of many sizes, give exactly one namari_convert_utf16_with of the whole
// text, with the built-in pairs and with pairs of one's own; then E2BIG, the end of a text, a
// reset, what waits, and what it refuses.
#include "library_drivers.h"
#include "random_test_support.h"
#include "utf16_support.h"

#include <namari/namari.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namari {
namespace {

using namespace std::string_view_literals;
using DictionaryPtr = std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)>;
using StreamPtr = std::unique_ptr<namari_stream_utf16, void (*)(namari_stream_utf16 *)>;

/// The built-in pairs and some of one's own whose phrases hold surrogate pairs.
DictionaryPtr ownDictionary() {
  DictionaryPtr dictionary(namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN),
                           namari_dictionary_free);
  const std::string_view pairs = "\xF0\x9F\x98\x80\tsmile\n猫\xF0\x9F\x98\x80\tねこ\n"
                                 "猫\tにゃ\xF0\xA0\xAE\xB7\n𠮷です\t\n"sv;
  EXPECT_EQ(namari_dictionary_load(dictionary.get(), pairs.data(), pairs.size(), nullptr), 4u);
  return dictionary;
}

std::u16string longLine() {
  std::u16string text;
  for (int i = 0; i < 12; ++i) // すくなくと: ever a partial key of すくなくとも
    text += u"すくなくと";
  return text + u"わたしです";
}

const struct {
  const char *name;
  std::u16string text;
} kTexts[] = {
    {"phrases", u"わたしは、それでいいです。"},
    {"surrogate pairs in phrases and apart", u"猫😀です😀猫𠮷です"},
    {"a lone high surrogate at the end", u"わたく\xD83D"},
    {"lone surrogates inside phrases", u"わ\xD83Dたし\xDE00です\xD83D!\xDE00"},
    {"line ends in and between phrases", u"わたく\r\nです\r\rで\nす\r\n"},
    {"NUL inside a phrase", std::u16string(u"で\0すです"sv)},
    {"a line longer than what waits", longLine()},
    {"empty", u""},
};

TEST(Utf16Stream, AnyPiecesAndRoomGiveTheWholeConversion) {
  const DictionaryPtr own = ownDictionary();
  const std::pair<const char *, const namari_dictionary *> dictionaries[] = {
      {"built-in", namari_builtin(NAMARI_UTF8)}, {"own", own.get()}};
  const std::size_t rooms[] = {0, 1, 2, 3, 7, 1000};
  for (const auto &[dictionaryName, dictionary] : dictionaries) {
    for (const auto &row : kTexts) {
      SCOPED_TRACE(std::string(dictionaryName) + ": " + row.name);
      const std::u16string expected = convertWholeUtf16(dictionary, row.text);
      const std::size_t size = row.text.size();
      for (const std::size_t room : rooms) {
        const auto roomOf = [room] { return room; };
        const auto expectWhole = [&](const BasicLibraryRun<char16_t> &run, const char *how,
                                     std::size_t cut) {
          EXPECT_EQ(run.problem, "") << how << cut << ", room " << room;
          EXPECT_EQ(hex(toUtf8(run.output)), hex(toUtf8(expected)))
              << how << cut << ", room " << room;
        };
        for (std::size_t cut = 0; cut <= size; ++cut) {
          // Two pieces, cut at this unit: inside a surrogate pair, between CR and LF, anywhere.
          bool first = true;
          const auto twoPieces = [&first, cut, size] {
            return std::exchange(first, false) ? cut : size;
          };
          expectWhole(convertInPieces<char16_t>(dictionary, row.text, twoPieces, roomOf), "cut at ",
                      cut);
          if (cut > 0)
            expectWhole(convertInPieces<char16_t>(
                            dictionary, row.text, [cut] { return cut; }, roomOf),
                        "pieces of ", cut);
        }
      }
    }
  }
}

// The drivers' promises on random texts with random pairs: pieces and room of random sizes.
TEST(Utf16Stream, RandomTextsAndPairs) {
  Engine engine(0x7374726561);
  const std::u16string alphabet[] = {
      u"a", u"\r", u"\n", std::u16string(1, u'\0'), u"あ", u"い", u"😀", u"\xD800", u"\xDC00"};
  for (int round = 0; round < 200; ++round) {
    const DictionaryPtr dictionary(
        namari_dictionary_new(NAMARI_UTF8, round % 4 == 0 ? NAMARI_DICTIONARY_BUILTIN : 0),
        namari_dictionary_free);
    const auto word = [&](std::size_t most) {
      std::u16string text;
      for (std::size_t i = below(engine, most) + 1; i > 0; --i)
        text += alphabet[below(engine, std::size(alphabet))];
      return text;
    };
    for (std::size_t pairs = below(engine, 12); pairs > 0; --pairs) {
      const std::string phrase = toUtf8(word(4));
      const std::string replacement = toUtf8(word(6));
      // A phrase with a line end, NUL or a lone surrogate is refused; the rest make the pairs.
      namari_dictionary_add(dictionary.get(), phrase.data(), phrase.size(), replacement.data(),
                            replacement.size());
    }
    const std::u16string text = word(60);
    SCOPED_TRACE(hex(toUtf8(text)));
    const auto size = [&engine] { return below(engine, 9); };
    const BasicLibraryRun<char16_t> run =
        convertInPieces<char16_t>(dictionary.get(), text, size, size);
    EXPECT_EQ(run.problem, "");
    EXPECT_EQ(hex(toUtf8(run.output)), hex(toUtf8(convertWholeUtf16(dictionary.get(), text))));
  }
}

// A stream of the built-in pairs with its output so far.
class Utf16StreamTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(stream_, nullptr); }

  /// Feeds \p text with \p room units of room; returns the result and how much was taken.
  std::pair<std::size_t, std::size_t> feed(std::u16string_view text, std::size_t room) {
    const namari_utf16 *in = unitsOf(text);
    std::size_t inLeft = text.size();
    return {call(&in, &inLeft, room), text.size() - inLeft};
  }

  /// Ends the text with \p room units of room.
  std::size_t end(std::size_t room) { return call(nullptr, nullptr, room); }

  std::size_t call(const namari_utf16 **in, std::size_t *inLeft, std::size_t room) {
    std::vector<namari_utf16> buffer(room);
    namari_utf16 *out = buffer.data();
    std::size_t outLeft = room;
    errno = 0;
    const std::size_t result =
        namari_stream_convert_utf16(stream_.get(), in, inLeft, &out, &outLeft);
    EXPECT_EQ(static_cast<std::size_t>(out - buffer.data()) + outLeft, room);
    output_.append(buffer.begin(), buffer.begin() + (out - buffer.data()));
    return result;
  }

  StreamPtr stream_{namari_stream_new_utf16_with(namari_builtin(NAMARI_UTF8)),
                    namari_stream_free_utf16};
  std::u16string output_;
};

// A replacement goes out whole or not at all, and so does a line end; the input stays at the
// first unit not taken.
TEST_F(Utf16StreamTest, E2bigCutsNeitherAReplacementNorALineEnd) {
  EXPECT_EQ(feed(u"です\r\nです", 1), std::make_pair(NAMARI_ERROR, std::size_t{0}));
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(output_, u"");
  // Room for じゃ and the CR, not the LF: the line end waits whole.
  EXPECT_EQ(feed(u"です\r\nです", 3), std::make_pair(NAMARI_ERROR, std::size_t{2}));
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(feed(u"\r\nです", 64), std::make_pair(std::size_t{0}, std::size_t{4}));
  EXPECT_EQ(end(1), NAMARI_ERROR);
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, u"じゃ\r\nじゃ");
}

// A null *in ends the text as a null in does; a reset drops what waits, so that it never meets
// the next text.
TEST_F(Utf16StreamTest, EndsAndResets) {
  EXPECT_EQ(feed(u"わたし", 64).first, 0u);
  const namari_utf16 *none = nullptr;
  std::size_t left = 3;
  EXPECT_EQ(call(&none, &left, 64), 0u);
  EXPECT_EQ(output_, u"うち");
  output_.clear();
  EXPECT_EQ(feed(u"それでわた", 64).first, 0u);
  namari_stream_reset_utf16(stream_.get());
  namari_stream_reset_utf16(nullptr);
  output_.clear();
  EXPECT_EQ(feed(u"しです", 64).first, 0u);
  EXPECT_EQ(end(64), 0u);
  EXPECT_EQ(output_, u"しじゃ");
}

// On text that converts to itself, what the stream has taken and not written is what waits in it:
// fed a unit at a time, never more than namari_stream_max_held_utf16_with; a line end lets all
// before it out.
TEST_F(Utf16StreamTest, WhatWaitsStaysWithinTheMaximum) {
  const std::size_t maxHeld = namari_stream_max_held_utf16_with(namari_builtin(NAMARI_UTF8));
  EXPECT_GE(maxHeld, std::size_t{NAMARI_STREAM_MAX_HELD});
  const std::u16string line = longLine().substr(0, 60) + u"\r\n";
  ASSERT_EQ(convertWholeUtf16(namari_builtin(NAMARI_UTF8), line), line);
  std::size_t mostHeld = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    ASSERT_EQ(feed(std::u16string_view(line).substr(at, 1), 64).first, 0u);
    mostHeld = std::max(mostHeld, at + 1 - output_.size());
  }
  EXPECT_LE(mostHeld, maxHeld);
  EXPECT_EQ(output_, line);
}

TEST(Utf16Stream, RejectsWhatTheInterfaceRules) {
  const DictionaryPtr cp932(namari_dictionary_new(NAMARI_CP932, 0), namari_dictionary_free);
  for (const namari_dictionary *dictionary :
       {static_cast<const namari_dictionary *>(nullptr),
        static_cast<const namari_dictionary *>(cp932.get())}) {
    errno = 0;
    EXPECT_EQ(namari_stream_new_utf16_with(dictionary), nullptr);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_EQ(namari_stream_max_held_utf16_with(dictionary), NAMARI_ERROR);
    EXPECT_EQ(errno, EINVAL);
  }
  const StreamPtr stream(namari_stream_new_utf16_with(namari_builtin(NAMARI_UTF8)),
                         namari_stream_free_utf16);
  ASSERT_NE(stream, nullptr);
  const namari_utf16 text[] = {u'a'};
  const namari_utf16 *in = text;
  std::size_t inLeft = 1;
  std::size_t tooMany = SIZE_MAX / 2 + 1;
  namari_utf16 room[4];
  namari_utf16 *out = room;
  std::size_t outLeft = 4;
  namari_utf16 *noRoom = nullptr;
  const std::pair<std::size_t, const char *> calls[] = {
      {namari_stream_convert_utf16(nullptr, &in, &inLeft, &out, &outLeft), "NULL stream"},
      {namari_stream_convert_utf16(stream.get(), &in, &inLeft, nullptr, &outLeft), "NULL out"},
      {namari_stream_convert_utf16(stream.get(), &in, &inLeft, &out, nullptr), "NULL out_left"},
      {namari_stream_convert_utf16(stream.get(), &in, nullptr, &out, &outLeft), "NULL in_left"},
      {namari_stream_convert_utf16(stream.get(), &in, &inLeft, &noRoom, &outLeft),
       "NULL *out with room"},
      {namari_stream_convert_utf16(stream.get(), &in, &tooMany, &out, &outLeft),
       "more units than memory holds"},
  };
  for (const auto &[result, what] : calls)
    EXPECT_EQ(result, NAMARI_ERROR) << what;
  EXPECT_EQ(in, text);
  EXPECT_EQ(out, room);
  namari_stream_free_utf16(nullptr);
}

} // namespace
} // namespace namari
