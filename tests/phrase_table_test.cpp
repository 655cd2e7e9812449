// The dictionary as data: the readable text beside each entry must be exactly its bytes.
#include "phrase_table.h"
#include "utf8_phrase_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namari {
namespace {

struct TextEntry {
  std::string_view keyText;
  std::string_view replacementText;
  std::string_view key;
  std::string_view replacement;
};

// The same lines that build kPhraseTable, read with their text columns kept.
constexpr TextEntry kTextTable[] = {
#define NAMARI_PHRASE(keyText, replacementText, key, replacement)                                  \
  {keyText, replacementText, key, replacement},
#include "phrase_table.def"
#undef NAMARI_PHRASE
};

// UTF-8 to code page 932 with the C library's converter, independent of namari's own code.
std::string toCp932(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert UTF-8 to CP932 here";
    return {};
  }
  std::string in(utf8);
  std::string out(in.size() * 2 + 4, '\0');
  char *inPtr = in.data();
  char *outPtr = out.data();
  std::size_t inLeft = in.size();
  std::size_t outLeft = out.size();
  const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || inLeft != 0) {
    ADD_FAILURE() << "cannot encode \"" << utf8 << "\" in CP932";
    return {};
  }
  out.resize(out.size() - outLeft);
  return out;
}

TEST(PhraseTable, TextAndBytesAgree) {
  ASSERT_EQ(std::size(kTextTable), kPhraseCount);
  for (std::size_t i = 0; i < kPhraseCount; ++i) {
    const TextEntry &entry = kTextTable[i];
    SCOPED_TRACE(testing::Message()
                 << "position " << i << ": " << entry.keyText << " -> " << entry.replacementText);
    EXPECT_EQ(toCp932(entry.keyText), entry.key);
    EXPECT_EQ(toCp932(entry.replacementText), entry.replacement);
    EXPECT_EQ(kPhraseTable[i].key, entry.key);
    EXPECT_EQ(kPhraseTable[i].replacement, entry.replacement);
  }
}

// The UTF-8 dictionary holds the same pairs as the code page 932 one, each once, in its own order.
TEST(PhraseTable, Utf8TableHoldsTheSamePairs) {
  ASSERT_EQ(std::size(kUtf8PhraseTable), std::size(kPhraseTable));
  std::vector<std::pair<std::string, std::string>> cp932;
  std::vector<std::pair<std::string, std::string>> fromUtf8;
  for (std::size_t i = 0; i < kPhraseCount; ++i) {
    cp932.emplace_back(kPhraseTable[i].key, kPhraseTable[i].replacement);
    fromUtf8.emplace_back(toCp932(kUtf8PhraseTable[i].key),
                          toCp932(kUtf8PhraseTable[i].replacement));
  }
  std::sort(fromUtf8.begin(), fromUtf8.end());
  EXPECT_EQ(fromUtf8, cp932); // kPhraseTable's keys are in byte order as well
  EXPECT_TRUE(kUtf8PhraseTable.back().key.empty() && kUtf8PhraseTable.back().replacement.empty());
}

// What the content is known to hold; a careless edit of the table shows here first.
TEST(PhraseTable, ContentHasItsKnownShape) {
  const std::string_view fullStop = "\x81\x42"; // 。
  int keysEndingInFullStop = 0;
  for (std::size_t i = 0; i < kPhraseCount; ++i) {
    const PhraseEntry &entry = kPhraseTable[i];
    SCOPED_TRACE(testing::Message() << "position " << i);
    EXPECT_GE(entry.key.size(), 2u);
    EXPECT_LE(entry.key.size(), 14u);
    EXPECT_GE(entry.replacement.size(), 4u);
    EXPECT_LE(entry.replacement.size(), 24u);
    const bool keyEnds = entry.key.ends_with(fullStop);
    EXPECT_EQ(keyEnds, entry.replacement.ends_with(fullStop));
    keysEndingInFullStop += keyEnds ? 1 : 0;
    for (std::size_t b = 0; b < entry.key.size(); b += 2) { // two-byte characters only
      EXPECT_TRUE(isLeadByte(static_cast<unsigned char>(entry.key[b])));
    }
    if (i > 0) { // no equal keys, and byte order agrees with key order
      EXPECT_LT(kPhraseTable[i - 1].key, entry.key);
    }
  }
  EXPECT_EQ(keysEndingInFullStop, 21);
}

} // namespace
} // namespace namari
