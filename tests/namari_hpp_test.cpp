// The C++ wrapper: the same bytes as the C interface, in standard types.
#include <namari/namari.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// わたしは、それでいいです。 and its conversion, in both encodings.
const std::string kUtf8Text = "わたしは、それでいいです。\r\nです";
// です comes out in two ways here: in いいです。 it is part of a longer phrase that ends in ちや。, while on
// the last line, with nothing after it, it becomes じゃ. The line break passes through unchanged.
const std::string kUtf8Converted = "うちは、ほいてええちや。\r\nじゃ";
const std::string kCp932Text =
    "\x82\xed\x82\xbd\x82\xb5\x82\xcd\x81\x41\x82\xbb\x82\xea\x82\xc5\x82\xa2\x82\xa2\x82\xc5"
    "\x82\xb7\x81\x42\r\n\x82\xc5\x82\xb7"s;
const std::string kCp932Converted =
    "\x82\xa4\x82\xbf\x82\xcd\x81\x41\x82\xd9\x82\xa2\x82\xc4\x82\xa6\x82\xa6\x82\xbf\x82\xe2"
    "\x81\x42\r\n\x82\xb6\x82\xe1"s;

TEST(NamariHpp, ConvertsInEitherEncoding) {
  EXPECT_EQ(namari::convert(kUtf8Text), kUtf8Converted);
  EXPECT_EQ(namari::convert(kCp932Text, namari::Encoding::cp932), kCp932Converted);
  EXPECT_EQ(namari::convert(""), "");
  // Far more output than input: the first guess at its length is too small.
  std::string grows;
  // Each ったし is 9 bytes of UTF-8 and becomes 30, so 900 bytes go in and 3000 come out.
  for (int i = 0; i < 100; ++i)
    grows += "ったし";
  EXPECT_EQ(namari::convert(grows).size(), 100 * 30u);
}

TEST(NamariHpp, StreamGivesWhatConvertGivesAndMoves) {
  namari::Stream stream;
  std::string out;
  // Single bytes cut every kana in three and every phrase apart, so the stream must keep what is
  // unfinished from one call to the next. Output is appended to out, which therefore gathers the
  // whole text.
  for (const char byte : kUtf8Text)
    stream.convert(std::string_view(&byte, 1), out);
  // The last です could still grow into a longer phrase such as です。, so only finish can settle it as
  // じゃ.
  stream.finish(out);
  EXPECT_EQ(out, kUtf8Converted);

  // A moved stream goes on as the same UTF-8 stream, also when moved over a code page 932 one.
  namari::Stream moved = std::move(stream);
  // The stream was finished before it was moved, so this also shows that finish leaves it ready
  // for another text. What convert holds back comes with finish, hence the sum of both is
  // compared.
  std::string more = moved.convert("です");
  more += moved.finish();
  EXPECT_EQ(more, "じゃ");
  namari::Stream assigned(namari::Encoding::cp932);
  assigned = std::move(moved);
  more = assigned.convert("いる");
  more += assigned.finish();
  EXPECT_EQ(more, "おる");
}

// An empty piece neither ends nor breaks the text, whatever its data pointer: a default
// string_view's is null, which the C interface reads as the end of the text.
TEST(NamariHpp, EmptyPieceLeavesTheTextGoingOn) {
  namari::Stream stream;
  // わた is only the start of わたし. If the empty piece ended the text, し would be looked up alone and
  // うち could not come out.
  std::string out = stream.convert("わた");
  out += stream.convert(std::string_view());
  out += stream.convert("し");
  out += stream.finish();
  EXPECT_EQ(out, "うち");
}

TEST(NamariHpp, MatchesRebuildTheConversion) {
  const std::string text = kUtf8Text;
  std::string rebuilt;
  std::size_t from = 0;
  for (const namari::Match &match : namari::matches(text)) {
    // Copies the unmatched text before this match. It relies on matches that come in text order
    // and do not overlap: otherwise the unsigned difference would wrap round and the rebuilt text
    // would differ.
    rebuilt += text.substr(from, match.offset - from);
    rebuilt += match.replacement;
    from = match.offset + match.length;
  }
  // The text ends in a matched です, so from equals its size here; substr allows that and gives an
  // empty string.
  rebuilt += text.substr(from);
  EXPECT_EQ(rebuilt, kUtf8Converted);
}

TEST(NamariHpp, DictionaryAndVersion) {
  const auto utf8 = namari::phrases();
  const auto cp932 = namari::phrases(namari::Encoding::cp932);
  // A phrase added to or taken from the built-in dictionary changes this count in both encodings,
  // and the sum in DictionaryOfOnesOwn as well.
  EXPECT_EQ(utf8.size(), 147u);
  EXPECT_EQ(cp932.size(), 147u);
  EXPECT_EQ(utf8.front().from, "あほ");
  EXPECT_EQ(namari::version(), NAMARI_VERSION);
}

TEST(NamariHpp, DictionaryOfOnesOwn) {
  namari::Dictionary mine;
  // The comment line is not counted, so three lines give 2.
  EXPECT_EQ(mine.load("# mine\nほな\tほんなら\nです\tだす\n"), 2u);
  // An empty replacement is allowed, and drops the phrase from the output.
  mine.add("猫", "ねこ").add("犬", "");
  EXPECT_EQ(mine.encoding(), namari::Encoding::utf8);
  // The longest phrase wins, whichever side it comes from: the built-in です。 beats the loaded です,
  // so だす does not appear. 猫 becomes ねこ, と is copied, and 犬 vanishes.
  EXPECT_EQ(namari::convert("ほなです。猫と犬", mine), "ほんならじゃがなあし。ねこと");
  // Four phrases were given, but です replaces the built-in entry with the same key, so only three
  // are new: 150 in all.
  EXPECT_EQ(namari::phrases(mine).size(), 147u + 3);

  namari::Stream stream(mine);
  std::string out;
  for (const char byte : "ほなです"s)
    stream.convert(std::string_view(&byte, 1), out);
  stream.finish(out);
  EXPECT_EQ(out, "ほんならだす");

  const auto found = namari::matches("猫です", mine);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].replacement, "ねこ");
  // Offsets count bytes of the input, not of the output: 猫 takes 3 bytes, its replacement 6.
  EXPECT_EQ(found[1].offset, 3u);

  // Moved, it goes on as the same dictionary.
  namari::Dictionary moved = std::move(mine);
  EXPECT_EQ(namari::convert("猫", moved), "ねこ");
  // A dictionary that was moved from does not fall back to the built-in phrases; using it throws.
  EXPECT_THROW(namari::convert("猫", mine), std::logic_error);

  namari::Dictionary empty(namari::Encoding::cp932, namari::Dictionary::Start::empty);
  EXPECT_EQ(namari::phrases(empty).size(), 0u);
  // These bytes are です, which the built-in phrases would change; with no phrases the text comes
  // back as it was.
  EXPECT_EQ(namari::convert("\x82\xc5\x82\xb7"s, empty), "\x82\xc5\x82\xb7"s);
}

TEST(NamariHpp, DictionaryErrorsSayWhereAndWhat) {
  namari::Dictionary mine(namari::Encoding::utf8, namari::Dictionary::Start::empty);
  try {
    mine.load("猫\tねこ\n犬いぬ\n");
    FAIL() << "a line without a TAB was taken";
  } catch (const namari::DictionaryError &error) {
    EXPECT_EQ(error.line(), 2u);
    EXPECT_EQ(error.reason(), "no TAB between the phrase and the replacement");
    EXPECT_STREQ(error.what(), "line 2: no TAB between the phrase and the replacement");
    EXPECT_EQ(error.path(), "");
  }
  // Loading is all or nothing: the good first line is not kept when the second one fails.
  EXPECT_EQ(namari::phrases(mine).size(), 0u);
  EXPECT_THROW(mine.add("", "x"), namari::DictionaryError);
  EXPECT_THROW(mine.add("a\nb", "x"), namari::DictionaryError);
  try {
    mine.add("a", "\xff");
    FAIL() << "an ill-formed replacement was taken";
  } catch (const namari::DictionaryError &error) {
    EXPECT_STREQ(error.what(), "the replacement is not well-formed UTF-8");
  }
}

TEST(NamariHpp, LoadsFilesAndSaysWhichWentWrong) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() /
      ("namari-hpp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(directory);
  const auto write = [&](const char *name, std::string_view text) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Binary mode keeps the line ends as given.
    std::ofstream(directory / name, std::ios::binary) << text;
    return (directory / name).string();
  };
  const std::string good = write("good.tsv", "猫\tねこ\n");
  const std::string wrong = write("wrong.tsv", "猫\tねこ\n犬いぬ\n");
  const std::string missing = (directory / "missing.tsv").string();

  namari::Dictionary mine;
  EXPECT_EQ(mine.loadFile(good), 1u);
  EXPECT_EQ(namari::convert("猫です", mine), "ねこじゃ");
  // A faulty line is reported as path, line and reason. A file that cannot be opened has no line,
  // so it gives 0 and the system's own message.
  const struct {
    std::string path;
    std::size_t line;
    std::string what;
  } cases[] = {
      {wrong, 2, wrong + ":2: no TAB between the phrase and the replacement"},
      {missing, 0, missing + ": " + std::generic_category().message(ENOENT)},
  };
  for (const auto &row : cases) {
    try {
      mine.loadFile(row.path);
      // Unlike FAIL, this does not return from the test, so the next row and the removal of the
      // directory still run.
      ADD_FAILURE() << row.path << " loaded";
    } catch (const namari::DictionaryError &error) {
      EXPECT_EQ(error.path(), row.path);
      EXPECT_EQ(error.line(), row.line);
      EXPECT_EQ(error.what(), row.what);
    }
  }
  std::filesystem::remove_all(directory);
}

TEST(NamariHpp, ChecksATextWhole) {
  using Finding = namari::Finding;
  EXPECT_EQ(namari::check("猫\tねこ\n"), std::vector<Finding>{});
  EXPECT_EQ(namari::check("猫 \tねこ\nx\n猫\tにゃん\n"),
            (std::vector<Finding>{
                {1, "a space before the TAB belongs to the phrase", true},
                {2, "no TAB between the phrase and the replacement", false},
            }));
  EXPECT_EQ(
      namari::check("a\tb\na\tc\n", namari::Encoding::cp932),
      (std::vector<Finding>{{2, "the phrase was given on line 1 too; this line wins", true}}));
}

TEST(NamariHpp, ConvertsUtf16Strings) {
  // A lone surrogate has no well-formed UTF-8, yet it must come through unchanged and not disturb
  // the phrase before it.
  EXPECT_EQ(namari::convert(u"わたしです\xD800"), u"うちじゃ\xD800");
  namari::Dictionary mine;
  mine.load("\xF0\x9F\x98\x80\tsmile\n");
  EXPECT_EQ(namari::convert(u"\U0001F600です", mine), u"smileじゃ");
  const auto found = namari::matches(u"x\U0001F600です", mine);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].offset, 1u);
  // Offsets and lengths count UTF-16 units here: the emoji is a surrogate pair, so its length is
  // 2, though its key in the dictionary is 4 bytes.
  EXPECT_EQ(found[0].length, 2u);
  EXPECT_EQ(found[0].replacement, u"smile");
  EXPECT_EQ(found[1].replacement, u"じゃ");
  EXPECT_THROW(namari::convert(u"x", namari::Dictionary(namari::Encoding::cp932)),
               std::invalid_argument);
}

// A UTF-16 stream fed a unit at a time, a surrogate pair cut in two, gives what convert gives; it
// moves, and refuses a code page 932 dictionary.
TEST(NamariHpp, Utf16StreamGivesWhatConvertGives) {
  namari::Dictionary mine;
  mine.load("\xF0\x9F\x98\x80\tsmile\n");
  // The text ends in a lone high surrogate, whose second half could still come until finish is
  // called; the empty piece fed before that must not settle it.
  const std::u16string text = u"わたし\U0001F600です\r\nわたく\xD800";
  namari::Utf16Stream stream(mine);
  std::u16string out;
  for (const char16_t unit : text)
    stream.convert(std::u16string_view(&unit, 1), out);
  stream.convert(std::u16string_view(), out);
  stream.finish(out);
  EXPECT_EQ(out, namari::convert(text, mine));

  namari::Utf16Stream moved = std::move(stream);
  // です is cut between two calls, so で has to wait for す. The emoji shows that the dictionary moved
  // along with the stream.
  std::u16string more = moved.convert(u"\U0001F600で");
  more += moved.convert(u"す");
  EXPECT_EQ(more + moved.finish(), u"smileじゃ");
  namari::Utf16Stream builtin;
  more = builtin.convert(u"わたし");
  EXPECT_EQ(more + builtin.finish(), u"うち");
  EXPECT_THROW(namari::Utf16Stream(namari::Dictionary(namari::Encoding::cp932)),
               std::invalid_argument);
}

} // namespace
