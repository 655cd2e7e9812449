// Dictionaries made at run time: the pairs a caller adds, on top of the built-in ones or not, and
// the index that the matcher reads them through.
//
// Pairs are kept as they are added. When the dictionary is first used after a change, they are
// sorted into key order, a later pair replacing an earlier one with the same phrase, and indexed by
// first character, so that n pairs cost O(n log n) once, not per pair or per conversion.
#ifndef NAMARI_PHRASES_DICTIONARY_H
#define NAMARI_PHRASES_DICTIONARY_H

#include "buffer.h"
#include "phrase_entry.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace namari {

/// The encodings of text that the library converts: UTF-8, and code page 932 with the lead-byte
/// rule of sjis.h, every byte counting as text, 0x00 included.
enum class TextEncoding { kUtf8, kCp932 };

/// The built-in pairs of \p encoding, in its key order, without the terminator entry.
std::span<const PhraseEntry> builtinPairs(TextEncoding encoding) noexcept;

/// The widest character of \p encoding, in bytes.
constexpr std::size_t maxCharWidth(TextEncoding encoding) noexcept {
  return encoding == TextEncoding::kUtf8 ? 4 : 2;
}

/// Why \p phrase cannot be a phrase of a dictionary in \p encoding (a short English text), or null
/// when it can: it must be one or more whole characters, without CR, LF or NUL.
const char *phraseError(TextEncoding encoding, std::string_view phrase) noexcept;

/// Why \p replacement cannot be a replacement, or null when it can: it must be whole characters,
/// and may be empty.
const char *replacementError(TextEncoding encoding, std::string_view replacement) noexcept;

/// A step of the index from a first character to the keys that go on with a given second one. The
/// steps of one first character stand together as a group, found through the rows:
///   the head       value: the number of second characters << 1, | 1 when the character alone is
///                  a key; start: the run of keys that begin with the character
///   one a second   value: the second character, ascending; start: the keys that go on with it
///   the end        value: kNoCharacter; start: the end of the run
/// so that the keys that go on with the second character of step i are [step i's start, step
/// i + 1's start).
struct KeyStep {
  std::uint32_t value;
  std::uint32_t start;
};

/// The group of a first character at or past U+10000, where the table of rows does not reach.
struct FarGroup {
  unsigned value;
  std::uint32_t placed; ///< as PairIndex::placed gives it
};

/// A dictionary as the matcher reads it.
struct PairIndex {
  /// Characters below this value find their group through the rows, in two reads.
  static constexpr unsigned kRowReach = 0x10000;
  static constexpr unsigned kRowWidth = 256;
  static constexpr std::uint32_t kNoCharacter = UINT32_MAX;

  const PhraseEntry *entries = nullptr; ///< in key order, no two keys equal; 0x00-terminated
  std::size_t count = 0;
  /// The length of each entry's key, or kLongKey for one of kLongKey bytes or more: read at
  /// every lookup, they are kept apart from the entries, where they would cost a cache line each.
  const std::uint8_t *keyLengths = nullptr;
  static constexpr std::uint8_t kLongKey = 255;
  const std::uint32_t *rowOf = nullptr; ///< kRowReach / kRowWidth rows; 0, a row without groups
  const std::uint32_t *rows = nullptr;  ///< kRowWidth groups a row, as placed() gives them, or 0
  const FarGroup *far = nullptr;        ///< by value
  std::size_t farCount = 0;
  const KeyStep *steps = nullptr;           ///< the groups; steps[0] belongs to none
  std::uint64_t asciiBeginsKey[2] = {0, 0}; ///< bit b: some key begins with the ASCII byte b
  /// A bit for each hash of the first two characters of every key of two or more: a clear bit
  /// says that no key begins with those two, so that a lookup stops after the first character
  /// without looking for the second in its group. The same bits hold a hash of the first three
  /// characters of every key of three or more (tripleBit), so that most lookups that find keys
  /// going on with the second character stop there without narrowing them by the third.
  /// pairBitsMask + 1 bits, a power of two.
  const std::uint64_t *pairBits = nullptr;
  std::uint32_t pairBitsMask = 0;
  std::size_t maxKeyLength = 0;
  Growth growth{1, 1};

  /// A group as the rows hold it: where it starts in steps, and of its head's value whether the
  /// character alone is a key and whether keys go on from it, so that a lookup that the pair bits
  /// end reads no step (most of them, in Chinese text with a large dictionary).
  static constexpr std::uint32_t placed(std::uint32_t group, std::uint32_t headValue) noexcept {
    return group << 2 | (headValue & 1u) << 1 | (headValue > 1 ? 1u : 0u);
  }
  [[nodiscard]] static constexpr std::uint32_t groupOf(std::uint32_t placed) noexcept {
    return placed >> 2;
  }
  [[nodiscard]] static constexpr bool isKeyAlone(std::uint32_t placed) noexcept {
    return (placed & 2u) != 0;
  }
  [[nodiscard]] static constexpr bool goesOn(std::uint32_t placed) noexcept {
    return (placed & 1u) != 0;
  }
  /// The most steps that placed() keeps.
  static constexpr std::size_t kMaxSteps = UINT32_MAX >> 2;

  /// The group of the first character \p value as placed() gives it, or 0 when no key begins
  /// with it. This and the pair bits are read at nearly every character of Chinese text: they are
  /// inlined by attribute, which a build for size would otherwise leave as calls (a sixth of the
  /// WebAssembly module's time with 53,000 pairs).
  [[nodiscard]] NAMARI_HOT std::uint32_t group(unsigned value) const noexcept {
    if (value < kRowReach)
      return rows[rowOf[value / kRowWidth] * kRowWidth + value % kRowWidth];
    return farGroup(value);
  }
  [[nodiscard]] std::uint32_t farGroup(unsigned value) const noexcept;
  [[nodiscard]] bool beginsKey(unsigned char ascii) const noexcept {
    return (asciiBeginsKey[ascii >> 6] >> (ascii & 63u) & 1u) != 0;
  }
  /// The bit of pairBits for a key that begins with the characters \p first and \p second.
  [[nodiscard]] NAMARI_HOT std::uint32_t pairBit(unsigned first, unsigned second) const noexcept {
    return bitOf((first * 0x9E3779B1u) ^ (second * 0x85EBCA77u));
  }
  /// False when no key begins with the characters \p first and \p second.
  [[nodiscard]] NAMARI_HOT bool mayBeginWith(unsigned first, unsigned second) const noexcept {
    return bitSet(pairBit(first, second));
  }
  /// The bit of pairBits for a key that begins with the characters \p first, \p second and
  /// \p third.
  [[nodiscard]] NAMARI_HOT std::uint32_t tripleBit(unsigned first, unsigned second,
                                                   unsigned third) const noexcept {
    return bitOf((first * 0x27D4EB2Fu) ^ (second * 0x165667B1u) ^ (third * 0xC2B2AE3Du));
  }
  /// False when no key begins with the characters \p first, \p second and \p third.
  [[nodiscard]] NAMARI_HOT bool mayBeginWith(unsigned first, unsigned second,
                                             unsigned third) const noexcept {
    return bitSet(tripleBit(first, second, third));
  }
  [[nodiscard]] NAMARI_HOT bool bitSet(std::uint32_t bit) const noexcept {
    return (pairBits[bit >> 6] >> (bit & 63u) & 1u) != 0;
  }
  /// The bit of pairBits for the product of characters \p mixed.
  [[nodiscard]] NAMARI_HOT std::uint32_t bitOf(std::uint32_t mixed) const noexcept {
    return (mixed ^ (mixed >> 15)) & pairBitsMask;
  }
};

/// A UTF-8 dictionary's replacements in UTF-16, for the phrases found in UTF-16 text, which point
/// into them (UTF-16 text converts with the index alone): the replacement of the index's entry i
/// at [starts[i], starts[i + 1]) of text, in bytes, two a unit. And the greatest factor by which a
/// conversion lengthens UTF-16 text, in units.
struct Utf16Replacements {
  const char *text = nullptr;
  const std::uint32_t *starts = nullptr;
  Growth growth{1, 1};

  [[nodiscard]] std::string_view replacement(std::size_t position) const noexcept {
    return {text + starts[position], starts[position + 1] - starts[position]};
  }
};

/// A dictionary: pairs added in order, the later of two with the same phrase winning, optionally
/// after the built-in pairs. Trivially destructible; release() frees what it holds.
class Dictionary {
public:
  constexpr Dictionary(TextEncoding encoding, bool builtin) noexcept
      : encoding_(encoding), builtin_(builtin) {}
  Dictionary(const Dictionary &) = delete;
  Dictionary &operator=(const Dictionary &) = delete;

  [[nodiscard]] TextEncoding encoding() const noexcept { return encoding_; }

  /// True while it holds the built-in pairs and nothing else: conversions then read the built-in
  /// tables made at compile time.
  [[nodiscard]] bool isBuiltin() const noexcept { return builtin_ && pairs_.empty(); }

  /// Adds a pair that phraseError and replacementError accept. False when memory ran out; the
  /// dictionary is then unchanged.
  bool add(std::string_view phrase, std::string_view replacement) noexcept;

  /// Room for \p pairs more pairs whose phrases and replacements take \p bytes in all, so that
  /// adding a dictionary's lines touches no more memory than they take. A hint: add() grows the
  /// room as it needs all the same.
  void reserve(std::size_t pairs, std::size_t bytes) noexcept;

  /// How many pairs were added; rollback() to it takes back every pair added since.
  [[nodiscard]] std::size_t added() const noexcept { return pairs_.size(); }
  void rollback(std::size_t added) noexcept;

  /// Makes the index after a change. Any number of threads may call it at once; one makes the
  /// index, the others wait for it. False when memory ran out.
  [[nodiscard]] bool prepare() const noexcept;

  /// The index, once prepare() has succeeded and until the next change. Not for isBuiltin().
  [[nodiscard]] const PairIndex &index() const noexcept { return index_; }

  /// Makes the index and the replacements in UTF-16 of a UTF-8 dictionary, as prepare() does the
  /// index, the first time a phrase of UTF-16 text is looked for with it after a change, or its
  /// growth asked. False when memory ran out.
  [[nodiscard]] bool prepareUtf16() const noexcept;
  /// The replacements in UTF-16, once prepareUtf16() has succeeded and until the next change.
  [[nodiscard]] const Utf16Replacements &utf16Replacements() const noexcept { return utf16_; }

  /// The number of bytes from where a lookup starts that its outcome may depend on: the longest
  /// key, and the widest character after it. Once prepared.
  [[nodiscard]] std::size_t lookahead() const noexcept;

  /// The greatest factor by which a conversion can lengthen text. Once prepared.
  [[nodiscard]] Growth growth() const noexcept;

  /// The pairs in key order. Once prepared.
  [[nodiscard]] std::span<const PhraseEntry> pairs() const noexcept;

  void release() noexcept;

private:
  // Offsets into text_, which is kept below 4 GiB, so that large dictionaries stay small. The
  // replacement follows its phrase and the phrase's 0x00 byte.
  struct Pair {
    std::uint32_t phrase;
    std::uint32_t phraseLength;
    std::uint32_t replacementLength;

    [[nodiscard]] std::uint32_t replacement() const noexcept { return phrase + phraseLength + 1; }
  };

  /// Makes what \p state guards with \p make, once: the first caller to find it stale makes it, and
  /// the others wait for it.
  template <typename Make> static bool prepareOnce(std::atomic<int> &state, Make &&make) noexcept;
  bool build() const noexcept;
  bool buildGroups() const noexcept;
  /// Walks the groups of the entries, making the steps, the rows and the pair bits when \p make,
  /// and returns the number of steps; 0 when memory ran out.
  std::size_t walkGroups(bool make) const noexcept;
  bool placeGroup(unsigned first, std::uint32_t placed) const noexcept;
  bool buildUtf16() const noexcept;
  void releaseIndex() const noexcept;
  void releaseUtf16() const noexcept;
  void changed() noexcept { state_.store(kStale, std::memory_order_relaxed); }

  static constexpr int kStale = 0;
  static constexpr int kPreparing = 1;
  static constexpr int kReady = 2;

  TextEncoding encoding_;
  bool builtin_;
  Buffer<Pair> pairs_;
  Buffer<char> text_; // each string followed by a 0x00

  // The index, made by prepare() from the pairs: mutable, since a const dictionary prepares it.
  mutable std::atomic<int> state_{kStale};
  mutable PairIndex index_;
  mutable Buffer<PhraseEntry> entries_;
  mutable Buffer<std::uint8_t> keyLengths_;
  mutable Buffer<std::uint32_t> rowOf_;
  mutable Buffer<std::uint32_t> rows_;
  mutable Buffer<FarGroup> far_;
  mutable Buffer<KeyStep> steps_;
  mutable Buffer<std::uint64_t> pairBits_;

  // The replacements in UTF-16, made by prepareUtf16() once the index is ready.
  mutable std::atomic<int> utf16State_{kStale};
  mutable Utf16Replacements utf16_;
  mutable Buffer<std::uint32_t> utf16Starts_;
  mutable Buffer<char> utf16Text_;
};

static_assert(std::is_trivially_destructible_v<Dictionary>);

} // namespace namari

#endif // NAMARI_PHRASES_DICTIONARY_H
