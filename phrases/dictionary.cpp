#include "dictionary.h"

#include "phrase_table.h"
#include "sjis.h"
#include "utf16.h"
#include "utf8.h"
#include "utf8_phrase_table.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

namespace namari {

std::span<const PhraseEntry> builtinPairs(TextEncoding encoding) noexcept {
  if (encoding == TextEncoding::kUtf8)
    return std::span(kUtf8PhraseTable).first(std::size(kUtf8PhraseTable) - 1);
  return std::span(kPhraseTable).first(kPhraseCount);
}

namespace {

/// Whether \p text is whole characters of \p encoding, where a 0x00 byte counts as a character.
bool isWhole(TextEncoding encoding, std::string_view text) noexcept {
  const char *at = text.data();
  const char *const end = at + text.size();
  if (encoding == TextEncoding::kUtf8) {
    while (at < end) {
      if (*at == '\0') {
        ++at;
        continue;
      }
      const Character character = Utf8::charAt(at, end);
      if (character.value >= kPastUnicode)
        return false;
      at += character.width;
    }
    return true;
  }
  // Code page 932: a lead byte takes the byte after it, whatever it is; only one at the very end
  // lacks it.
  while (at < end)
    at += isLeadByte(static_cast<unsigned char>(*at)) ? 2 : 1;
  return at == end;
}

/// The character of \p key, a well-formed key in \p encoding followed by a 0x00, at byte offset
/// \p offset, which is at most its length; value 0 at its end.
NAMARI_HOT Character keyCharacter(TextEncoding encoding, std::string_view key,
                                  std::size_t offset) noexcept {
  if (encoding != TextEncoding::kUtf8)
    return ShiftJis::keyCharAt(key, offset);
  const auto lead = static_cast<unsigned char>(key.data()[offset]);
  const unsigned width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return {Utf8::keyChar(key.data() + offset), width};
}

/// A row of groups where no key begins.
constexpr std::uint32_t kEmptyRow[PairIndex::kRowWidth] = {};

} // namespace

const char *phraseError(TextEncoding encoding, std::string_view phrase) noexcept {
  if (phrase.empty())
    return "the phrase is empty";
  if (phrase.find('\r') != std::string_view::npos)
    return "the phrase holds a CR";
  if (phrase.find('\n') != std::string_view::npos)
    return "the phrase holds an LF";
  if (phrase.find('\0') != std::string_view::npos)
    return "the phrase holds a NUL byte";
  if (!isWhole(encoding, phrase))
    return encoding == TextEncoding::kUtf8
               ? "the phrase is not well-formed UTF-8"
               : "the phrase ends with a lead byte that has no second byte";
  return nullptr;
}

const char *replacementError(TextEncoding encoding, std::string_view replacement) noexcept {
  if (!isWhole(encoding, replacement))
    return encoding == TextEncoding::kUtf8
               ? "the replacement is not well-formed UTF-8"
               : "the replacement ends with a lead byte that has no second byte";
  return nullptr;
}

std::uint32_t PairIndex::farGroup(unsigned value) const noexcept {
  const FarGroup *const found =
      std::lower_bound(far, far + farCount, value,
                       [](const FarGroup &group, unsigned wanted) { return group.value < wanted; });
  if (found == far + farCount || found->value != value)
    return 0;
  return found->placed;
}

bool Dictionary::add(std::string_view phrase, std::string_view replacement) noexcept {
  const std::size_t textSize = text_.size();
  if (phrase.size() + replacement.size() + 2 > UINT32_MAX - textSize)
    return false;
  const auto offset = static_cast<std::uint32_t>(textSize);
  const auto phraseLength = static_cast<std::uint32_t>(phrase.size());
  const Pair pair{offset, phraseLength, static_cast<std::uint32_t>(replacement.size())};
  const char nul = '\0';
  if (!pairs_.push(pair))
    return false;
  if (!text_.append(phrase.data(), phrase.size()) || !text_.push(nul) ||
      !text_.append(replacement.data(), replacement.size()) || !text_.push(nul)) {
    pairs_.resize(pairs_.size() - 1);
    text_.resize(textSize);
    return false;
  }
  changed();
  return true;
}

void Dictionary::reserve(std::size_t pairs, std::size_t bytes) noexcept {
  if (pairs <= SIZE_MAX - pairs_.size() && bytes <= SIZE_MAX - text_.size()) {
    pairs_.reserve(pairs_.size() + pairs);
    text_.reserve(text_.size() + bytes);
  }
}

void Dictionary::rollback(std::size_t added) noexcept {
  if (added >= pairs_.size())
    return;
  text_.resize(pairs_[added].phrase);
  pairs_.resize(added);
  changed();
}

template <typename Make>
bool Dictionary::prepareOnce(std::atomic<int> &state, Make &&make) noexcept {
  for (;;) {
    int now = state.load(std::memory_order_acquire);
    if (now == kReady)
      return true;
    if (now == kStale &&
        state.compare_exchange_strong(now, kPreparing, std::memory_order_acquire)) {
      const bool made = make();
      state.store(made ? kReady : kStale, std::memory_order_release);
      return made;
    }
    // Another thread is making it; that takes a few milliseconds at most.
    while (state.load(std::memory_order_acquire) == kPreparing) {
    }
  }
}

bool Dictionary::prepare() const noexcept {
  return prepareOnce(state_, [this] { return build(); });
}

bool Dictionary::prepareUtf16() const noexcept {
  if (encoding_ != TextEncoding::kUtf8 || !prepare())
    return false;
  return prepareOnce(utf16State_, [this] { return buildUtf16(); });
}

bool Dictionary::buildUtf16() const noexcept {
  releaseUtf16();
  const std::size_t count = index_.count;
  // No more units than bytes, two bytes a unit. The starts are kept in 32 bits, which also keeps
  // the sum from overflowing where sizes have 32.
  std::size_t bytes = 0;
  bool fits = true;
  for (std::size_t i = 0; i < count && fits; ++i) {
    const std::size_t replacement = entries_[i].replacement.size();
    fits = replacement <= (UINT32_MAX - bytes) / 2;
    bytes += fits ? 2 * replacement : 0;
  }
  if (!fits || !utf16Text_.reserve(bytes) || !utf16Starts_.reserve(count + 1)) {
    releaseUtf16();
    return false;
  }
  // Written in place: the room is there for all of them.
  utf16Starts_.resize(count + 1);
  char *const text = utf16Text_.data();
  char *at = text;
  Growth most{1, 1};
  for (std::size_t i = 0; i < count; ++i) {
    utf16Starts_[i] = static_cast<std::uint32_t>(at - text);
    const std::size_t replacement = writeUtf16(entries_[i].replacement, at);
    at += replacement;
    most = greaterGrowth(most, replacement, utf16Size(entries_[i].key));
  }
  utf16Starts_[count] = static_cast<std::uint32_t>(at - text);
  utf16Text_.resize(static_cast<std::size_t>(at - text));
  utf16_.text = text;
  utf16_.starts = utf16Starts_.data();
  utf16_.growth = most;
  return true;
}

void Dictionary::releaseUtf16() const noexcept {
  utf16Starts_.release();
  utf16Text_.release();
  utf16_ = Utf16Replacements{};
}

namespace {

// A pair on its way into the index: the key's first 8 bytes as a number, so that most comparisons
// of UTF-8 keys are one comparison, and the order the pair came in, which also finds it. Kept
// small: a large dictionary has tens of thousands of them at once.
struct Incoming {
  std::uint64_t head;
  std::uint32_t order;
};

// The first 8 bytes of \p key, big-endian, 0 past its end. Keys hold no 0x00, so byte order on
// the heads agrees with byte order on the keys, a key that ends first coming first.
std::uint64_t headOf(std::string_view key) noexcept {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

// Key order, then the order the pairs came in. \p keyOf gives the key of a pair by its order. In
// UTF-8 only pairs whose heads agree come here: the sort tells the others apart by their heads.
template <typename Encoding, typename KeyOf>
bool keyBefore(const Incoming &a, const Incoming &b, const KeyOf &keyOf) noexcept {
  int order = 0;
  if constexpr (std::is_same_v<Encoding, Utf8>) {
    // UTF-8 key order is byte order: where the heads agree, the rest of the bytes decide.
    const std::string_view keyA = keyOf(a.order);
    const std::string_view keyB = keyOf(b.order);
    order = keyA.size() > 8 || keyB.size() > 8 ? keyA.compare(keyB) : 0;
  } else {
    order = compareKeys<Encoding>(keyOf(a.order), keyOf(b.order));
  }
  return order != 0 ? order < 0 : a.order < b.order;
}

// One sort serves both encodings, which the comparison tells apart: a sort made for each would
// double the largest code in the library (it counts in the WebAssembly module's size), and the
// branch costs nothing next to a comparison of keys.
template <typename KeyOf>
NAMARI_COLD bool keyBeforeOutOfLine(bool utf8, const Incoming &a, const Incoming &b,
                                    const KeyOf &keyOf) noexcept {
  return utf8 ? keyBefore<Utf8>(a, b, keyOf) : keyBefore<ShiftJis>(a, b, keyOf);
}

// Sorts the \p count pairs at \p items by \p before, merging runs back and forth between them
// and \p spare, room for as many: n log n comparisons whatever the order, in less code than an
// introsort's, which called \p before out of line at every step.
template <typename Before>
void mergeSort(Incoming *items, Incoming *spare, std::size_t count, const Before &before) noexcept {
  // Runs of kRun, sorted by insertion first.
  constexpr std::size_t kRun = 16;
  for (std::size_t low = 0; low < count; low += kRun) {
    const std::size_t high = std::min(low + kRun, count);
    for (std::size_t i = low + 1; i < high; ++i) {
      const Incoming item = items[i];
      std::size_t at = i;
      for (; at > low && before(item, items[at - 1]); --at)
        items[at] = items[at - 1];
      items[at] = item;
    }
  }
  Incoming *from = items;
  Incoming *to = spare;
  for (std::size_t width = kRun; width < count; width *= 2) {
    for (std::size_t low = 0; low < count; low += 2 * width) {
      const std::size_t middle = std::min(low + width, count);
      const std::size_t high = std::min(middle + width, count);
      std::size_t a = low;
      std::size_t b = middle;
      for (std::size_t out = low; out < high; ++out)
        to[out] = b == high || (a < middle && !before(from[b], from[a])) ? from[a++] : from[b++];
    }
    std::swap(from, to);
  }
  if (from != items)
    std::copy_n(from, count, items);
}

// Sorts the \p count pairs at \p items by their heads, keeping the order of pairs whose heads are
// equal, with \p spare, room for as many: a digit of 8 bits at a time from the lowest, each pass
// a stable scatter, and none for a digit that all heads share. Linear in the pairs, where
// comparisons of keys cost n log n (with OpenCC's 53,031 pairs, a fifth of the instructions).
void radixSort(Incoming *items, Incoming *spare, std::size_t count) noexcept {
  constexpr unsigned kDigits = sizeof(std::uint64_t);
  std::uint32_t counts[kDigits][256] = {};
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t head = items[i].head;
    [&]<unsigned... Digit>(std::integer_sequence<unsigned, Digit...>) {
      (++counts[Digit][head >> (8 * Digit) & 0xFFu], ...);
    }
    (std::make_integer_sequence<unsigned, kDigits>{});
  }
  Incoming *from = items;
  Incoming *to = spare;
  for (unsigned digit = 0; digit < kDigits; ++digit) {
    std::uint32_t(&at)[256] = counts[digit];
    if (at[from[0].head >> (8 * digit) & 0xFFu] == count)
      continue;
    std::uint32_t next = 0;
    for (std::uint32_t &bucket : at)
      next += std::exchange(bucket, next);
    for (std::size_t i = 0; i < count; ++i)
      to[at[from[i].head >> (8 * digit) & 0xFFu]++] = from[i];
    std::swap(from, to);
  }
  if (from != items)
    std::copy_n(from, count, items);
}

// Sorts the pairs from \p begin to \p end into key order, then the order they came in, with
// \p spare, room for as many, to merge into.
template <typename KeyOf>
void sortIncoming(TextEncoding encoding, Incoming *begin, Incoming *end, Incoming *spare,
                  const KeyOf &keyOf) noexcept {
  const bool utf8 = encoding == TextEncoding::kUtf8;
  // Most comparisons of UTF-8 keys are told by the heads alone.
  const auto before = [utf8, &keyOf](const Incoming &a, const Incoming &b) {
    if (utf8 && a.head != b.head)
      return a.head < b.head;
    return keyBeforeOutOfLine(utf8, a, b, keyOf);
  };
  // Dictionaries are often written in order already, as a listing gives them: then no sort.
  if (std::is_sorted(begin, end, before))
    return;
  const auto count = static_cast<std::size_t>(end - begin);
  if (!utf8) {
    mergeSort(begin, spare, count, before);
    return;
  }
  // UTF-8 key order is byte order, which the heads keep as far as they go: sorted by them, in the
  // order the pairs came in where they are equal, only the keys whose first 8 bytes agree are
  // left to sort by the rest of their bytes.
  radixSort(begin, spare, count);
  for (Incoming *run = begin; run != end;) {
    Incoming *const runEnd =
        std::find_if(run + 1, end, [run](const Incoming &item) { return item.head != run->head; });
    if (runEnd - run > 1)
      mergeSort(run, spare, static_cast<std::size_t>(runEnd - run), before);
    run = runEnd;
  }
}

} // namespace

bool Dictionary::build() const noexcept {
  releaseIndex();
  // The replacements in UTF-16 are made from the index, and anew after it.
  releaseUtf16();
  utf16State_.store(kStale, std::memory_order_relaxed);
  const std::span<const PhraseEntry> builtin =
      builtin_ ? builtinPairs(encoding_) : std::span<const PhraseEntry>{};
  const std::size_t total = builtin.size() + pairs_.size();
  Buffer<Incoming> incoming;
  // Positions are kept in 32 bits.
  if (total >= UINT32_MAX || !incoming.reserve(total))
    return false;
  // The pairs by the order they came in: the built-in ones first.
  const auto pairOf = [&](std::uint32_t order) -> PhraseEntry {
    if (order < builtin.size())
      return builtin[order];
    const Pair &pair = pairs_[order - builtin.size()];
    return {{text_.data() + pair.phrase, pair.phraseLength},
            {text_.data() + pair.replacement(), pair.replacementLength}};
  };
  const auto keyOf = [&](std::uint32_t order) { return pairOf(order).key; };
  // Here and below, written in place where the room is made.
  incoming.resize(total);
  for (std::size_t order = 0; order < total; ++order)
    incoming[order] = {headOf(keyOf(static_cast<std::uint32_t>(order))),
                       static_cast<std::uint32_t>(order)};
  // The sorted pairs' room serves the sort first, as room to merge into: it takes as much as
  // the pairs on their way in, or more, and comes from realloc, aligned for either. The sorted
  // pairs are then made anew in it, in place of what the sort left there.
  static_assert(sizeof(PhraseEntry) >= sizeof(Incoming));
  if (!entries_.reserve(total + 1)) {
    incoming.release();
    return false;
  }
  sortIncoming(encoding_, incoming.begin(), incoming.end(),
               reinterpret_cast<Incoming *>(entries_.data()), keyOf);

  // Of the pairs with one phrase, now side by side in the order they came, the last one stays.
  std::size_t count = 0;
  for (std::size_t i = 0; i < total; ++i)
    if (i + 1 == total || keyOf(incoming[i].order) != keyOf(incoming[i + 1].order))
      new (entries_.data() + count++) PhraseEntry(pairOf(incoming[i].order));
  incoming.release();
  new (entries_.data() + count) PhraseEntry{"", ""}; // the terminator entry
  entries_.resize(count + 1);
  if (!keyLengths_.reserve(count)) {
    releaseIndex();
    return false;
  }
  keyLengths_.resize(count);
  for (std::size_t i = 0; i < count; ++i)
    keyLengths_[i] = static_cast<std::uint8_t>(
        std::min<std::size_t>(entries_[i].key.size(), PairIndex::kLongKey));

  // The first two characters of every key of two or more, hashed into about 16 bits a key: a
  // lookup for a pair that no key begins with, the common case in a text whose every character
  // begins some key, then ends after one bit read. buildGroups sets them.
  std::size_t bits = 64;
  while (bits < 16 * count && bits < (std::size_t{1} << 24))
    bits *= 2;
  if (!pairBits_.reserve(bits / 64)) {
    releaseIndex();
    return false;
  }
  pairBits_.resize(bits / 64);
  std::fill(pairBits_.begin(), pairBits_.end(), std::uint64_t{0});
  index_.pairBitsMask = static_cast<std::uint32_t>(bits - 1);
  if (!buildGroups()) {
    releaseIndex();
    return false;
  }

  index_.entries = entries_.data();
  index_.pairBits = pairBits_.data();
  index_.count = count;
  index_.steps = steps_.data();
  index_.keyLengths = keyLengths_.data();
  index_.rowOf = rowOf_.data();
  index_.rows = rows_.data();
  index_.far = far_.data();
  index_.farCount = far_.size();
  const std::span<const PhraseEntry> sorted(entries_.data(), entries_.size());
  index_.maxKeyLength = maxKeyLength(sorted);
  index_.growth = maxGrowth(sorted);
  return true;
}

std::size_t Dictionary::walkGroups(bool make) const noexcept {
  const std::size_t count = entries_.size() - 1;
  std::size_t steps = 0;
  // Counts a step, and writes it when making them, into steps_ sized for all of them.
  const auto put = [&](KeyStep step) {
    if (make)
      steps_[steps] = step;
    ++steps;
  };
  put({0, 0}); // steps[0], which belongs to no group
  std::uint32_t group = 0;
  Character first{0, 0};
  unsigned second = 0;
  std::uint32_t seconds = 0;
  const auto setBit = [this](std::uint32_t bit) {
    pairBits_[bit >> 6] |= std::uint64_t{1} << (bit & 63u);
  };
  for (std::size_t i = 0; i <= count; ++i) {
    Character next{PairIndex::kNoCharacter, 0};
    Character secondCharacter{0, 0};
    unsigned nextSecond = 0;
    if (i < count) {
      next = keyCharacter(encoding_, entries_[i].key, 0);
      secondCharacter = keyCharacter(encoding_, entries_[i].key, next.width);
      nextSecond = secondCharacter.value;
    }
    if (i == 0 || next.value != first.value) {
      if (i > 0) {
        // The end of the group of first, and the group in the rows.
        put({PairIndex::kNoCharacter, static_cast<std::uint32_t>(i)});
        if (make) {
          steps_[group].value |= seconds << 1;
          if (!placeGroup(first.value, PairIndex::placed(group, steps_[group].value)))
            return 0;
        }
      }
      if (i == count)
        break;
      first = next;
      group = static_cast<std::uint32_t>(steps);
      second = 0;
      seconds = 0;
      // Its head: a key of the first character alone comes first, the one whose second is 0.
      put({nextSecond == 0 ? 1u : 0u, static_cast<std::uint32_t>(i)});
    }
    if (nextSecond != 0 && nextSecond != second) {
      second = nextSecond;
      ++seconds;
      put({second, static_cast<std::uint32_t>(i)});
      if (make)
        setBit(index_.pairBit(first.value, second));
    }
    if (make && nextSecond != 0) {
      const unsigned third =
          keyCharacter(encoding_, entries_[i].key, next.width + secondCharacter.width).value;
      if (third != 0)
        setBit(index_.tripleBit(first.value, second, third));
    }
  }
  return steps;
}

bool Dictionary::placeGroup(unsigned first, std::uint32_t placed) const noexcept {
  if (first >= PairIndex::kRowReach)
    return far_.push({first, placed});
  std::uint32_t &row = rowOf_[first / PairIndex::kRowWidth];
  if (row == 0) {
    row = static_cast<std::uint32_t>(rows_.size() / PairIndex::kRowWidth);
    // Appended, so that the rows grow by doubling, not a row at a time.
    if (!rows_.append(kEmptyRow, PairIndex::kRowWidth))
      return false;
  }
  rows_[row * PairIndex::kRowWidth + first % PairIndex::kRowWidth] = placed;
  if (first < 0x80)
    index_.asciiBeginsKey[first >> 6] |= std::uint64_t{1} << (first & 63u);
  return true;
}

bool Dictionary::buildGroups() const noexcept {
  // The steps, counted first so that they take no more room than they need.
  const std::size_t stepCount = walkGroups(false);
  if (stepCount > PairIndex::kMaxSteps || !steps_.reserve(stepCount))
    return false;
  steps_.resize(stepCount);
  // Rows of PairIndex::kRowWidth characters; each row that some key begins in has its own, and all
  // others share row 0, which holds no group.
  constexpr std::size_t kRowCount = PairIndex::kRowReach / PairIndex::kRowWidth;
  if (!rowOf_.reserve(kRowCount) || !rows_.append(kEmptyRow, PairIndex::kRowWidth))
    return false;
  rowOf_.resize(kRowCount);
  std::fill(rowOf_.begin(), rowOf_.end(), 0u);
  return walkGroups(true) == stepCount;
}

std::size_t Dictionary::lookahead() const noexcept {
  return index_.maxKeyLength + maxCharWidth(encoding_);
}

Growth Dictionary::growth() const noexcept { return index_.growth; }

std::span<const PhraseEntry> Dictionary::pairs() const noexcept {
  return {index_.entries, index_.count};
}

void Dictionary::releaseIndex() const noexcept {
  entries_.release();
  keyLengths_.release();
  rowOf_.release();
  rows_.release();
  far_.release();
  steps_.release();
  pairBits_.release();
  index_ = PairIndex{};
}

void Dictionary::release() noexcept {
  releaseIndex();
  releaseUtf16();
  utf16State_.store(kStale, std::memory_order_relaxed);
  pairs_.release();
  text_.release();
  state_.store(kStale, std::memory_order_relaxed);
}

} // namespace namari
