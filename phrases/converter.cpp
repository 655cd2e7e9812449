#include "converter.h"

#include <algorithm>

namespace namari {
namespace {

// What a lookup at one input position found.
enum class Outcome { kMatch, kNoMatch, kPartialAtEnd };

struct Lookup {
  Outcome outcome;
  std::size_t entry; // with kMatch: the chosen position
};

// Character value of a key at a byte offset that is at most its length. Keys are 0x00-terminated
// whole characters, so the terminator reads as 0 and a lead byte always has its second byte.
inline unsigned keyChar(const PhraseEntry &entry, std::size_t offset) noexcept {
  return sjisCharAt(entry.key.data() + offset).value;
}

// The longest key that begins at \p input.
//
// The first-character scan walks the ordered table from position 0 to the run of keys that start
// with the input character; every further character narrows that run. Once the shortest key left
// in the run has been matched whole, every key that begins here lies in the run, shorter ones
// first, so the last one that matches in full is the longest (and, among equal keys, the one at
// the highest position).
inline Lookup lookup(const char *input, const PhraseEntry *table, std::size_t limit) noexcept {
  std::size_t depth = 0;
  std::size_t start = 0;
  std::size_t end = limit;
  SjisChar current = sjisCharAt(input);
  for (;;) {
    unsigned c = 0;
    while (start < end) {
      c = keyChar(table[start], depth);
      if (c == 0 || c >= current.value)
        break;
      ++start;
    }
    if (start == end || c != current.value)
      return {Outcome::kNoMatch, 0};

    std::size_t narrowed = start + 1;
    while (narrowed < end && keyChar(table[narrowed], depth) == current.value)
      ++narrowed;
    end = narrowed;

    depth += current.width;
    current = sjisCharAt(input + depth);
    if (table[start].key.size() == depth)
      break;
    if (current.value == 0)
      return {Outcome::kPartialAtEnd, 0};
  }

  // Backward choice. The first `depth` bytes are known to agree; the input's terminator differs
  // from every key byte, so no comparison runs past the end of the line.
  for (std::size_t j = end - 1; j > start; --j) {
    const std::string_view key = table[j].key;
    std::size_t i = depth;
    while (i < key.size() && input[i] == key[i])
      ++i;
    if (i == key.size())
      return {Outcome::kMatch, j};
  }
  return {Outcome::kMatch, start};
}

inline std::size_t convertWith(const char *line, char *out, std::size_t capacity,
                               const PhraseEntry *table, std::size_t limit) noexcept {
  if (capacity == 0)
    return 0;
  const std::size_t room = capacity - 1; // bytes available ahead of the terminator
  std::size_t length = 0;
  const char *input = line;

  // Appends [from, from + count) if it fits; false once the buffer is full.
  const auto append = [&](const char *from, std::size_t count) noexcept {
    if (count > room - length)
      return false;
    std::copy_n(from, count, out + length);
    length += count;
    return true;
  };

  while (*input != '\0') {
    const Lookup found = lookup(input, table, limit);
    if (found.outcome == Outcome::kMatch) {
      const PhraseEntry &entry = table[found.entry];
      if (!append(entry.replacement.data(), entry.replacement.size()))
        break;
      input += entry.key.size();
    } else if (found.outcome == Outcome::kNoMatch) {
      // A lead byte directly before the terminator is a character of its own.
      const std::size_t width =
          isLeadByte(static_cast<unsigned char>(input[0])) && input[1] != '\0' ? 2 : 1;
      if (!append(input, width))
        break;
      input += width;
    } else {
      // The line ends inside a partial key: the rest is copied and not looked up again.
      const std::size_t rest = std::char_traits<char>::length(input);
      if (!append(input, rest))
        break;
      input += rest;
    }
  }
  out[length] = '\0';
  return length;
}

} // namespace

std::size_t convertLine(const char *line, char *out, std::size_t capacity) noexcept {
  return convertWith(line, out, capacity, kPhraseTable,
                     std::min(kLookupLimit, std::size(kPhraseTable)));
}

std::size_t convertLine(const char *line, char *out, std::size_t capacity,
                        std::span<const PhraseEntry> table) noexcept {
  return convertWith(line, out, capacity, table.data(), std::min(kLookupLimit, table.size()));
}

} // namespace namari
