#include "converter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

namespace namari {
namespace {

// What a lookup at one input position found.
enum class Outcome { kMatch, kNoMatch, kPartialAtEnd };

struct Lookup {
  Outcome outcome;
  std::size_t value; // with kMatch: the chosen position; with kNoMatch: the bytes to copy
  // The character after the first, where the lookup read it (width 0 where not), and the width of
  // the first: the next lookup begins there after a character or a key of one character.
  Character next;
  std::size_t firstWidth;
  // With kMatch, for a reader whose keys are in another encoding than the text (kUtf8Keys): the
  // bytes of text that the chosen key stands for.
  std::size_t length = 0;
};

// How a lookup reads a dictionary: the entries (entry, limit), the character of a key at a byte
// offset that is at most its length (keyChar), and where the first-character scan begins
// (firstScan). A reader whose kExactFirstRange is true finds, instead of that scan, the whole run
// of keys that begin with the character (firstRange), as if scanned and narrowed at depth 0; its
// runs hold no terminator entry, so they may be narrowed by bisection. One whose kCopiesAsciiRuns
// is true lets the conversion copy runs of ASCII bytes for which beginsKey is false without
// lookups.

// A dictionary read as it stands: key characters are decoded from the keys' bytes, whose
// terminator reads as 0.
template <typename Encoding, typename FirstScan, bool AsciiBeginsNoKey = false> struct TableReader {
  static constexpr bool kExactFirstRange = false;
  static constexpr bool kCopiesAsciiRuns = AsciiBeginsNoKey;
  static constexpr bool beginsKey(unsigned char /*ascii*/) noexcept { return false; }

  const PhraseEntry *table;
  std::size_t limit;
  FirstScan firstScan;

  [[nodiscard]] const PhraseEntry &entry(std::size_t position) const noexcept {
    return table[position];
  }
  [[nodiscard]] unsigned keyChar(std::size_t position, std::size_t offset) const noexcept {
    return Encoding::keyChar(table[position].key.data() + offset);
  }
};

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
    first[i] = ShiftJis::keyCharAt(kPhraseTable[i].key, 0).value;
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

// kUtf8PhraseTable, read through tables made at compile time.
//
// First characters: for each code point below U+10000, the position where the keys that begin with
// it start, or, where none does, the table's size, which ends the lookup at once with no match. The
// code points are split into blocks of 256; only the blocks that hold the first character of some
// key have a row of their own, and all others share row 0, in which no key begins. Two reads find
// the start, a third the end of the run, in place of the walk and the narrowing at depth 0.
//
// Key characters: each key's character values by byte offset, so that narrowing reads a value
// instead of decoding it (except in a build for size, where this walk carries little).
constexpr std::size_t kUtf8TableSize = std::size(kUtf8PhraseTable);
constexpr unsigned kIndexedCodePoints = 0x10000;
constexpr unsigned kBlockSize = 256;
constexpr unsigned kBlockCount = kIndexedCodePoints / kBlockSize;

constexpr unsigned utf8FirstCharacter(std::size_t position) {
  return Utf8::keyCharAt(kUtf8PhraseTable[position].key, 0).value;
}

constexpr std::size_t kUtf8KeyBlocks = [] {
  std::array<bool, kBlockCount> used{};
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
    const unsigned block = utf8FirstCharacter(i) / kBlockSize;
    if (!used[block])
      ++count;
    used[block] = true;
  }
  return count;
}();

struct Utf8Index {
  std::array<std::uint8_t, kBlockCount> rowOf{}; // row of each block; 0 when no key begins there
  std::array<std::array<std::uint8_t, kBlockSize>, kUtf8KeyBlocks + 1> start{};
  std::array<std::uint8_t, kUtf8TableSize + 1> runEnd{}; // the end of the run that starts here
};

static_assert(kUtf8TableSize < std::numeric_limits<std::uint8_t>::max() &&
                  kUtf8KeyBlocks < std::numeric_limits<std::uint8_t>::max(),
              "positions or rows no longer fit the index; widen its entries");

constexpr Utf8Index kUtf8Index = [] {
  Utf8Index index{};
  for (auto &row : index.start)
    row.fill(static_cast<std::uint8_t>(kUtf8TableSize));
  std::size_t rows = 0;
  const std::size_t terminator = kUtf8TableSize - 1;
  std::size_t runEnd = terminator;
  // Backward, so that each code point ends with the first position whose key begins with it.
  for (std::size_t i = terminator; i-- > 0;) {
    const unsigned first = utf8FirstCharacter(i);
    if (i + 1 < terminator && utf8FirstCharacter(i + 1) != first)
      runEnd = i + 1;
    std::uint8_t &row = index.rowOf[first / kBlockSize];
    if (row == 0)
      row = static_cast<std::uint8_t>(++rows);
    index.start[row][first % kBlockSize] = static_cast<std::uint8_t>(i);
    index.runEnd[i] = static_cast<std::uint8_t>(runEnd);
  }
  index.runEnd[terminator] = static_cast<std::uint8_t>(terminator);
  index.runEnd[kUtf8TableSize] = static_cast<std::uint8_t>(kUtf8TableSize);
  return index;
}();

// A bit for each hash of the first two characters of every key of two or more: a lookup whose
// first two characters no key begins with ends after the first, without narrowing its run. The
// same hash as the index's pair bits (dictionary.h), into fewer bits.
constexpr std::uint32_t kUtf8PairBitsMask = 4095;

constexpr std::uint32_t utf8PairBit(unsigned first, unsigned second) noexcept {
  const std::uint32_t mixed = (first * 0x9E3779B1u) ^ (second * 0x85EBCA77u);
  return (mixed ^ (mixed >> 15)) & kUtf8PairBitsMask;
}

constexpr auto kUtf8PairBits = [] {
  std::array<std::uint64_t, (kUtf8PairBitsMask + 1) / 64> bits{};
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
    const std::string_view key = kUtf8PhraseTable[i].key;
    const Character first = Utf8::keyCharAt(key, 0);
    if (first.width < key.size()) {
      const std::uint32_t bit = utf8PairBit(first.value, Utf8::keyCharAt(key, first.width).value);
      bits[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
    }
  }
  return bits;
}();

#ifndef NAMARI_SIZE_FIRST
// A bit for each code point below U+10000 that some key begins with: the walk tells the characters
// that begin no key, most of them, from the others in one read instead of two in a row.
constexpr auto kUtf8FirstBits = [] {
  std::array<std::uint64_t, kIndexedCodePoints / 64> bits{};
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
    const unsigned first = utf8FirstCharacter(i);
    bits[first / 64] |= std::uint64_t{1} << (first % 64);
  }
  return bits;
}();
#endif

// The keys of one character.
constexpr bool utf8KeyIsAlone(std::size_t position) {
  const std::string_view key = kUtf8PhraseTable[position].key;
  return Utf8::keyCharAt(key, 0).width == key.size();
}

constexpr std::size_t kUtf8AloneKeyCount = [] {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i)
    if (utf8KeyIsAlone(i))
      ++count;
  return count;
}();

constexpr auto kUtf8AloneKeys = [] {
  std::array<unsigned, kUtf8AloneKeyCount> alone{};
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i)
    if (utf8KeyIsAlone(i))
      alone[count++] = utf8FirstCharacter(i);
  return alone;
}();

// Whether \p value is a key alone: a comparison with each, unrolled, since there are few.
template <std::size_t... Position>
NAMARI_HOT bool isUtf8AloneKey(unsigned value, std::index_sequence<Position...>) noexcept {
  return ((value == kUtf8AloneKeys[Position]) || ...);
}

// The window test: most characters of Japanese text begin no key, or begin keys that the next
// character does not go on with. The walk passes over them reading the text a word at a time: the
// bytes of a character and of the next one, hashed whole, find a bit that the first two
// characters of every key of two or more set, so that one read decides, with no character decoded
// and no branch on whether the first alone begins a key. A set bit is no verdict: the character
// then goes on to the tests by code point, which are exact. The keys of one character are compared
// whole, as they are few.
constexpr unsigned kWindowBitsLog = 13;

constexpr std::uint32_t windowBit(std::uint64_t window) noexcept {
  return static_cast<std::uint32_t>((window * 0x9E3779B97F4A7C15u) >> (64 - kWindowBitsLog));
}

using WindowBits = std::array<std::uint64_t, (std::size_t{1} << kWindowBitsLog) / 64>;

NAMARI_HOT bool windowBitSet(const WindowBits &bits, std::uint64_t window) noexcept {
  const std::uint32_t bit = windowBit(window);
  return (bits[bit >> 6] >> (bit & 63u) & 1u) != 0;
}

constexpr void setWindowBit(WindowBits &bits, std::uint64_t window) noexcept {
  const std::uint32_t bit = windowBit(window);
  bits[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
}

#ifndef NAMARI_SIZE_FIRST
// In a build for size, only UTF-16 text has the window test: it carries most of the text there.
// The 8 bytes at \p at as a number whose lowest byte is the first.
NAMARI_HOT std::uint64_t littleWord(const char *at) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (unsigned i = 0; i < 8; ++i)
      swapped |= (word >> (8 * i) & 0xFFu) << (56 - 8 * i);
    word = swapped;
  }
  return word;
}

// A window of UTF-8 text: the 6 bytes of two characters of three bytes, or whatever 6 bytes
// stand there, as the highest bytes of a word.
constexpr std::uint64_t utf8Window(std::uint64_t littleBytes) noexcept { return littleBytes << 16; }

constexpr std::uint64_t littleBytesOf(std::string_view bytes) noexcept {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
    word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return word;
}

// The first characters of three bytes whose keys the window cannot tell: a key of the character
// alone, or one whose second character is not of three bytes. Their three bytes, lowest first.
constexpr bool utf8KeyIsWindowless(std::size_t position) {
  const std::string_view key = kUtf8PhraseTable[position].key;
  return Utf8::keyCharAt(key, 0).width == 3 &&
         (key.size() == 3 || Utf8::keyCharAt(key, 3).width != 3);
}

// Each once: the keys of one first character stand side by side.
template <typename Put> constexpr std::size_t forEachWindowless(Put put) {
  std::size_t count = 0;
  std::uint64_t last = 0;
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
    const std::uint64_t first = littleBytesOf(kUtf8PhraseTable[i].key.substr(0, 3));
    if (utf8KeyIsWindowless(i) && (count == 0 || first != last)) {
      put(count++, static_cast<std::uint32_t>(first));
      last = first;
    }
  }
  return count;
}

constexpr std::size_t kUtf8WindowlessCount = forEachWindowless([](std::size_t, std::uint32_t) {});

constexpr auto kUtf8Windowless = [] {
  std::array<std::uint32_t, kUtf8WindowlessCount> windowless{};
  forEachWindowless([&](std::size_t at, std::uint32_t first) { windowless[at] = first; });
  return windowless;
}();

template <std::size_t... Position>
NAMARI_HOT bool isUtf8Windowless(std::uint32_t first, std::index_sequence<Position...>) noexcept {
  return ((first == kUtf8Windowless[Position]) || ...);
}

constexpr WindowBits kUtf8WindowBits = [] {
  WindowBits bits{};
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
    const std::string_view key = kUtf8PhraseTable[i].key;
    if (key.size() >= 6 && Utf8::keyCharAt(key, 0).width == 3 && Utf8::keyCharAt(key, 3).width == 3)
      setWindowBit(bits, utf8Window(littleBytesOf(key.substr(0, 6))));
  }
  return bits;
}();

#endif

// The same for UTF-16 text, whose every unit is a character to the built-in pairs: the two units
// of a window as the highest half of a word, and the units of the keys of one character. The
// pair bits (kUtf8PairBits) hold the same pairs, but read through their hash and in half the
// bits, the UTF-16 walk took 1.03 of the time natively and 1.09 in WebAssembly.
constexpr std::uint64_t utf16Window(unsigned first, unsigned second) noexcept {
  return (std::uint64_t{second} << 16 | first) << 32;
}

constexpr WindowBits kUtf16WindowBits = [] {
  WindowBits bits{};
  for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
    const std::string_view key = kUtf8PhraseTable[i].key;
    const Character first = Utf8::keyCharAt(key, 0);
    if (first.width < key.size())
      setWindowBit(bits, utf16Window(first.value, Utf8::keyCharAt(key, first.width).value));
  }
  return bits;
}();

#ifndef NAMARI_SIZE_FIRST
// Every character of a built-in key lies below U+10000 (asserted below).
constexpr std::size_t kUtf8KeyColumns = maxKeyLength(kUtf8PhraseTable) + 1;
using Utf8KeyChars = std::array<std::array<std::uint16_t, kUtf8KeyColumns>, kUtf8TableSize>;

constexpr Utf8KeyChars kUtf8KeyChars = [] {
  Utf8KeyChars keyChars{};
  for (std::size_t i = 0; i < kUtf8TableSize; ++i) {
    const std::string_view key = kUtf8PhraseTable[i].key;
    for (std::size_t offset = 0; offset < key.size();) {
      const Character character = Utf8::keyCharAt(key, offset);
      keyChars[i][offset] = static_cast<std::uint16_t>(character.value);
      offset += character.width;
    }
  }
  return keyChars;
}();
#endif

static_assert(
    [] {
      for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i)
        if (utf8FirstCharacter(i) >= kIndexedCodePoints)
          return false;
      return true;
    }(),
    "a key begins past U+FFFF, where the first-character index does not reach");

static_assert(
    [] {
      for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i) {
        const std::string_view key = kUtf8PhraseTable[i].key;
        for (std::size_t offset = 0; offset < key.size();) {
          const Character character = Utf8::keyCharAt(key, offset);
          if (character.value >= kIndexedCodePoints)
            return false;
          offset += character.width;
        }
      }
      return true;
    }(),
    "a key holds a character past U+FFFF, which its 16-bit key characters cannot");

struct Utf8BuiltInReader {
  static constexpr bool kExactFirstRange = true;
  // No key begins with an ASCII character, so a run of them is copied as it is, in one go.
  static constexpr bool kCopiesAsciiRuns = [] {
    for (std::size_t i = 0; i + 1 < kUtf8TableSize; ++i)
      if (utf8FirstCharacter(i) < 0x80)
        return false;
    return true;
  }();
  static constexpr bool beginsKey(unsigned char /*ascii*/) noexcept { return false; }

  NAMARI_HOT static const PhraseEntry &entry(std::size_t position) noexcept {
    return kUtf8PhraseTable[position];
  }
  NAMARI_HOT static unsigned keyChar(std::size_t position, std::size_t offset) noexcept {
#ifdef NAMARI_SIZE_FIRST
    // Where this walk carries little text: decoded from the key, without the table.
    return Utf8::keyChar(kUtf8PhraseTable[position].key.data() + offset);
#else
    return kUtf8KeyChars[position][offset];
#endif
  }
  /// Whether some key begins with the character \p value.
  NAMARI_HOT static bool beginsKeyWith(unsigned value) noexcept {
#ifdef NAMARI_SIZE_FIRST
    return value < kIndexedCodePoints &&
           kUtf8Index.start[kUtf8Index.rowOf[value / kBlockSize]][value % kBlockSize] !=
               kUtf8TableSize;
#else
    return value < kIndexedCodePoints && (kUtf8FirstBits[value / 64] >> (value % 64) & 1u) != 0;
#endif
  }
  /// False when no key begins with the characters \p first and \p second.
  NAMARI_HOT static bool mayBeginWith(unsigned first, unsigned second) noexcept {
    const std::uint32_t bit = utf8PairBit(first, second);
    return (kUtf8PairBits[bit >> 6] >> (bit & 63u) & 1u) != 0;
  }
  /// False when a lookup at the character \p first, followed by the text at \p next in a line
  /// that ends at \p end, finds no key: \p first is no key alone, and no key goes on with the
  /// character at \p next.
  template <typename Encoding = Utf8>
  NAMARI_HOT static bool mayMatchAt(unsigned first, const char *next, const char *end) noexcept {
    if (isUtf8AloneKey(first, std::make_index_sequence<kUtf8AloneKeyCount>{}))
      return true;
    const Character second = Encoding::charAt(next, end);
    return second.value != 0 && mayBeginWith(first, second.value);
  }
#ifndef NAMARI_SIZE_FIRST
  /// The window test (kUtf8WindowBits) at \p at, before which kWindowBytes bytes of the line
  /// stand: 3 when a lead byte E0-EF and two continuation bytes stand there and no key can match
  /// at them; 0 when the window cannot tell. Most such bytes are a character, but E0 before 80-9F
  /// begins an overlong form and ED before A0-BF a surrogate: three bytes that are no character,
  /// which pass through whole all the same, since no key begins with any of them.
  static constexpr std::size_t kWindowBytes = 8;
  static constexpr std::size_t kWindowPasses = 3;
  NAMARI_HOT static std::size_t passingWidth(const char *at) noexcept {
    const std::uint64_t word = littleWord(at);
    if ((word & 0xC0C0F0u) != 0x8080E0u ||
        isUtf8Windowless(static_cast<std::uint32_t>(word & 0xFFFFFFu),
                         std::make_index_sequence<kUtf8WindowlessCount>{}))
      return 0;
    return windowBitSet(kUtf8WindowBits, utf8Window(word)) ? 0 : 3;
  }
#endif
  /// The run of positions whose keys begin with \p value: its start, and its end.
  NAMARI_HOT static std::pair<std::size_t, std::size_t> firstRange(unsigned value) noexcept {
    const std::size_t start =
        value < kIndexedCodePoints
            ? kUtf8Index.start[kUtf8Index.rowOf[value / kBlockSize]][value % kBlockSize]
            : kUtf8TableSize;
    return {start, kUtf8Index.runEnd[start]};
  }
};

// kUtf16PhraseTable, read through kUtf8PhraseTable's first-character index: the two tables hold
// the same keys at the same positions. A key's characters are its units.
struct Utf16BuiltInReader {
  static constexpr bool kExactFirstRange = true;
  // An ASCII character is a unit of two bytes, not the byte that an ASCII run is made of: runs of
  // such units pass without lookups instead (kPassesAsciiUnits), as no key begins with one.
  static constexpr bool kCopiesAsciiRuns = false;
  static constexpr bool kPassesAsciiUnits = Utf8BuiltInReader::kCopiesAsciiRuns;
  static constexpr bool beginsKey(unsigned char /*ascii*/) noexcept { return false; }
  NAMARI_HOT static bool beginsKeyWith(unsigned value) noexcept {
    return Utf8BuiltInReader::beginsKeyWith(value);
  }
  NAMARI_HOT static bool mayMatchAt(unsigned first, const char *next, const char *end) noexcept {
    return Utf8BuiltInReader::mayMatchAt<Utf16>(first, next, end);
  }
  /// The window test (kUtf16WindowBits) at \p at, before which kWindowBytes bytes of the line
  /// stand: 2 when no key can match at the unit there, 0 when the window cannot tell.
  static constexpr std::size_t kWindowBytes = 4;
  static constexpr std::size_t kWindowPasses = 2;
  NAMARI_HOT static std::size_t passingWidth(const char *at) noexcept {
    char16_t units[2] = {};
    std::memcpy(units, at, sizeof units);
    if (isUtf8AloneKey(units[0], std::make_index_sequence<kUtf8AloneKeyCount>{}))
      return 0;
    return windowBitSet(kUtf16WindowBits, utf16Window(units[0], units[1])) ? 0 : 2;
  }

  /// The entry at \p position, its strings seen as bytes.
  NAMARI_HOT static PhraseEntry entry(std::size_t position) noexcept {
    const Utf16PackedTable::Entry entry = kUtf16PackedTable.entries[position];
    const char16_t *const key = &kUtf16PackedTable.units[entry.at];
    return {asBytes(key, entry.keyUnits),
            asBytes(key + entry.keyUnits + 1, entry.replacementUnits)};
  }
  /// The unit at byte offset \p offset of a key, its terminator included.
  NAMARI_HOT static unsigned keyChar(std::size_t position, std::size_t offset) noexcept {
    return kUtf16PackedTable.units[kUtf16PackedTable.entries[position].at + offset / 2];
  }
  NAMARI_HOT static std::pair<std::size_t, std::size_t> firstRange(unsigned value) noexcept {
    return Utf8BuiltInReader::firstRange(value);
  }

private:
  NAMARI_HOT static std::string_view asBytes(const char16_t *text, std::size_t units) noexcept {
    return {reinterpret_cast<const char *>(text), units * sizeof(char16_t)};
  }
};

// A dictionary made at run time, read through its index (dictionary.h): the groups of steps find
// the keys that go on with the first two characters. Key characters are decoded from the keys'
// bytes.
//
// With kUtf16Text, a UTF-8 dictionary for UTF-16 text, read as it stands, with no copy of its
// pairs in UTF-16: the index's runs and pair bits go by code point; a key's characters stand at
// offsets of their own (kUtf8Keys: one to four bytes for a character of one or two units in the
// text), and each replacement is written in UTF-16 as it is copied. An ASCII character is then a
// unit of two bytes, not the byte that an ASCII run is made of: runs of such units that begin no
// key pass without lookups instead (kPassesAsciiUnits).
template <typename Encoding, bool kUtf16Text = false> struct IndexReader {
  static constexpr bool kExactFirstRange = true;
  static constexpr bool kCopiesAsciiRuns = !kUtf16Text;
  static constexpr bool kPassesAsciiUnits = kUtf16Text;
  static constexpr bool kUtf8Keys = kUtf16Text;
  static constexpr bool kSteps = true;

  const PairIndex *index;

  [[nodiscard]] const PairIndex &pairIndex() const noexcept { return *index; }
  [[nodiscard]] const PhraseEntry &entry(std::size_t position) const noexcept {
    return index->entries[position];
  }
  [[nodiscard]] NAMARI_HOT std::size_t keyLength(std::size_t position) const noexcept {
    const std::uint8_t length = index->keyLengths[position];
    return length != PairIndex::kLongKey ? length : index->entries[position].key.size();
  }
  [[nodiscard]] NAMARI_HOT unsigned keyChar(std::size_t position,
                                            std::size_t offset) const noexcept {
    return Encoding::keyChar(index->entries[position].key.data() + offset);
  }
  [[nodiscard]] bool beginsKey(unsigned char ascii) const noexcept {
    return index->beginsKey(ascii);
  }
};

using Utf16IndexReader = IndexReader<Utf8, true>;

// The matcher's hot path (NAMARI_HOT) is inlined into each walk that converts, so that each kind
// of dictionary gets a walk of its own with the reads of its reader folded in. The walks that only
// look for phrases or measure call one copy out of line.
//
// A build for size (NAMARI_SIZE_FIRST, the WebAssembly module) inlines it only into the walks that
// carry most of its text, JavaScript's strings: UTF-16 with the built-in pairs and with a
// dictionary made at run time. The other converting walks call the copy out of line too.
template <typename Reader>
constexpr bool kInlinesLookups =
#ifdef NAMARI_SIZE_FIRST
    std::is_same_v<Reader, Utf16BuiltInReader> || std::is_same_v<Reader, Utf16IndexReader>;
#else
    true;
#endif

// Whether \p Reader finds keys through the groups of a PairIndex.
template <typename Reader> constexpr bool kHasSteps = requires { requires Reader::kSteps; };

// Whether \p Reader's keys are in UTF-8 where the text is in UTF-16 (Utf16IndexReader).
template <typename Reader> constexpr bool kHasUtf8Keys = requires { requires Reader::kUtf8Keys; };

// The bytes that \p character of the text takes in a key of \p Reader's: as many as in the text,
// but where the keys are in UTF-8 and the text is not.
template <typename Reader> NAMARI_HOT std::size_t keyWidthOf(Character character) noexcept {
  if constexpr (kHasUtf8Keys<Reader>)
    return utf8Width(character.value);
  else
    return character.width;
}

// The length of the key at \p position: from the reader's own short lengths where it keeps them,
// which are read far more often than the entries.
template <typename Reader>
NAMARI_HOT std::size_t keyLengthOf(const Reader &reader, std::size_t position) noexcept {
  if constexpr (requires { reader.keyLength(position); })
    return reader.keyLength(position);
  else
    return reader.entry(position).key.size();
}

// Narrows [start, end), whose keys agree with the input up to \p depth, to the keys whose character
// there is \p value. False when none is left.
template <typename Reader>
NAMARI_HOT bool narrow(const Reader &reader, std::size_t &start, std::size_t &end,
                       std::size_t depth, unsigned value) noexcept {
  if constexpr (Reader::kExactFirstRange) {
    // Large runs, as a dictionary of tens of thousands of phrases has, are bisected: their keys
    // stand in key order, so the characters at one depth never decrease along the run.
    if (end - start > 16) {
      std::size_t low = start;
      std::size_t high = end;
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (reader.keyChar(middle, depth) < value)
          low = middle + 1;
        else
          high = middle;
      }
      if (low == end || reader.keyChar(low, depth) != value)
        return false;
      start = low;
      high = end;
      for (++low; low < high;) {
        const std::size_t middle = low + (high - low) / 2;
        if (reader.keyChar(middle, depth) <= value)
          low = middle + 1;
        else
          high = middle;
      }
      end = low;
      return true;
    }
  }
  unsigned c = 0;
  while (start < end) {
    c = reader.keyChar(start, depth);
    if (c == 0 || c >= value)
      break;
    ++start;
  }
  if (start == end || c != value)
    return false;
  std::size_t narrowed = start + 1;
  while (narrowed < end && reader.keyChar(narrowed, depth) == value)
    ++narrowed;
  end = narrowed;
  return true;
}

// The longest key that begins at \p input, in a line that ends at \p lineEnd.
//
// The first-character scan finds the run of keys that start with the input character; every
// further character narrows that run. Keys that end at the depth reached stand first in the run,
// shorter keys first, so the last of them to be passed is the longest key that matches (and, among
// equal keys, the one at the highest position). The walk goes on until no key is left to continue
// or the line ends.
template <typename Encoding, typename Reader>
NAMARI_HOT Lookup lookup(const char *input, const char *lineEnd, const Reader &reader,
                         Character known = {0, 0}) noexcept {
  const Character first = known.width != 0 ? known : Encoding::charAt(input, lineEnd);
  Character current = first;
  std::size_t depth = 0;
  std::size_t start = 0;
  std::size_t end = 0;
  bool matched = false;
  std::size_t chosen = 0;
  // Whether [start, end) already agrees with the input up to depth + current.width.
  bool narrowed = false;
  Character second{0, 0};
  // The keys' own offset of depth, and the text's bytes of the chosen key, where the keys are in
  // another encoding (kUtf8Keys); otherwise depth serves for both.
  [[maybe_unused]] std::size_t keyDepth = 0;
  [[maybe_unused]] std::size_t chosenLength = first.width;
  const auto keyOffset = [&] {
    if constexpr (kHasUtf8Keys<Reader>)
      return keyDepth;
    else
      return depth;
  };
  const auto noMatch = [&] {
    return Lookup{Outcome::kNoMatch, Encoding::noMatchWidth(input, first), second, first.width};
  };
  const auto matchAt = [&](std::size_t position) {
    return Lookup{Outcome::kMatch, position, second, first.width,
                  kHasUtf8Keys<Reader> ? chosenLength : 0};
  };
  if constexpr (kHasSteps<Reader>) {
    // The first character's group holds the one key that it makes alone, if any, and where the
    // keys that go on with each second character stand. The rows tell whether there is such a
    // key and whether keys go on at all: the group is read only where the lookup goes on, or to
    // find the key alone.
    const PairIndex &index = reader.pairIndex();
    const std::uint32_t placed = index.group(first.value);
    if (placed == 0)
      return noMatch();
    const KeyStep *const head = index.steps + PairIndex::groupOf(placed);
    matched = PairIndex::isKeyAlone(placed);
    bool goesOn = PairIndex::goesOn(placed);
    if (goesOn) {
      current = Encoding::charAt(input + first.width, lineEnd);
      second = current;
      if (current.value == 0) {
        if constexpr (Encoding::kKeepsRestAtLineEnd) {
          if (!matched)
            return {Outcome::kPartialAtEnd, 0, second, first.width};
        }
        goesOn = false;
      } else {
        goesOn = index.mayBeginWith(first.value, current.value);
      }
    }
    if (!goesOn)
      return matched ? matchAt(head->start) : noMatch();
    chosen = head->start;
    std::size_t seconds = head->value >> 1;
    // The last second character not above the input's, by bisection without branches.
    const KeyStep *step = head + 1;
    while (seconds > 1) {
      const std::size_t half = seconds / 2;
      step = step[half].value <= current.value ? step + half : step;
      seconds -= half;
    }
    if (step->value != current.value)
      return matched ? matchAt(chosen) : noMatch();
    start = step[0].start;
    end = step[1].start;
    depth = first.width;
    keyDepth = keyWidthOf<Reader>(first);
    narrowed = true;
  } else if constexpr (Reader::kExactFirstRange) {
    std::tie(start, end) = reader.firstRange(first.value);
    if (start == end)
      return noMatch();
    narrowed = true;
  } else {
    start = reader.firstScan(current.value);
    end = reader.limit;
  }
  for (;;) {
    if constexpr (requires { reader.mayBeginWith(0u, 0u); }) {
      if (depth == first.width && !reader.mayBeginWith(first.value, current.value))
        break;
    }
    if constexpr (kHasSteps<Reader>) {
      // Keys go on with the first two characters: most often none with the third.
      if (depth == first.width + second.width &&
          !reader.pairIndex().mayBeginWith(first.value, second.value, current.value))
        break;
    }
    if (!narrowed && !narrow(reader, start, end, keyOffset(), current.value))
      break;
    narrowed = false;
    depth += current.width;
    keyDepth += keyWidthOf<Reader>(current);
    if (keyLengthOf(reader, start) == keyOffset()) {
      matched = true;
      chosen = start;
      chosenLength = depth;
      while (++start < end && keyLengthOf(reader, start) == keyOffset())
        chosen = start;
      if (start == end)
        break;
    }
    current = Encoding::charAt(input + depth, lineEnd);
    if (depth == first.width)
      second = current;
    if (current.value == 0) {
      if constexpr (Encoding::kKeepsRestAtLineEnd) {
        if (!matched)
          return {Outcome::kPartialAtEnd, 0, second, first.width};
      }
      break;
    }
  }
  if (matched)
    return matchAt(chosen);
  return noMatch();
}

template <typename Encoding, typename Reader>
NAMARI_COLD Lookup lookupOutOfLine(const char *input, const char *lineEnd, const Reader &reader,
                                   Character known) noexcept {
  return lookup<Encoding>(input, lineEnd, reader, known);
}

// Whether the walk of UTF-16 text for \p Visitor passes over runs of ASCII units that begin no
// key of \p Reader's without lookups: in a build for size, only the walks that convert.
template <typename Reader, typename Visitor> constexpr bool kPassesAsciiUnits = requires {
  requires Reader::kPassesAsciiUnits;
#ifdef NAMARI_SIZE_FIRST
  requires Visitor::kConverts;
#endif
};

// Whether the walk for \p Visitor passes over runs of characters that begin no key of \p Reader's
// without lookups, knowing them by beginsKeyWith: where no ASCII character begins a key.
template <typename Reader, typename Visitor> constexpr bool kSkipsRuns = requires {
  Reader::beginsKeyWith(0u);
  requires Reader::kCopiesAsciiRuns || kPassesAsciiUnits<Reader, Visitor>;
};

// Whether that walk makes the window test (passingWidth) before the tests by code point: in a build
// for size, only the walks that convert (and there UTF-16 text alone, which carries most of it).
template <typename Reader, typename Visitor> constexpr bool kTestsWindows = requires {
  Reader::passingWidth(nullptr);
#ifdef NAMARI_SIZE_FIRST
  requires Visitor::kConverts;
#endif
};

// The byte at \p at, or (Unit char16_t) the UTF-16 unit there.
template <typename Unit> NAMARI_HOT unsigned unitAt(const char *at) noexcept {
  if constexpr (sizeof(Unit) == 1) {
    return static_cast<unsigned char>(*at);
  } else {
    char16_t unit = 0;
    std::memcpy(&unit, at, sizeof unit);
    return unit;
  }
}

// Whether the ASCII character at \p at, a byte or (Unit char16_t) a UTF-16 unit, begins no key of
// \p reader's.
template <typename Unit, typename Reader>
NAMARI_HOT bool passesAsAscii(const Reader &reader, const char *at) noexcept {
  Unit unit{};
  std::memcpy(&unit, at, sizeof unit);
  const auto value = static_cast<std::make_unsigned_t<Unit>>(unit);
  return value < 0x80 && !reader.beginsKey(static_cast<unsigned char>(value));
}

// Whether some key of \p reader's begins with an ASCII character: only those of an index may.
template <typename Reader> NAMARI_HOT bool someAsciiBeginsKey(const Reader &reader) noexcept {
  if constexpr (kHasSteps<Reader>)
    return (reader.pairIndex().asciiBeginsKey[0] | reader.pairIndex().asciiBeginsKey[1]) != 0;
  else
    return false;
}

// The end of the run of ASCII characters (bytes, or UTF-16 units) that begin no key of \p reader's
// from \p from on, before \p limit: 8 bytes at a time while no ASCII character begins a key, the
// common case.
template <typename Unit, typename Reader>
NAMARI_HOT const char *asciiRunEnd(const Reader &reader, const char *from,
                                   const char *limit) noexcept {
  if (!someAsciiBeginsKey(reader)) {
    // The bits of each unit above its lowest 7, whichever end of the word holds the first unit.
    constexpr std::uint64_t kHighBits =
        sizeof(Unit) == 1 ? 0x8080808080808080u : 0xFF80FF80FF80FF80u;
    for (std::uint64_t word = 0; limit - from >= 8; from += 8) {
      std::memcpy(&word, from, sizeof word);
      if ((word & kHighBits) != 0) {
        // The first unit of the word in memory is its lowest where words are little-endian.
        if constexpr (std::endian::native == std::endian::little)
          return from + static_cast<unsigned>(std::countr_zero(word & kHighBits)) /
                            (8 * sizeof(Unit)) * sizeof(Unit);
        break;
      }
    }
  }
  while (limit - from >= static_cast<std::ptrdiff_t>(sizeof(Unit)) &&
         passesAsAscii<Unit>(reader, from))
    from += sizeof(Unit);
  return from;
}

// What \p found read after the first character, for the lookup \p width bytes on, where it begins
// there: with an index, where most characters begin a key and most lookups read the next one.
template <typename Reader>
NAMARI_HOT Character knownAfter([[maybe_unused]] const Lookup &found,
                                [[maybe_unused]] std::size_t width) noexcept {
  if constexpr (kHasSteps<Reader>)
    return width == found.firstWidth ? found.next : Character{0, 0};
  else
    return {0, 0};
}

// Walks a line from \p line on, making a lookup at each position where
// Encoding::continues(position, \p stop), in a line that ends at \p lineEnd (Shift_JIS: at its
// terminator, and both pointers go unread), and tells \p visitor what the conversion does there:
//   room()                    how many bytes it can still take
//   copy(from, count)         text passes unchanged: characters that begin no key, runs of
//                             ASCII, or the rest of a line that ends inside a partial key
//   replace(entry)            the key of entry stands here and its replacement is written
// Both return false to stop the walk before that step: the output is full, or the visitor has
// found what it looked for. Returns where the walk stopped: where the next lookup would begin.
//
// Text that passes unchanged is gathered from \p pending on and copied in one go before the next
// replacement or where the walk stops, as long as it fits the room.
template <typename Encoding, typename Reader, typename Visitor>
inline const char *walkLine(const char *line, const char *lineEnd, const char *stop,
                            const Reader &reader, Visitor &visitor) noexcept {
  const char *input = line;
  const char *pending = line;
  const auto pendingBytes = [&pending](const char *to) {
    return static_cast<std::size_t>(to - pending);
  };
  // The character at input, where the walk has read it already.
  Character known{0, 0};
  while (Encoding::continues(input, stop)) {
    if constexpr (kSkipsRuns<Reader, Visitor>) {
      // Characters at which no key can match pass without lookups: ASCII, in runs, and the
      // characters that make up most Japanese text (in UTF-8 those of three bytes, in UTF-16
      // every unit), one by one, as long as the window test (passingWidth) or, where it cannot
      // tell, the tests by code point find that no key begins there or none goes on with the
      // next character. Anything else is left to the lookup, along with the character it has
      // read.
      using Unit = std::conditional_t<Reader::kCopiesAsciiRuns, char, char16_t>;
      const std::size_t room = (visitor.room() - pendingBytes(input)) / sizeof(Unit) * sizeof(Unit);
      const char *const roomEnd =
          room < static_cast<std::size_t>(lineEnd - input) ? input + room : lineEnd;
      const char *const limit = roomEnd < stop ? roomEnd : stop;
      // Where the window test may be made: before limit, its bytes within the line, and the
      // widest character it passes within the room.
      [[maybe_unused]] const char *windowEnd = input;
      if constexpr (kTestsWindows<Reader, Visitor>) {
        const auto reach = [input](const char *end, std::size_t bytes) {
          const auto size = static_cast<std::size_t>(end - input);
          return size >= bytes ? size - bytes + 1 : 0;
        };
        windowEnd = std::min(limit, input + std::min(reach(lineEnd, Reader::kWindowBytes),
                                                     reach(roomEnd, Reader::kWindowPasses)));
      }
      const char *run = input;
      while (run < limit) {
        // Known only where the loop stops at a character it has read (below).
        known = {0, 0};
        if constexpr (kTestsWindows<Reader, Visitor>) {
          // Most characters of Japanese text, a window at a time.
          while (run < windowEnd) {
            const std::size_t width = reader.passingWidth(run);
            if (width == 0)
              break;
            run += width;
          }
          if (run >= limit)
            break;
        }
        if (unitAt<Unit>(run) < 0x80) {
          run = asciiRunEnd<Unit>(reader, run, limit);
          continue;
        }
        const Character character = Encoding::passingCharAt(run, roomEnd);
        if (character.width == 0)
          break;
        if (reader.beginsKeyWith(character.value) &&
            reader.mayMatchAt(character.value, run + character.width, lineEnd)) {
          known = character;
          break;
        }
        run += character.width;
      }
      if (run >= limit && run != input) {
        input = run;
        continue;
      }
      input = run;
    } else if constexpr (Reader::kCopiesAsciiRuns || kPassesAsciiUnits<Reader, Visitor>) {
      // Each ASCII byte is a character of its own (in code page 932 too: a byte below 0x80 where a
      // character begins is never a lead byte), and in UTF-16 each ASCII unit. Where it begins no
      // key, the lookup there would fail, so a run of them is passed on without lookups, as far as
      // the room and the decided text go: most of a text of markup, code or Latin letters, and of
      // many a Chinese or Japanese one. The first is tested before anything else: most characters
      // of Japanese text are not ASCII, and pay only for that.
      using Unit = std::conditional_t<Reader::kCopiesAsciiRuns, char, char16_t>;
      if (passesAsAscii<Unit>(reader, input)) {
        const std::size_t room =
            (visitor.room() - pendingBytes(input)) / sizeof(Unit) * sizeof(Unit);
        const char *const limit =
            room < static_cast<std::size_t>(stop - input) ? input + room : stop;
        const char *const run = asciiRunEnd<Unit>(reader, input, limit);
        if (run != input) {
          input = run;
          known = {0, 0};
          continue;
        }
      }
    }
    Lookup found{};
    if constexpr (Visitor::kConverts && kInlinesLookups<Reader>)
      found = lookup<Encoding>(input, lineEnd, reader, known);
    else
      found = lookupOutOfLine<Encoding>(input, lineEnd, reader, known);
    if (found.outcome == Outcome::kNoMatch) {
      const std::size_t width = found.value;
      if (pendingBytes(input + width) > visitor.room())
        break;
      input += width;
      known = knownAfter<Reader>(found, width);
      continue;
    }
    known = {0, 0};
    if (found.outcome == Outcome::kPartialAtEnd) {
      // The line ends inside a partial key: the rest is copied and not looked up again.
      const std::size_t rest = Encoding::restLength(input, lineEnd);
      if (pendingBytes(input + rest) > visitor.room())
        break;
      input += rest;
      continue;
    }
    if (input != pending && !visitor.copy(pending, pendingBytes(input)))
      return pending;
    const PhraseEntry &entry = reader.entry(found.value);
    pending = input;
    if (!visitor.replace(entry))
      return input;
    const std::size_t covered = kHasUtf8Keys<Reader> ? found.length : entry.key.size();
    input += covered;
    pending = input;
    known = knownAfter<Reader>(found, covered);
  }
  if (input != pending && !visitor.copy(pending, pendingBytes(input)))
    return pending;
  return input;
}

// Copies the \p count bytes from \p from to \p to, 16 at most, in words, for which a call to
// memmove would cost more than the copy: the last word of each size is copied where it ends, over
// bytes already copied. In line in the walks that inline their lookups, where most copies of
// Chinese or Japanese text are a replacement or a character or two, which then cost no call.
NAMARI_HOT void copyShort(const char *from, std::size_t count, char *to) noexcept {
  if (count >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + count - 4, from + count - 4, 4);
  } else if (count >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + count - 2, from + count - 2, 2);
  } else if (count == 1) {
    to[0] = from[0];
  }
}

// Copies \p count bytes from \p from to \p to: replacements and short runs in words, as
// copyShort does, longer ones by memmove. One copy out of line serves every walk.
NAMARI_COLD void copyBytes(const char *from, std::size_t count, char *to) noexcept {
  if (count > 32) {
    std::copy_n(from, count, to);
    return;
  }
  for (; count > 16; count -= 8, from += 8, to += 8)
    std::memcpy(to, from, 8);
  copyShort(from, count, to);
}

// Writes the conversion into out[0, room), making copies of 16 bytes or fewer in line when
// kCopiesShortInline (copyShort), and replacements in UTF-8 into UTF-16 text when kTranscodes.
template <bool kCopiesShortInline, bool kTranscodes = false> class Writer {
public:
  static constexpr bool kConverts = true;

  // Two pointers, the fewest values to carry through the walk.
  Writer(char *out, std::size_t room) noexcept : out_(out), next_(out), end_(out + room) {}

  [[nodiscard]] NAMARI_HOT std::size_t room() const noexcept {
    return static_cast<std::size_t>(end_ - next_);
  }
  [[nodiscard]] std::size_t length() const noexcept {
    return static_cast<std::size_t>(next_ - out_);
  }

  NAMARI_HOT bool copy(const char *from, std::size_t count) noexcept {
    if (count > room())
      return false;
    if (kCopiesShortInline && count <= 16)
      copyShort(from, count, next_);
    else
      copyBytes(from, count, next_);
    next_ += count;
    return true;
  }
  NAMARI_HOT bool replace(const PhraseEntry &entry) noexcept {
    if constexpr (kTranscodes) {
      // At most two bytes of UTF-16 for each of UTF-8's: the exact size is counted only near the
      // end of the room.
      const std::string_view text = entry.replacement;
      if (2 * text.size() > room() && utf16Size(text) > room())
        return false;
      next_ += writeUtf16(text, next_);
      return true;
    } else {
      return copy(entry.replacement.data(), entry.replacement.size());
    }
  }

private:
  char *out_;
  char *next_;
  char *end_;
};

// Looks for the first replacement, writing nothing.
struct PhraseFinder {
  static constexpr bool kConverts = false;
  const PhraseEntry *found = nullptr;

  [[nodiscard]] static std::size_t room() noexcept {
    return std::numeric_limits<std::size_t>::max();
  }
  static bool copy(const char * /*from*/, std::size_t /*count*/) noexcept { return true; }
  bool replace(const PhraseEntry &entry) noexcept {
    found = &entry;
    return false;
  }
};

// Counts the whole conversion and writes as much of it as fits into out[0, room): a replacement
// is cut at the end of the room as any other text would be. With kTranscodes, replacements in
// UTF-8 are written into UTF-16 text.
template <bool kTranscodes = false> class Measurer {
public:
  static constexpr bool kConverts = false;

  Measurer(char *out, std::size_t room) noexcept : out_(out), room_(room) {}

  [[nodiscard]] static std::size_t room() noexcept {
    return std::numeric_limits<std::size_t>::max();
  }
  [[nodiscard]] std::size_t length() const noexcept { return length_; }

  bool copy(const char *from, std::size_t count) noexcept {
    if (length_ < room_)
      std::copy_n(from, std::min(count, room_ - length_), out_ + length_);
    length_ += count;
    return true;
  }
  bool replace(const PhraseEntry &entry) noexcept {
    if constexpr (kTranscodes) {
      forEachUtf16Unit(entry.replacement, [this](char16_t unit) {
        char bytes[sizeof unit];
        std::memcpy(bytes, &unit, sizeof unit);
        copy(bytes, sizeof bytes);
      });
      return true;
    } else {
      return copy(entry.replacement.data(), entry.replacement.size());
    }
  }

private:
  char *out_;
  std::size_t room_;
  std::size_t length_ = 0;
};

struct Progress {
  const char *input; // where the next lookup would begin
  std::size_t length;
};

// Converts a line into \p out, \p room bytes, without a terminator (see walkLine).
template <typename Encoding, typename Reader>
inline Progress convertWith(const char *line, const char *lineEnd, const char *stop, char *out,
                            std::size_t room, const Reader &reader) noexcept {
  Writer<kInlinesLookups<Reader>, kHasUtf8Keys<Reader>> writer(out, room);
  const char *const input = walkLine<Encoding>(line, lineEnd, stop, reader, writer);
  return {input, writer.length()};
}

// The same, followed by a 0x00 that \p capacity must also hold.
template <typename Encoding, typename Reader>
inline Progress convertTerminated(const char *line, const char *lineEnd, const char *stop,
                                  char *out, std::size_t capacity, const Reader &reader) noexcept {
  if (capacity == 0)
    return {line, 0};
  const Progress progress = convertWith<Encoding>(line, lineEnd, stop, out, capacity - 1, reader);
  out[progress.length] = '\0';
  return progress;
}

// kPhraseTable for text of a given length: the built-in scan, and ASCII runs copied whole when no
// key begins with ASCII.
constexpr bool kCp932AsciiBeginsNoKey = std::all_of(
    kFirstCharacters.begin(), kFirstCharacters.end(), [](unsigned first) { return first >= 0x80; });
constexpr TableReader<Cp932Text, BuiltInScan, kCp932AsciiBeginsNoKey> kCp932Reader{
    kPhraseTable, std::size(kPhraseTable), {}};

// Calls \p run with the encoding and the reader of \p dictionary, which is built-in or prepared:
// the tables made at compile time for the built-in pairs, the index for any other.
template <typename Run>
inline auto withDictionary(const Dictionary &dictionary, Run &&run) noexcept {
  const bool utf8 = dictionary.encoding() == TextEncoding::kUtf8;
  if (dictionary.isBuiltin()) {
    if (utf8)
      return run(Utf8{}, Utf8BuiltInReader{});
    return run(Cp932Text{}, kCp932Reader);
  }
  if (utf8)
    return run(Utf8{}, IndexReader<Utf8>{&dictionary.index()});
  return run(Cp932Text{}, IndexReader<Cp932Text>{&dictionary.index()});
}

// Looks for the first replacement, as PhraseFinder does, keeping a copy of its entry: the built-in
// UTF-16 reader hands out its entries by value.
struct Utf16PhraseFinder {
  static constexpr bool kConverts = false;
  PhraseEntry entry{};
  bool found = false;

  [[nodiscard]] static std::size_t room() noexcept {
    return std::numeric_limits<std::size_t>::max();
  }
  static bool copy(const char * /*from*/, std::size_t /*count*/) noexcept { return true; }
  bool replace(const PhraseEntry &replaced) noexcept {
    entry = replaced;
    found = true;
    return false;
  }
};

// The conversion of UTF-16 text with one kind of dictionary, a function of its own for each: an
// engine that optimises a WebAssembly function once it runs hot then compiles the walk of the
// dictionary in use only (with the two walks in one function, 25-40 ms of a new Converter's first
// conversion in Node).
template <typename Encoding, typename Reader>
NAMARI_COLD Progress convertUtf16With(const char *text, const char *end, const char *stop,
                                      char *out, std::size_t room, const Reader &reader) noexcept {
  return convertWith<Encoding>(text, end, stop, out, room, reader);
}

// Calls \p run with the encoding and the reader of UTF-16 text for \p dictionary, a UTF-8 one that
// is built-in or prepared.
template <typename Run>
inline auto withUtf16Dictionary(const Dictionary &dictionary, Run &&run) noexcept {
  if (dictionary.isBuiltin())
    return run(Utf16{}, Utf16BuiltInReader{});
  return run(Utf16Text{}, Utf16IndexReader{&dictionary.index()});
}

} // namespace

std::size_t convertLine(const char *line, char *out, std::size_t capacity) noexcept {
  static_assert(kPhraseCount < kLookupLimit, "the built-in scan ignores the lookup limit");
  const TableReader<ShiftJis, BuiltInScan> reader{kPhraseTable, std::size(kPhraseTable), {}};
  return convertTerminated<ShiftJis>(line, nullptr, nullptr, out, capacity, reader).length;
}

std::size_t convertLine(const char *line, char *out, std::size_t capacity,
                        std::span<const PhraseEntry> table) noexcept {
  const TableReader<ShiftJis, WalkFromStart> reader{
      table.data(), std::min(kLookupLimit, table.size()), {}};
  return convertTerminated<ShiftJis>(line, nullptr, nullptr, out, capacity, reader).length;
}

Utf8Conversion convertUtf8(const char *text, std::size_t size, bool lineEnds, char *out,
                           std::size_t capacity) noexcept {
  static_assert(kUtf8TableSize - 1 < kLookupLimit, "the index ignores the lookup limit");
  const char *end = text + size;
  // Without the end of the line, a lookup is made only where all it may read is at hand.
  const std::size_t decided = lineEnds ? size : size - std::min(size, kUtf8Lookahead - 1);
  const Progress progress =
      convertTerminated<Utf8>(text, end, text + decided, out, capacity, Utf8BuiltInReader{});
  return {static_cast<std::size_t>(progress.input - text), progress.length};
}

Utf16Conversion convertUtf16(const char16_t *text, std::size_t units, char16_t *out,
                             std::size_t room) noexcept {
  const char *const bytes = reinterpret_cast<const char *>(text);
  const char *const end = bytes + units * sizeof(char16_t);
  const Progress progress = convertWith<Utf16>(bytes, end, end, reinterpret_cast<char *>(out),
                                               room * sizeof(char16_t), Utf16BuiltInReader{});
  return {static_cast<std::size_t>(progress.input - bytes) / sizeof(char16_t),
          progress.length / sizeof(char16_t)};
}

namespace {

// Where lookups stop in \p size bytes of a line: at its end, or, when only a piece of it is at
// hand, where the rest could change their outcome.
std::size_t decidedBytes(const Dictionary &dictionary, std::size_t size, bool lineEnds) noexcept {
  return lineEnds ? size : size - std::min(size, lookahead(dictionary) - 1);
}

} // namespace

PieceConversion convertPiece(const Dictionary &dictionary, const char *text, std::size_t size,
                             bool lineEnds, char *out, std::size_t room) noexcept {
  const char *const end = text + size;
  const char *const stop = text + decidedBytes(dictionary, size, lineEnds);
  return withDictionary(dictionary, [&](auto encodingTag, const auto &reader) {
    using Encoding = decltype(encodingTag);
    const Progress progress = convertWith<Encoding>(text, end, stop, out, room, reader);
    return PieceConversion{static_cast<std::size_t>(progress.input - text), progress.length,
                           progress.input < stop};
  });
}

std::size_t measurePiece(const Dictionary &dictionary, const char *text, std::size_t size,
                         char *out, std::size_t room) noexcept {
  const char *const end = text + size;
  return withDictionary(dictionary, [&](auto encodingTag, const auto &reader) {
    using Encoding = decltype(encodingTag);
    Measurer<> measurer(out, room);
    walkLine<Encoding>(text, end, end, reader, measurer);
    return measurer.length();
  });
}

FoundPhrase findPhrase(const Dictionary &dictionary, const char *text, std::size_t size,
                       bool lineEnds) noexcept {
  const char *const end = text + size;
  const char *const stop = text + decidedBytes(dictionary, size, lineEnds);
  return withDictionary(dictionary, [&](auto encodingTag, const auto &reader) {
    using Encoding = decltype(encodingTag);
    PhraseFinder finder;
    const char *const at = walkLine<Encoding>(text, end, stop, reader, finder);
    return FoundPhrase{static_cast<std::size_t>(at - text), finder.found};
  });
}

PieceConversion convertUtf16Text(const Dictionary &dictionary, const char *text, std::size_t units,
                                 std::size_t decided, char *out, std::size_t room) noexcept {
  const char *const end = text + 2 * units;
  const char *const stop = text + 2 * decided;
  return withUtf16Dictionary(dictionary, [&](auto encodingTag, const auto &reader) {
    using Encoding = decltype(encodingTag);
    const Progress progress = convertUtf16With<Encoding>(text, end, stop, out, 2 * room, reader);
    return PieceConversion{static_cast<std::size_t>(progress.input - text) / 2, progress.length / 2,
                           progress.input < stop};
  });
}

std::size_t measureUtf16Text(const Dictionary &dictionary, const char *text, std::size_t units,
                             char *out, std::size_t room) noexcept {
  const char *const end = text + 2 * units;
  return withUtf16Dictionary(dictionary, [&](auto encodingTag, const auto &reader) {
    using Encoding = decltype(encodingTag);
    Measurer<kHasUtf8Keys<std::decay_t<decltype(reader)>>> measurer(out, 2 * room);
    walkLine<Encoding>(text, end, end, reader, measurer);
    return measurer.length() / 2;
  });
}

Utf16Phrase findPhraseUtf16(const Dictionary &dictionary, const char *text, std::size_t units,
                            std::size_t from) noexcept {
  const char *const end = text + 2 * units;
  return withUtf16Dictionary(dictionary, [&](auto encodingTag, const auto &reader) {
    using Encoding = decltype(encodingTag);
    const char *const start = text + 2 * from;
    if constexpr (kHasUtf8Keys<std::decay_t<decltype(reader)>>) {
      // The index's entries are in UTF-8: the phrase's units are counted, and the replacement is
      // the one made in UTF-16 for its entry.
      PhraseFinder finder;
      const char *const at = walkLine<Encoding>(start, end, end, reader, finder);
      const auto offset = static_cast<std::size_t>(at - text) / 2;
      if (finder.found == nullptr)
        return Utf16Phrase{offset, 0, {}, false};
      const auto position = static_cast<std::size_t>(finder.found - dictionary.index().entries);
      return Utf16Phrase{offset, utf16Size(finder.found->key) / 2,
                         dictionary.utf16Replacements().replacement(position), true};
    } else {
      Utf16PhraseFinder finder;
      const char *const at = walkLine<Encoding>(start, end, end, reader, finder);
      return Utf16Phrase{static_cast<std::size_t>(at - text) / 2, finder.entry.key.size() / 2,
                         finder.entry.replacement, finder.found};
    }
  });
}

} // namespace namari
