#include "converter.h"

#include <algorithm>
#include <array>
#include <utility>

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

// Where the first-character scan begins for a caller's table: at position 0, so the lookup's own
// scan loop makes the whole walk.
struct WalkFromStart {
  std::size_t operator()(unsigned /*value*/) const noexcept { return 0; }
};

// The first-character scan over kPhraseTable, unrolled at compile time: each step of the walk from
// position 0 compares the input character with one key's first character as a constant, so the
// walk costs a few instructions a key, and the compiler drops the steps whose outcome an earlier
// step already decided (keys that share a first character). It stops exactly where the plain walk
// would.
constexpr auto kFirstCharacters = [] {
  std::array<unsigned, kPhraseCount> first{};
  for (std::size_t i = 0; i < kPhraseCount; ++i)
    first[i] = keyCharAt(kPhraseTable[i].key, 0);
  return first;
}();

struct BuiltInScan {
  template <std::size_t... Position>
  static std::size_t walk(unsigned value, std::index_sequence<Position...>) noexcept {
    std::size_t stop = kPhraseCount; // the terminator entry
    (void)((kFirstCharacters[Position] >= value ? (stop = Position, false) : true) && ...);
    return stop;
  }

  std::size_t operator()(unsigned value) const noexcept {
    return walk(value, std::make_index_sequence<kPhraseCount>{});
  }
};

// The longest key that begins at \p input.
//
// The first-character scan finds the run of keys that start with the input character; every
// further character narrows that run. Once the shortest key left in the run has been matched
// whole, every key that begins here lies in the run, shorter ones first, so the last one that
// matches in full is the longest (and, among equal keys, the one at the highest position).
template <typename FirstScan>
inline Lookup lookup(const char *input, const PhraseEntry *table, std::size_t limit,
                     FirstScan firstScan) noexcept {
  SjisChar current = sjisCharAt(input);
  std::size_t depth = 0;
  std::size_t start = firstScan(current.value);
  std::size_t end = limit;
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

template <typename FirstScan>
inline std::size_t convertWith(const char *line, char *out, std::size_t capacity,
                               const PhraseEntry *table, std::size_t limit,
                               FirstScan firstScan) noexcept {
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
    const Lookup found = lookup(input, table, limit, firstScan);
    if (found.outcome == Outcome::kMatch) {
      const PhraseEntry &entry = table[found.entry];
      if (!append(entry.replacement.data(), entry.replacement.size()))
        break;
      input += entry.key.size();
    } else if (found.outcome == Outcome::kNoMatch) {
      // A lead byte directly before the terminator is a character of its own.
      // Copied byte by byte: most characters take this path, and a call to memmove for one or
      // two bytes would cost more than the copy.
      const std::size_t width =
          isLeadByte(static_cast<unsigned char>(input[0])) && input[1] != '\0' ? 2 : 1;
      if (width > room - length)
        break;
      out[length] = input[0];
      if (width == 2)
        out[length + 1] = input[1];
      length += width;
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
  static_assert(kPhraseCount < kLookupLimit, "the built-in scan ignores the lookup limit");
  return convertWith(line, out, capacity, kPhraseTable, std::size(kPhraseTable), BuiltInScan{});
}

std::size_t convertLine(const char *line, char *out, std::size_t capacity,
                        std::span<const PhraseEntry> table) noexcept {
  const std::size_t limit = std::min(kLookupLimit, table.size());
  return convertWith(line, out, capacity, table.data(), limit, WalkFromStart{});
}

} // namespace namari
