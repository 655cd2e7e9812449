// The C interface driven as its callers drive it: a whole text into a buffer of a chosen capacity,
// a stream fed in pieces with room of chosen sizes, and the matches replaced in the text. Each
// driver checks the promises of namari.h on the way (nothing written past the room, counts and
// pointers advanced together, errno as documented) and says what broke; the tests and the fuzzer
// compare what comes out with namari_convert or the reference.
#ifndef NAMARI_TESTS_LIBRARY_DRIVERS_H
#define NAMARI_TESTS_LIBRARY_DRIVERS_H

#include "random_test_support.h"

#include <namari/namari.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {

/// What a driver got: the units written (bytes, or UTF-16 units for \p Char char16_t), the length
/// namari_convert returned, and what broke, empty when nothing did.
template <typename Char> struct BasicLibraryRun {
  std::basic_string<Char> output;
  std::size_t length = 0;
  std::string problem;
};
using LibraryRun = BasicLibraryRun<char>;

/// A heap copy of exactly \p text, so that a sanitizer sees any read past its end; null for an
/// empty text, which the interface allows.
template <typename Char> std::unique_ptr<Char[]> heapCopy(std::basic_string_view<Char> text) {
  if (text.empty())
    return nullptr;
  std::unique_ptr<Char[]> copy(new Char[text.size()]);
  std::copy(text.begin(), text.end(), copy.get());
  return copy;
}
inline std::unique_ptr<char[]> heapCopy(std::string_view text) { return heapCopy<char>(text); }

/// Whether the kCanarySize units from \p from still hold kCanary.
template <typename Char> bool canaryIntact(const Char *from) {
  return std::all_of(from, from + kCanarySize,
                     [](Char unit) { return unit == static_cast<Char>(kCanary); });
}

/// The stream functions of the C interface for text of \p Char: bytes, or UTF-16 units (char16_t,
/// passed as namari_utf16).
template <typename Char> struct StreamCalls;

template <> struct StreamCalls<char> {
  using Stream = namari_stream;
  using Unit = char;
  static constexpr auto make = namari_stream_new_with;
  static constexpr auto convert = namari_stream_convert;
  static constexpr auto free = namari_stream_free;
  static constexpr auto maxHeld = namari_stream_max_held_with;
  static constexpr auto maxConvertedSize = namari_max_converted_size_with;
};

template <> struct StreamCalls<char16_t> {
  using Stream = namari_stream_utf16;
  using Unit = namari_utf16;
  static constexpr auto make = namari_stream_new_utf16_with;
  static constexpr auto convert = namari_stream_convert_utf16;
  static constexpr auto free = namari_stream_free_utf16;
  static constexpr auto maxHeld = namari_stream_max_held_utf16_with;
  static constexpr auto maxConvertedSize = namari_max_converted_size_utf16_with;
};

// Each driver takes the dictionary to convert with, or an encoding for its built-in pairs, which
// goes through the functions of 1.1 that take one.

/// \p convert, namari_convert or namari_convert_with with its first argument bound, of \p text into
/// a buffer of \p capacity bytes followed by a canary; output holds what it wrote,
/// min(length, capacity) bytes.
template <typename Convert>
LibraryRun convertWithinBy(const Convert &convert, std::string_view text, std::size_t capacity) {
  const std::unique_ptr<char[]> input = heapCopy(text);
  std::vector<char> buffer(capacity + kCanarySize, kCanary);
  LibraryRun run;
  errno = 0;
  run.length = convert(input.get(), text.size(), buffer.data(), capacity);
  if (run.length == NAMARI_ERROR)
    run.problem = "namari_convert failed";
  else if (!canaryIntact(buffer.data() + capacity))
    run.problem = "namari_convert wrote past its capacity";
  else
    run.output.assign(buffer.data(), std::min(run.length, capacity));
  return run;
}

inline LibraryRun convertWithin(const namari_dictionary *dictionary, std::string_view text,
                                std::size_t capacity) {
  return convertWithinBy(
      [dictionary](const char *in, std::size_t size, char *out, std::size_t room) {
        return namari_convert_with(dictionary, in, size, out, room);
      },
      text, capacity);
}

inline LibraryRun convertWithin(namari_encoding encoding, std::string_view text,
                                std::size_t capacity) {
  return convertWithinBy(
      [encoding](const char *in, std::size_t size, char *out, std::size_t room) {
        return namari_convert(encoding, in, size, out, room);
      },
      text, capacity);
}

/// namari_convert_with of \p text into exactly the room it asks for.
template <typename Dictionary>
LibraryRun convertWhole(Dictionary dictionary, std::string_view text) {
  errno = 0;
  const std::size_t length = convertWithin(dictionary, text, 0).length;
  if (length == NAMARI_ERROR)
    return {{}, length, "namari_convert failed without room"};
  LibraryRun run = convertWithin(dictionary, text, length);
  if (run.problem.empty() && run.length != length)
    run.problem = "namari_convert gave two lengths for one text";
  return run;
}

/// \p text's units as the UTF-16 functions take them.
inline const namari_utf16 *unitsOf(std::u16string_view text) {
  return reinterpret_cast<const namari_utf16 *>(text.data());
}

/// namari_convert_utf16_with of \p text into exactly the room it asks for.
inline std::u16string convertWholeUtf16(const namari_dictionary *dictionary,
                                        std::u16string_view text) {
  const std::size_t length =
      namari_convert_utf16_with(dictionary, unitsOf(text), text.size(), nullptr, 0);
  std::u16string out(length == NAMARI_ERROR ? 0 : length, u'\0');
  namari_convert_utf16_with(dictionary, unitsOf(text), text.size(),
                            reinterpret_cast<namari_utf16 *>(out.data()), out.size());
  return out;
}

/// \p text fed to a new stream in pieces of nextPiece() units (the last one cut to what is left),
/// each call given nextRoom() units of room followed by a canary, and then ended. After a call that
/// made no progress the next one gets the room that namari.h promises will do, so a driver that
/// draws no room at all still finishes, and the promise is checked. Bytes through namari_stream, or
/// UTF-16 through namari_stream_utf16.
template <typename Char, typename PieceSize, typename RoomSize>
BasicLibraryRun<Char> convertInPieces(const namari_dictionary *dictionary,
                                      std::basic_string_view<Char> text, PieceSize nextPiece,
                                      RoomSize nextRoom) {
  using Calls = StreamCalls<Char>;
  using Unit = typename Calls::Unit;
  const std::unique_ptr<typename Calls::Stream, void (*)(typename Calls::Stream *)> stream(
      Calls::make(dictionary), Calls::free);
  const std::size_t maxHeld = Calls::maxHeld(dictionary);
  BasicLibraryRun<Char> run;
  if (!stream) {
    run.problem = "the stream could not be made";
    return run;
  }
  bool stuck = false;
  for (std::size_t at = 0;;) {
    const bool ending = at == text.size();
    const std::size_t size =
        ending ? 0 : std::min(static_cast<std::size_t>(nextPiece()), text.size() - at);
    const std::unique_ptr<Char[]> piece = heapCopy(text.substr(at, size));
    // An empty piece still points somewhere: a null *in would end the text.
    static constexpr Char kNone[1] = {};
    const auto *const start = reinterpret_cast<const Unit *>(size == 0 ? kNone : piece.get());
    const Unit *in = start;
    std::size_t inLeft = size;
    for (;;) {
      const std::size_t sufficient = Calls::maxConvertedSize(dictionary, inLeft + maxHeld);
      const std::size_t room = stuck ? sufficient : static_cast<std::size_t>(nextRoom());
      std::vector<Char> buffer(room + kCanarySize, static_cast<Char>(kCanary));
      Unit *out = reinterpret_cast<Unit *>(buffer.data());
      std::size_t outLeft = room;
      const std::size_t inLeftBefore = inLeft;
      errno = 0;
      const std::size_t result =
          ending ? Calls::convert(stream.get(), nullptr, nullptr, &out, &outLeft)
                 : Calls::convert(stream.get(), &in, &inLeft, &out, &outLeft);
      const auto written = static_cast<std::size_t>(out - reinterpret_cast<Unit *>(buffer.data()));
      if (written > room || outLeft != room - written || !canaryIntact(buffer.data() + room))
        run.problem = "the stream wrote other than it counted, or past its room";
      else if (inLeft > inLeftBefore || static_cast<std::size_t>(in - start) != size - inLeft)
        run.problem = "the stream moved the input other than it counted";
      else if (result != 0 && (result != NAMARI_ERROR || errno != E2BIG))
        run.problem = "the stream failed other than with E2BIG";
      else if (result != 0 && room >= sufficient)
        run.problem = "E2BIG although the room was what namari.h says always suffices";
      else if (result == 0 && inLeft != 0)
        run.problem = "the stream returned 0 without taking all of the input";
      if (!run.problem.empty())
        return run;
      run.output.append(buffer.data(), written);
      stuck = result != 0 && written == 0 && inLeft == inLeftBefore;
      if (result == 0)
        break;
    }
    if (ending)
      return run;
    at += size;
  }
}

template <typename PieceSize, typename RoomSize>
LibraryRun convertInPieces(const namari_dictionary *dictionary, std::string_view text,
                           PieceSize nextPiece, RoomSize nextRoom) {
  return convertInPieces<char>(dictionary, text, nextPiece, nextRoom);
}

template <typename PieceSize, typename RoomSize>
LibraryRun convertInPieces(namari_encoding encoding, std::string_view text, PieceSize nextPiece,
                           RoomSize nextRoom) {
  return convertInPieces<char>(namari_builtin(encoding), text, nextPiece, nextRoom);
}

/// Whether \p dictionary pairs \p from with \p to.
inline bool isPhrasePair(const namari_dictionary *dictionary, std::string_view from,
                         std::string_view to) {
  namari_phrase phrase{};
  for (std::size_t i = 0; namari_phrase_at_with(dictionary, i, &phrase) == 0; ++i)
    if (std::string_view(phrase.from, phrase.from_length) == from &&
        std::string_view(phrase.to, phrase.to_length) == to)
      return true;
  return false;
}

/// The matches of \p text, each found from the end of the one before, replaced in the text.
inline LibraryRun applyMatches(const namari_dictionary *dictionary, std::string_view text) {
  const std::unique_ptr<char[]> input = heapCopy(text);
  LibraryRun run;
  std::size_t from = 0;
  for (;;) {
    namari_match match{};
    errno = 0;
    const int found = namari_next_match_with(dictionary, input.get(), text.size(), from, &match);
    if (found == 0)
      break;
    if (found != 1) {
      run.problem = "namari_next_match failed";
      return run;
    }
    if (match.offset < from || match.length == 0 || match.length > text.size() - match.offset ||
        match.replacement == nullptr || match.replacement[match.replacement_length] != '\0') {
      run.problem = "namari_next_match gave a match outside the text, or an unterminated one";
      return run;
    }
    if (!isPhrasePair(dictionary, text.substr(match.offset, match.length),
                      {match.replacement, match.replacement_length})) {
      run.problem = "namari_next_match gave a match that is no pair of the dictionary";
      return run;
    }
    run.output.append(text.substr(from, match.offset - from));
    run.output.append(match.replacement, match.replacement_length);
    from = match.offset + match.length;
  }
  run.output.append(text.substr(from));
  return run;
}

inline LibraryRun applyMatches(namari_encoding encoding, std::string_view text) {
  return applyMatches(namari_builtin(encoding), text);
}

} // namespace namari

#endif // NAMARI_TESTS_LIBRARY_DRIVERS_H
