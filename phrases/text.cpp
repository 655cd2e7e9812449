#include "text.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace namari {
namespace {

/// The first LF in the \p size bytes at \p text, or null.
const char *findLineFeed(const char *text, std::size_t size) noexcept {
#if defined(__wasm__)
  // wasi-libc's memchr reads 4 bytes a step; the module's 64-bit words halve the steps through
  // long lines. A word holds an LF where some byte of word ^ 0x0A...0A is 0.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  for (; size >= 8; text += 8, size -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, 8);
    word ^= kOnes * '\n';
    if (((word - kOnes) & ~word & kOnes * 0x80) != 0)
      break;
  }
#endif
  return static_cast<const char *>(std::memchr(text, '\n', size));
}

/// Where the text of the line from \p line ends, whose LF is at \p lf: before a CR directly ahead
/// of the LF, which belongs to the line end. A CR before \p line is never looked at: a line is
/// converted from its start or from where an earlier call stopped, never from between CR and LF.
const char *textEndOf(const char *line, const char *lf) noexcept {
  return lf != line && lf[-1] == '\r' ? lf - 1 : lf;
}

} // namespace

TextConversion convertText(const Dictionary &dictionary, const char *text, std::size_t size,
                           bool textEnds, char *out, std::size_t room) noexcept {
  const char *line = text;
  const char *const end = text + size;
  std::size_t written = 0;
  const auto readUpTo = [text](const char *at) { return static_cast<std::size_t>(at - text); };
  if (dictionary.encoding() == TextEncoding::kUtf8) {
    // In UTF-8 a line end is a character that begins no key and stands in none, and no character
    // spans it, so the whole lines are converted in one piece, as they would be one by one.
    const char *whole = end;
    while (whole != text && whole[-1] != '\n')
      --whole;
    if (whole != text) {
      const PieceConversion piece =
          convertPiece(dictionary, text, readUpTo(whole), true, out, room);
      if (piece.full) {
        // Where the room ran out between a CR and its LF, the line end goes out whole later.
        const bool splitsLineEnd =
            piece.read > 0 && text[piece.read - 1] == '\r' && text[piece.read] == '\n';
        return {piece.read - (splitsLineEnd ? 1 : 0), piece.written - (splitsLineEnd ? 1 : 0),
                true};
      }
      written = piece.written;
      line = whole;
    }
  }
  while (const char *lf = findLineFeed(line, static_cast<std::size_t>(end - line))) {
    // A line is converted in one piece up to its line end, so a CR before the LF is never taken
    // for text, wherever an earlier call stopped.
    const char *const textEnd = textEndOf(line, lf);
    const PieceConversion piece =
        convertPiece(dictionary, line, static_cast<std::size_t>(textEnd - line), true,
                     out + written, room - written);
    written += piece.written;
    if (piece.full)
      return {readUpTo(line + piece.read), written, true};
    const auto lineEnd = static_cast<std::size_t>(lf + 1 - textEnd);
    if (lineEnd > room - written)
      return {readUpTo(textEnd), written, true};
    std::memcpy(out + written, textEnd, lineEnd);
    written += lineEnd;
    line = lf + 1;
  }
  const PieceConversion piece = convertPiece(dictionary, line, static_cast<std::size_t>(end - line),
                                             textEnds, out + written, room - written);
  return {readUpTo(line + piece.read), written + piece.written, piece.full};
}

TextConversion convertText(const Dictionary &dictionary, const Utf16Unit *text, std::size_t size,
                           bool textEnds, Utf16Unit *out, std::size_t room) noexcept {
  // UTF-16 text is walked in one piece, line ends and all: a line end stands in no key, so it stops
  // a phrase as the end of the line would. So everything up to the last line end is decided; after
  // it, what a lookup may read must be at hand.
  std::size_t decided = size;
  if (!textEnds) {
    // After the last line end among the units that may wait, or where they begin.
    const std::size_t waiting = std::min(size, lookahead(dictionary) - 1);
    const Utf16Unit *const lastLine =
        std::find(std::make_reverse_iterator(text + size),
                  std::make_reverse_iterator(text + size - waiting), Utf16Unit{'\n'})
            .base();
    decided = static_cast<std::size_t>(lastLine - text);
  }
  // No output is longer than memory: room past that is never used.
  room = std::min(room, std::numeric_limits<std::size_t>::max() / sizeof(Utf16Unit));
  const PieceConversion piece =
      convertUtf16Text(dictionary, reinterpret_cast<const char *>(text), size, decided,
                       reinterpret_cast<char *>(out), room);
  // Where the room ran out between a CR and its LF, the line end goes out whole later, as in
  // convertText's other encodings.
  const bool splitsLineEnd = piece.full && piece.read > 0 && piece.read < size &&
                             text[piece.read - 1] == '\r' && text[piece.read] == '\n';
  return {piece.read - (splitsLineEnd ? 1 : 0), piece.written - (splitsLineEnd ? 1 : 0),
          piece.full};
}

std::size_t convertWhole(const Dictionary &dictionary, const char *text, std::size_t size,
                         char *out, std::size_t capacity) noexcept {
  const TextConversion done = convertText(dictionary, text, size, true, out, capacity);
  std::size_t length = done.written;
  if (!done.full)
    return length;
  // The rest does not fit. It is measured line by line, and its first bytes fill what room is
  // left: a replacement is cut there as any other text would be.
  const auto fill = [&](const char *from, std::size_t count) {
    if (length < capacity)
      std::memcpy(out + length, from, std::min(count, capacity - length));
    length += count;
  };
  const char *line = text + done.read;
  const char *const end = text + size;
  for (;;) {
    const char *lf = findLineFeed(line, static_cast<std::size_t>(end - line));
    const char *const textEnd = lf == nullptr ? end : textEndOf(line, lf);
    const bool room = length < capacity;
    const std::size_t piece =
        measurePiece(dictionary, line, static_cast<std::size_t>(textEnd - line),
                     room ? out + length : nullptr, room ? capacity - length : 0);
    length += piece;
    if (lf == nullptr)
      return length;
    fill(textEnd, static_cast<std::size_t>(lf + 1 - textEnd));
    line = lf + 1;
  }
}

bool maxConvertedLength(std::size_t size, Growth by, std::size_t &length) noexcept {
  // size * numerator / denominator, rounded up, as phrase_entry.h's maxConvertedLength computes
  // it, each step checked against the largest size_t.
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  const std::size_t whole = size / by.denominator;
  const std::size_t rest = size % by.denominator;
  const std::size_t restPart = (rest * by.numerator + by.denominator - 1) / by.denominator;
  if (whole > (kLargest - restPart) / by.numerator)
    return false;
  length = whole * by.numerator + restPart;
  return true;
}

bool maxConvertedLength(const Dictionary &dictionary, std::size_t size,
                        std::size_t &length) noexcept {
  return maxConvertedLength(size, growth(dictionary), length);
}

FoundPhrase findNextPhrase(const Dictionary &dictionary, const char *text, std::size_t size,
                           std::size_t from) noexcept {
  const char *at = text + from;
  const char *const end = text + size;
  // The line end is looked for in a window that doubles each time it holds no phrase, so a call
  // costs the way to the next phrase, not the rest of a long line.
  std::size_t window = std::max<std::size_t>(256, 2 * lookahead(dictionary));
  while (at < end) {
    const std::size_t span = std::min(window, static_cast<std::size_t>(end - at));
    const char *lf = findLineFeed(at, span);
    const char *textEnd = lf == nullptr ? at + span : textEndOf(at, lf);
    const bool lineEnds = lf != nullptr || textEnd == end;
    const FoundPhrase found =
        findPhrase(dictionary, at, static_cast<std::size_t>(textEnd - at), lineEnds);
    if (found.entry != nullptr)
      return {static_cast<std::size_t>(at - text) + found.offset, found.entry};
    at = lf != nullptr ? lf + 1 : at + found.offset;
    if (lf == nullptr && lineEnds)
      break;
    if (window < std::size_t{1} << 20)
      window *= 2;
  }
  return {size, nullptr};
}

template <typename Unit>
bool BasicTextStream<Unit>::convert(const Unit *&in, std::size_t &inLeft, Unit *&out,
                                    std::size_t &outLeft) noexcept {
  if (held_ > 0) {
    // The held units and the start of the input, side by side: enough of the input that the
    // conversion can get past the held units, after which it goes on in the input itself.
    Unit *const staged = staged_;
    const std::size_t taken = std::min(inLeft, maxHeld_ + 2);
    std::copy_n(heldUnits_, held_, staged);
    if (taken > 0)
      std::copy_n(in, taken, staged + held_);
    const std::size_t size = held_ + taken;
    const TextConversion done = convertText(*dictionary_, staged, size, false, out, outLeft);
    out += done.written;
    outLeft -= done.written;
    if (done.read < held_) {
      // Still inside the held units: the room ran out, or the input was too short to decide more,
      // in which case all of it joins the held units.
      held_ -= done.read;
      std::copy_n(heldUnits_ + done.read, held_, heldUnits_);
      if (done.full)
        return false;
      std::copy_n(in, taken, heldUnits_ + held_);
      held_ += taken;
      in += taken;
      inLeft -= taken;
      return true;
    }
    const std::size_t used = done.read - held_;
    held_ = 0;
    in += used;
    inLeft -= used;
    if (done.full)
      return false;
    if (taken == used + inLeft) {
      // All of the input was staged: what was left of it waits.
      std::copy_n(in, inLeft, heldUnits_);
      held_ = inLeft;
      in += inLeft;
      inLeft = 0;
      return true;
    }
  }
  const TextConversion done = convertText(*dictionary_, in, inLeft, false, out, outLeft);
  in += done.read;
  inLeft -= done.read;
  out += done.written;
  outLeft -= done.written;
  if (done.full)
    return false;
  std::copy_n(in, inLeft, heldUnits_);
  held_ = inLeft;
  in += inLeft;
  inLeft = 0;
  return true;
}

template <typename Unit>
bool BasicTextStream<Unit>::finish(Unit *&out, std::size_t &outLeft) noexcept {
  const TextConversion done = convertText(*dictionary_, heldUnits_, held_, true, out, outLeft);
  out += done.written;
  outLeft -= done.written;
  held_ -= done.read;
  std::copy_n(heldUnits_ + done.read, held_, heldUnits_);
  return !done.full;
}

template class BasicTextStream<char>;
template class BasicTextStream<Utf16Unit>;

} // namespace namari
