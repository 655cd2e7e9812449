#include "dictionary_generator.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <utility>

namespace namari {
namespace {

using Engine = std::mt19937_64;

// A number in [0, bound); bound > 0. The modulo bias is of no concern here.
std::size_t below(Engine &engine, std::size_t bound) {
  return static_cast<std::size_t>(engine() % bound);
}

bool oneIn(Engine &engine, std::size_t chances) { return below(engine, chances) == 0; }

unsigned byteIn(Engine &engine, unsigned low, unsigned high) {
  return low + static_cast<unsigned>(below(engine, high - low + 1));
}

std::string oneByte(unsigned value) { return std::string(1, static_cast<char>(value)); }

std::string twoBytes(unsigned lead, unsigned second) {
  return {static_cast<char>(lead), static_cast<char>(second)};
}

unsigned randomLeadByte(Engine &engine) {
  switch (below(engine, 3)) {
  case 0:
    return 0x82; // hiragana, like the real table
  case 1:
    return byteIn(engine, 0x80, 0x9F);
  default:
    return byteIn(engine, 0xE0, 0xFF);
  }
}

// One whole character: ASCII, a one-byte character 0xA0-0xDF, or a two-byte character whose
// second byte is now and then outside the usual 0x40-0xFC (any byte but 0x00 can stand there).
std::string randomCharacter(Engine &engine) {
  switch (below(engine, 5)) {
  case 0:
    return oneByte(byteIn(engine, 0x20, 0x7E));
  case 1:
    return oneByte(byteIn(engine, 0xA0, 0xDF));
  default:
    return twoBytes(randomLeadByte(engine),
                    oneIn(engine, 8) ? byteIn(engine, 0x01, 0xFF) : byteIn(engine, 0x40, 0xFC));
  }
}

// Adds three characters that let a key be spelt across a character boundary: in "XT" with
// X = lead S, the bytes S T spell the key character "ST", which a lookup must never find there.
void addStraddlingCharacters(Engine &engine, std::vector<std::string> &alphabet) {
  const unsigned lead = randomLeadByte(engine);
  const unsigned second =
      oneIn(engine, 2) ? byteIn(engine, 0x40, 0x7E) : byteIn(engine, 0xA0, 0xDF);
  alphabet.push_back(twoBytes(lead, second));
  alphabet.push_back(twoBytes(randomLeadByte(engine), lead));
  alphabet.push_back(oneByte(second));
}

std::string randomText(Engine &engine, const std::vector<std::string> &alphabet,
                       std::size_t characters) {
  std::string text;
  for (std::size_t i = 0; i < characters; ++i)
    text += alphabet[below(engine, alphabet.size())];
  return text;
}

std::size_t widthOfCharacterAt(std::string_view text, std::size_t offset) {
  return isLeadByte(static_cast<unsigned char>(text[offset])) ? 2 : 1;
}

// Byte length of the first \p characters characters of the whole-character string \p text.
std::size_t prefixLength(std::string_view text, std::size_t characters) {
  std::size_t length = 0;
  for (; characters > 0 && length < text.size(); --characters)
    length += widthOfCharacterAt(text, length);
  return length;
}

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t length = 0; length < text.size(); ++count)
    length += widthOfCharacterAt(text, length);
  return count;
}

// A fresh key, or one that stands in a telling relation to an earlier key: equal to it, a prefix
// of it, or an extension of it (now and then a long one, for long shared prefixes).
std::string randomKey(Engine &engine, const std::vector<std::string> &alphabet,
                      const std::vector<std::string> &keys) {
  if (keys.empty() || oneIn(engine, 4))
    return randomText(engine, alphabet, 1 + below(engine, 4));
  const std::string &base = keys[below(engine, keys.size())];
  switch (below(engine, 3)) {
  case 0:
    return base;
  case 1:
    return base.substr(0, prefixLength(base, 1 + below(engine, characterCount(base))));
  default:
    return base + randomText(engine, alphabet, 1 + below(engine, oneIn(engine, 4) ? 10 : 3));
  }
}

std::string randomReplacement(Engine &engine, const std::vector<std::string> &alphabet) {
  if (oneIn(engine, 12))
    return {};
  std::string replacement;
  const std::size_t characters = oneIn(engine, 8) ? 10 + below(engine, 20) : 1 + below(engine, 5);
  for (std::size_t i = 0; i < characters; ++i)
    replacement +=
        oneIn(engine, 2) ? alphabet[below(engine, alphabet.size())] : randomCharacter(engine);
  return replacement;
}

std::size_t randomEntryCount(Engine &engine) {
  switch (below(engine, 10)) {
  case 0:
    return 0;
  case 1:
    return 1 + below(engine, 300);
  default:
    return 1 + below(engine, 40);
  }
}

} // namespace

GeneratedDictionary::GeneratedDictionary(std::uint64_t seed) {
  Engine engine(seed);

  for (std::size_t size = 2 + below(engine, 6); alphabet_.size() < size;)
    alphabet_.push_back(randomCharacter(engine));
  if (oneIn(engine, 2))
    addStraddlingCharacters(engine, alphabet_);

  std::vector<std::string> keys;
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::size_t count = randomEntryCount(engine);
  for (std::size_t i = 0; i < count; ++i) {
    keys.push_back(randomKey(engine, alphabet_, keys));
    pairs.emplace_back(keys.back(), randomReplacement(engine, alphabet_));
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto &a, const auto &b) { return compareKeys(a.first, b.first) < 0; });

  strings_.reserve(2 * pairs.size());
  entries_.reserve(pairs.size() + 1);
  for (auto &[key, replacement] : pairs) {
    const std::string &storedKey = strings_.emplace_back(std::move(key));
    const std::string &storedReplacement = strings_.emplace_back(std::move(replacement));
    entries_.push_back({storedKey, storedReplacement});
  }
  entries_.push_back({"", ""});
}

} // namespace namari
