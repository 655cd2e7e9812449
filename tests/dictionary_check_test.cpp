// Checking dictionary texts, loading dictionary files and the reasons pairs are refused, through
// the C interface: every finding of a text at once, the encodings a file is mistakenly saved in,
// and the file loader's I/O errors.
#include "random_test_support.h"

#include <namari/namari.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using namespace std::string_view_literals;

/// A finding as "LINE: reason" or "LINE: warning: reason", for comparing lists.
std::vector<std::string> checked(namari_encoding encoding, std::string_view text) {
  // The unique_ptr owns the findings from here on, so both the early return and the normal return
  // free them through namari_findings_free.
  const std::unique_ptr<namari_findings, void (*)(namari_findings *)> findings(
      namari_check(encoding, text.data(), text.size()), namari_findings_free);
  EXPECT_NE(findings, nullptr);
  std::vector<std::string> all;
  // EXPECT_NE records a failure and carries on, and the ASSERT form needs a function returning
  // void, so this return is what keeps the reads below away from a null pointer.
  if (!findings)
    return all;
  namari_finding finding{};
  for (std::size_t i = 0; i < namari_findings_count(findings.get()); ++i) {
    EXPECT_EQ(namari_finding_at(findings.get(), i, &finding), 0);
    all.push_back(std::to_string(finding.line) + (finding.warning ? ": warning: " : ": ") +
                  finding.reason);
  }
  // Each pass of the loop pushes one string, so all.size() equals the count and is the first index
  // past the end, which must give -1.
  EXPECT_EQ(namari_finding_at(findings.get(), all.size(), &finding), -1);
  return all;
}

using Findings = std::vector<std::string>;

TEST(DictionaryCheck, ReportsEveryFindingInLineOrder) {
  const struct {
    const char *name;
    namari_encoding encoding;
    // In the last row the lone 0x82 does not take the TAB after it as its second byte: the line
    // still splits there, and the phrase is what gets refused.
    std::string_view text;
    Findings expected;
  } cases[] = {
      {"a good text", NAMARI_UTF8, "# mine\n猫\tねこ\r\n犬\tいぬ", {}},
      {"a protective pair and an empty replacement",
       NAMARI_UTF8,
       "によって\tによって\nです\t\n",
       {}},
      {"no pair", NAMARI_UTF8, "# only a comment\n\n", {"0: warning: the text holds no pair"}},
      {"an empty text", NAMARI_UTF8, "", {"0: warning: the text holds no pair"}},
      {"every wrong line, not only the first",
       NAMARI_UTF8,
       "猫\tねこ\n犬いぬ\n\tx\n鳥\tとり\n猫\r\tx\n\xe7\x8c\tx\ny\t\xff\n",
       {"2: no TAB between the phrase and the replacement", "3: the phrase is empty",
        "5: the phrase holds a CR", "6: the phrase is not well-formed UTF-8",
        "7: the replacement is not well-formed UTF-8"}},
      {"spaces around the TAB and at the end",
       NAMARI_UTF8,
       "猫 \tねこ\n犬\t いぬ\n鳥\tとり \n魚\u3000\tさかな\n虫\t\u3000むし\u3000\n空\t \n",
       {"1: warning: a space before the TAB belongs to the phrase",
        "2: warning: a space after the TAB belongs to the replacement",
        "3: warning: a space at the end of the line belongs to the replacement",
        "4: warning: an ideographic space before the TAB belongs to the phrase",
        "5: warning: an ideographic space after the TAB belongs to the replacement",
        "5: warning: an ideographic space at the end of the line belongs to the replacement",
        "6: warning: a space after the TAB belongs to the replacement"}},
      {"a space inside a phrase is no mistake", NAMARI_UTF8, "a b\tc d\n", {}},
      {"a second TAB",
       NAMARI_UTF8,
       "猫\tねこ\tcat\n",
       {"1: warning: a second TAB belongs to the replacement"}},
      {"a phrase given again: each later line names the one before",
       NAMARI_UTF8,
       "猫\tねこ\n犬\tいぬ\n猫\tにゃん\n# again\n猫\tびょう\n",
       {"3: warning: the phrase was given on line 1 too; this line wins",
        "5: warning: the phrase was given on line 3 too; this line wins"}},
      {"a phrase given again after a line of several digits",
       NAMARI_UTF8,
       "#\n#\n#\n#\n#\n#\n#\n#\n#\n猫\tねこ\n猫\tにゃん\n",
       {"11: warning: the phrase was given on line 10 too; this line wins"}},
      {"errors and warnings mixed, a line's error first",
       NAMARI_UTF8,
       "猫 \tねこ\nx\n猫 \tx\n",
       {"1: warning: a space before the TAB belongs to the phrase",
        "2: no TAB between the phrase and the replacement",
        "3: warning: a space before the TAB belongs to the phrase",
        "3: warning: the phrase was given on line 1 too; this line wins"}},
      // 猫 TAB ねこ, SP, and an ideographic space after the TAB, in code page 932; 0x82 0x20 is one
      // character, not a space.
      {"code page 932",
       NAMARI_CP932,
       "\x94\x4c \t\x82\xcb\n\x8c\xa2\t\x81\x40\x82\xa2\n\x82\x20\tx\n\x82\tx\n",
       {"1: warning: a space before the TAB belongs to the phrase",
        "2: warning: an ideographic space after the TAB belongs to the replacement",
        "4: the phrase ends with a lead byte that has no second byte"}},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(checked(row.encoding, row.text), row.expected);
  }
}

/// \p text in UTF-16, little-endian unless \p bigEndian, with a byte order mark when \p mark.
std::string utf16(std::u16string_view text, bool bigEndian, bool mark) {
  std::string bytes;
  // Both encodings of a unit go through this one lambda. For 猫, U+732B, low is 0x2B and high is
  // 0x73, so little-endian appends 2B 73 and big-endian 73 2B.
  const auto put = [&](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  };
  // The mark is written by the same lambda as the text, so its bytes come out as FF FE or FE FF to
  // match the order of what follows.
  if (mark)
    put(u'\uFEFF');
  for (const char16_t unit : text)
    put(unit);
  return bytes;
}

// Each text is given both to the checker and to the loader, and the first finding must agree with
// the load error in reason and line. The rows without a mark need the encoding recognised from the
// text's bytes alone. A single Shift_JIS line beside a good UTF-8 line gets the ordinary reason
// for that line instead of advice about the whole file.
TEST(DictionaryCheck, NamesTheEncodingAFileWasSavedIn) {
  constexpr const char *kUtf16 = "the file looks like UTF-16; save it as UTF-8";
  constexpr const char *kShiftJis = "the file looks like Shift_JIS; save it as UTF-8";
  const std::u16string_view pairs = u"猫\tねこ\r\n犬\tいぬ\r\n";
  const struct {
    const char *name;
    namari_encoding encoding;
    // This is an owning string because utf16() returns a temporary, which a string_view would
    // outlive. It also keeps the zero bytes that UTF-16 gives to TAB, CR and LF.
    std::string text;
    const char *reason; // of the first error
  } cases[] = {
      {"UTF-16LE with a mark", NAMARI_UTF8, utf16(pairs, false, true), kUtf16},
      {"UTF-16BE with a mark", NAMARI_UTF8, utf16(pairs, true, true), kUtf16},
      {"UTF-16LE without a mark", NAMARI_UTF8, utf16(pairs, false, false), kUtf16},
      {"UTF-16BE without a mark", NAMARI_UTF8, utf16(pairs, true, false), kUtf16},
      {"UTF-16 for code page 932", NAMARI_CP932, utf16(pairs, false, true),
       "the file looks like UTF-16; save it as Shift_JIS"},
      // 猫 TAB ねこ, 犬 TAB いぬ, with an ASCII line between
      {"Shift_JIS", NAMARI_UTF8,
       "\x94\x4c\t\x82\xcb\x82\xb1\r\nabc\tdef\r\n\x8c\xa2\t\x82\xa2\x82\xca\r\n", kShiftJis},
      {"one line in Shift_JIS among UTF-8 ones", NAMARI_UTF8, "猫\tねこ\n\x8c\xa2\t\x82\xa2\n",
       "the phrase is not well-formed UTF-8"},
      {"ill-formed, but not code page 932 either", NAMARI_UTF8, "\xff\xfd\tx\n",
       "the phrase is not well-formed UTF-8"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    const Findings found = checked(row.encoding, row.text);
    // This must be an ASSERT, since found[0] is read below.
    ASSERT_FALSE(found.empty());
    // Cuts off the line number and the first ": ". In "2: the phrase" the colon is at index 1, so
    // the reason starts at 3. A warning would keep its "warning: " prefix and so fail the
    // comparison.
    EXPECT_EQ(found[0].substr(found[0].find(": ") + 2), row.reason);
    // A failed load says the same.
    const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
        namari_dictionary_new(row.encoding, 0), namari_dictionary_free);
    namari_load_error error{};
    EXPECT_EQ(namari_dictionary_load(dictionary.get(), row.text.data(), row.text.size(), &error),
              NAMARI_ERROR);
    EXPECT_STREQ(error.reason, row.reason);
    // The rows give no line number. The loader's line is compared with the digits before the first
    // colon of the checker's finding instead.
    EXPECT_EQ(std::to_string(error.line), found[0].substr(0, found[0].find(':')));
  }
}

TEST(DictionaryCheck, RefusesWhatTheInterfaceRules) {
  // Cleared first, so that an EINVAL left by an earlier call cannot satisfy the check below.
  errno = 0;
  EXPECT_EQ(namari_check(static_cast<namari_encoding>(3), "a\tb", 3), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // A null text is refused only when its length is not zero. With length 0 it is an empty text and
  // gets the same single finding as "".
  EXPECT_EQ(namari_check(NAMARI_UTF8, nullptr, 1), nullptr);
  namari_findings *const none = namari_check(NAMARI_UTF8, nullptr, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(namari_findings_count(none), 1u); // no pair
  // Index 0 exists here, so the -1 comes from the null output pointer and not from the range.
  EXPECT_EQ(namari_finding_at(none, 0, nullptr), -1);
  EXPECT_EQ(namari_finding_at(nullptr, 0, nullptr), -1);
  EXPECT_EQ(namari_findings_count(nullptr), 0u);
  namari_findings_free(none);
  namari_findings_free(nullptr);
}

TEST(PairError, GivesTheReasonLoadingGives) {
  const struct {
    namari_encoding encoding;
    std::string_view phrase;
    std::string_view replacement;
    // Null means the pair is accepted, which includes a pair with an empty replacement.
    const char *reason;
  } cases[] = {
      {NAMARI_UTF8, "猫", "ねこ", nullptr},
      {NAMARI_UTF8, "猫", "", nullptr},
      {NAMARI_UTF8, "", "x", "the phrase is empty"},
      {NAMARI_UTF8, "a\nb", "x", "the phrase holds an LF"},
      {NAMARI_UTF8, "a\rb", "x", "the phrase holds a CR"},
      {NAMARI_UTF8, "a\0b"sv, "x", "the phrase holds a NUL byte"},
      {NAMARI_UTF8, "\xe7\x8c", "x", "the phrase is not well-formed UTF-8"},
      {NAMARI_UTF8, "a", "\xff", "the replacement is not well-formed UTF-8"},
      {NAMARI_CP932, "\x82", "x", "the phrase ends with a lead byte that has no second byte"},
      {NAMARI_CP932, "\x82\xa0", "\x82",
       "the replacement ends with a lead byte that has no second byte"},
      {static_cast<namari_encoding>(0), "a", "b", "unknown encoding"},
  };
  for (const auto &row : cases) {
    // The trace shows the bytes through hex(), because several rows hold ill-formed text or
    // control characters that would not print readably.
    SCOPED_TRACE(hex(row.phrase) + "/ " + hex(row.replacement));
    // Lengths are passed explicitly, so all three bytes of the phrase with a NUL in the middle
    // reach the check instead of ending at the first.
    const char *const reason = namari_pair_error(row.encoding, row.phrase.data(), row.phrase.size(),
                                                 row.replacement.data(), row.replacement.size());
    if (row.reason == nullptr)
      EXPECT_EQ(reason, nullptr);
    else
      EXPECT_STREQ(reason, row.reason);
  }
  EXPECT_NE(namari_pair_error(NAMARI_UTF8, nullptr, 1, "x", 1), nullptr);
}

// GoogleTest builds a new fixture object for each test, and the test's name is part of the
// directory name, so the tests of this fixture do not share files.
class LoadFile : public ::testing::Test {
protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() /
        ("namari-load-file-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An existing directory is not an error here, so one left behind by an interrupted run does
    // not stop the test.
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string write(const char *name, std::string_view contents) const {
    const std::filesystem::path path = directory_ / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned to be loaded. Binary mode keeps line ends exactly as given.
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }

  std::filesystem::path directory_;
};

TEST_F(LoadFile, LoadsAFileAsItsText) {
  const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
      namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN), namari_dictionary_free);
  // A name past ASCII, and a file larger than one read.
  std::string text = "\xef\xbb\xbf猫\tねこ\n";
  // The padding lines are comments, so they add size but no pairs: the load still has to return 2.
  // The second pair comes after them at the very end, without a final LF, and is lost if reading
  // stops early.
  while (text.size() < 200000)
    text += "# padding to make the file larger than the first read\n";
  text += "犬\tいぬ";
  namari_load_error error{};
  EXPECT_EQ(namari_dictionary_load_file(dictionary.get(), write("辞書.tsv", text).c_str(), &error),
            2u);
  // The sum holds only while neither 猫 nor 犬 is a built-in phrase, since a phrase given again
  // would replace an entry and not add one.
  EXPECT_EQ(namari_phrase_count_with(dictionary.get()), namari_phrase_count() + 2);
  char out[64];
  // The input is four characters of three bytes each, hence 12. The result needs the pair before
  // the padding, the pair after it and the built-in です, and the byte order mark must not have
  // become part of the first phrase.
  const std::size_t length = namari_convert_with(dictionary.get(), "猫犬です", 12, out, sizeof out);
  EXPECT_EQ(std::string_view(out, length), "ねこいぬじゃ");
}

TEST_F(LoadFile, ReportsWhatWentWrongAndAddsNothing) {
  const std::string good = write("good.tsv", "猫\tねこ\n");
  const std::string wrong = write("wrong.tsv", "猫\tねこ\n犬いぬ\n");
  const std::string missing = (directory_ / "missing.tsv").string();
  const struct {
    const char *name;
    std::string path;
    int error;
    // Zero when the failure concerns the file and not one of its lines.
    std::size_t line;
    const char *reason;
  } cases[] = {
      {"a wrong line", wrong, EINVAL, 2, "no TAB between the phrase and the replacement"},
      {"no such file", missing, ENOENT, 0, "the file cannot be read"},
      {"a directory", directory_.string(), EISDIR, 0, "the file cannot be read"},
      {"a file as a directory", good + "/x.tsv", ENOTDIR, 0, "the file cannot be read"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
        namari_dictionary_new(NAMARI_UTF8, 0), namari_dictionary_free);
    // Puts one pair into a new dictionary for each row, so that the count of 1 at the end shows
    // the failed load left it as it was. It also shows that a null error pointer is accepted.
    ASSERT_EQ(namari_dictionary_load_file(dictionary.get(), good.c_str(), nullptr), 1u);
    namari_load_error error{};
    // Cleared after the successful load, so the value checked below comes from the failing call.
    errno = 0;
    EXPECT_EQ(namari_dictionary_load_file(dictionary.get(), row.path.c_str(), &error),
              NAMARI_ERROR);
    EXPECT_EQ(errno, row.error);
    EXPECT_EQ(error.line, row.line);
    EXPECT_STREQ(error.reason, row.reason);
    EXPECT_EQ(namari_phrase_count_with(dictionary.get()), 1u);
  }
  errno = 0;
  EXPECT_EQ(namari_dictionary_load_file(nullptr, good.c_str(), nullptr), NAMARI_ERROR);
  EXPECT_EQ(errno, EINVAL);
  const std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)> dictionary(
      namari_dictionary_new(NAMARI_UTF8, 0), namari_dictionary_free);
  EXPECT_EQ(namari_dictionary_load_file(dictionary.get(), nullptr, nullptr), NAMARI_ERROR);
  // namari_builtin() returns a pointer to const, so the cast is needed to hand the shared built-in
  // dictionary to the loader at all. The loader must refuse it even though the file itself is
  // good.
  EXPECT_EQ(
      namari_dictionary_load_file(const_cast<namari_dictionary *>(namari_builtin(NAMARI_UTF8)),
                                  good.c_str(), nullptr),
      NAMARI_ERROR);
}

} // namespace
} // namespace namari
