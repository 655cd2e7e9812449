// libnamari for C++: the C interface of <namari/namari.h> in standard types, header-only.
//
//   std::string dialect = namari::convert("わたしは、それでいいです。");  //
//   "うちは、ほいてええちや。"
//
// The rules are the C interface's: line ends kept, phrases never across lines, every byte that is
// not part of a replaced phrase passed through as it is. Memory failures throw std::bad_alloc.
#ifndef NAMARI_NAMARI_HPP
#define NAMARI_NAMARI_HPP

#include "namari.h"

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace namari {

/// The encodings of text.
enum class Encoding { utf8 = NAMARI_UTF8, cp932 = NAMARI_CP932 };

namespace detail {

inline namari_encoding toC(Encoding encoding) noexcept {
  return static_cast<namari_encoding>(encoding);
}

/// namari_max_converted_size, or std::length_error where the figure does not fit.
inline std::size_t maxConvertedSize(Encoding encoding, std::size_t size) {
  const std::size_t bound = namari_max_converted_size(toC(encoding), size);
  if (bound == NAMARI_ERROR)
    throw std::length_error("namari: text too long to convert at once");
  return bound;
}

} // namespace detail

/// The library's version at run time, e.g. "1.1.0".
inline std::string_view version() noexcept { return namari_version(); }

/// The conversion of the whole \p text.
inline std::string convert(std::string_view text, Encoding encoding = Encoding::utf8) {
  // Most text grows little: a first guess is usually right, and a second call with the exact
  // length settles the rest.
  std::string out(text.size() + text.size() / 4 + 16, '\0');
  std::size_t length =
      namari_convert(detail::toC(encoding), text.data(), text.size(), out.data(), out.size());
  if (length == NAMARI_ERROR)
    throw std::invalid_argument("namari: unknown encoding");
  if (length > out.size()) {
    out.resize(length);
    length =
        namari_convert(detail::toC(encoding), text.data(), text.size(), out.data(), out.size());
  }
  out.resize(length);
  return out;
}

/// A conversion fed in pieces: the output of all pieces and of finish() together is convert() of
/// the whole text. Only the few bytes whose conversion depends on what follows wait inside.
class Stream {
public:
  explicit Stream(Encoding encoding = Encoding::utf8)
      : encoding_(encoding), stream_(namari_stream_new(detail::toC(encoding))) {
    if (stream_ == nullptr)
      throw std::bad_alloc();
  }
  Stream(Stream &&other) noexcept
      : encoding_(other.encoding_), stream_(std::exchange(other.stream_, nullptr)) {}
  Stream &operator=(Stream &&other) noexcept {
    if (this != &other) {
      namari_stream_free(stream_);
      encoding_ = other.encoding_;
      stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
  }
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  ~Stream() { namari_stream_free(stream_); }

  /// Converts \p piece, the next piece of the text, and appends what is decided to \p out.
  void convert(std::string_view piece, std::string &out) {
    // A null *in would end the text; an empty piece, as a default string_view is, must not.
    const char *in = piece.empty() ? "" : piece.data();
    std::size_t inLeft = piece.size();
    run(&in, &inLeft, piece.size(), out);
  }
  /// The same, returning what is decided.
  std::string convert(std::string_view piece) {
    std::string out;
    convert(piece, out);
    return out;
  }

  /// Ends the text: appends the conversion of what waits to \p out. The stream is then ready for a
  /// new text.
  void finish(std::string &out) { run(nullptr, nullptr, 0, out); }
  /// The same, returning it.
  std::string finish() {
    std::string out;
    finish(out);
    return out;
  }

  /// Drops what waits and starts a new text.
  void reset() noexcept { namari_stream_reset(stream_); }

  /// The C stream, for calls this class does not wrap; it stays owned by this object.
  [[nodiscard]] namari_stream *get() const noexcept { return stream_; }

private:
  void run(const char **in, std::size_t *inLeft, std::size_t size, std::string &out) {
    if (stream_ == nullptr)
      throw std::logic_error("namari: use of a moved-from stream");
    const std::size_t start = out.size();
    // Room for the piece and what waited before it: the stream takes it all in one call.
    out.resize(start + detail::maxConvertedSize(encoding_, size + NAMARI_STREAM_MAX_HELD));
    char *room = out.data() + start;
    std::size_t roomLeft = out.size() - start;
    namari_stream_convert(stream_, in, inLeft, &room, &roomLeft);
    out.resize(out.size() - roomLeft);
  }

  Encoding encoding_;
  namari_stream *stream_;
};

/// A phrase that the conversion replaces: its place in the text, and what it becomes.
struct Match {
  std::size_t offset;           ///< in bytes from the start of the text
  std::size_t length;           ///< in bytes
  std::string_view replacement; ///< static storage
};

/// The phrases that the conversion of \p text replaces, in order.
inline std::vector<Match> matches(std::string_view text, Encoding encoding = Encoding::utf8) {
  std::vector<Match> found;
  namari_match match{};
  std::size_t from = 0;
  while (namari_next_match(detail::toC(encoding), text.data(), text.size(), from, &match) == 1) {
    found.push_back({match.offset, match.length, {match.replacement, match.replacement_length}});
    from = match.offset + match.length;
  }
  return found;
}

/// A pair of the dictionary; both strings are static storage.
struct Phrase {
  std::string_view from;
  std::string_view to;
};

/// The dictionary, in its order for \p encoding.
inline std::vector<Phrase> phrases(Encoding encoding = Encoding::utf8) {
  std::vector<Phrase> all;
  all.reserve(namari_phrase_count());
  namari_phrase phrase{};
  for (std::size_t i = 0; namari_phrase_at(detail::toC(encoding), i, &phrase) == 0; ++i)
    all.push_back({{phrase.from, phrase.from_length}, {phrase.to, phrase.to_length}});
  return all;
}

} // namespace namari

#endif // NAMARI_NAMARI_HPP
