// libnamari for C++: the C interface of <namari/namari.h> in standard types, header-only.
//
//   std::string dialect = namari::convert("わたしは、それでいいです。");  //
//   "うちは、ほいてええちや。"
//
//   namari::Dictionary mine;                         // the built-in pairs, UTF-8
//   mine.load("ほな\tほんなら\n");                    // and pairs of one's own
//   std::string text = namari::convert("ほなです", mine);  // "ほんならじゃ"
//
// The rules are the C interface's: line ends kept, phrases never across lines, every byte that is
// not part of a replaced phrase passed through as it is. Memory failures throw std::bad_alloc.
#ifndef NAMARI_NAMARI_HPP
#define NAMARI_NAMARI_HPP

#include "namari.h"

#if defined(__cplusplus) && __cplusplus < 201703L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 201703L)
#error "namari.hpp needs C++17 or later (e.g. -std=c++17); the C interface is namari.h"
#endif

#include <cerrno>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace namari {

/// The encodings of text.
enum class Encoding { utf8 = NAMARI_UTF8, cp932 = NAMARI_CP932 };

namespace detail {

inline namari_encoding toC(Encoding encoding) noexcept {
  return static_cast<namari_encoding>(encoding);
}

} // namespace detail

/// The library's version at run time, e.g. "1.4.0".
inline std::string_view version() noexcept { return namari_version(); }

/// A dictionary text with a wrong line, a dictionary file that cannot be read, or a pair that
/// cannot be added. what() reads "FILE:LINE: reason" for a file's wrong line, "FILE: reason" for a
/// file that cannot be read, and "line LINE: reason" for a text's.
class DictionaryError : public std::invalid_argument {
public:
  DictionaryError(std::size_t line, const std::string &reason, const std::string &path = {})
      : std::invalid_argument(describe(line, reason, path)), line_(line), reason_(reason),
        path_(path) {}
  /// The 1-based number of the wrong line; 0 for a pair added on its own or a file not read.
  [[nodiscard]] std::size_t line() const noexcept { return line_; }
  /// What is wrong with it.
  [[nodiscard]] const std::string &reason() const noexcept { return reason_; }
  /// The file's name as given to loadFile; empty for a text.
  [[nodiscard]] const std::string &path() const noexcept { return path_; }

private:
  static std::string describe(std::size_t line, const std::string &reason,
                              const std::string &path) {
    std::string where = path;
    if (line != 0)
      where += (path.empty() ? "line " : ":") + std::to_string(line);
    return where.empty() ? reason : where + ": " + reason;
  }

  std::size_t line_;
  std::string reason_;
  std::string path_;
};

/// A finding of check(): a line that loading refuses, or a warning.
struct Finding {
  std::size_t line;   ///< 1-based; 0 for the text as a whole
  std::string reason; ///< a short English text
  bool warning;       ///< true for a warning, false for an error

  friend bool operator==(const Finding &a, const Finding &b) {
    return a.line == b.line && a.reason == b.reason && a.warning == b.warning;
  }
};

/// Every finding of the dictionary text \p text, in line order (see namari_check in namari.h):
/// empty for a text that loads and holds nothing doubtful.
inline std::vector<Finding> check(std::string_view text, Encoding encoding = Encoding::utf8) {
  namari_findings *const findings = namari_check(detail::toC(encoding), text.data(), text.size());
  if (findings == nullptr) {
    if (errno == ENOMEM)
      throw std::bad_alloc();
    throw std::invalid_argument("namari: unknown encoding");
  }
  std::vector<Finding> all;
  try {
    const std::size_t count = namari_findings_count(findings);
    all.reserve(count);
    namari_finding finding{};
    for (std::size_t i = 0; i < count && namari_finding_at(findings, i, &finding) == 0; ++i)
      all.push_back({finding.line, finding.reason, finding.warning != 0});
  } catch (...) {
    namari_findings_free(findings);
    throw;
  }
  namari_findings_free(findings);
  return all;
}

/// Phrase pairs of one's own, on top of the built-in pairs or not (see namari_dictionary in
/// namari.h). Move-only; it must outlive the streams made with it, and must not be changed while
/// another thread converts with it.
class Dictionary {
public:
  enum class Start { builtin, empty };

  explicit Dictionary(Encoding encoding = Encoding::utf8, Start start = Start::builtin)
      : dictionary_(namari_dictionary_new(
            detail::toC(encoding), start == Start::builtin ? NAMARI_DICTIONARY_BUILTIN : 0)) {
    if (dictionary_ == nullptr)
      throw std::bad_alloc();
  }
  Dictionary(Dictionary &&other) noexcept
      : dictionary_(std::exchange(other.dictionary_, nullptr)) {}
  Dictionary &operator=(Dictionary &&other) noexcept {
    if (this != &other) {
      namari_dictionary_free(dictionary_);
      dictionary_ = std::exchange(other.dictionary_, nullptr);
    }
    return *this;
  }
  Dictionary(const Dictionary &) = delete;
  Dictionary &operator=(const Dictionary &) = delete;
  ~Dictionary() { namari_dictionary_free(dictionary_); }

  /// Adds a pair; a later pair with the same phrase replaces an earlier one. Throws
  /// DictionaryError when the phrase is empty, holds CR, LF or NUL, or either string is not whole
  /// characters of the dictionary's encoding.
  Dictionary &add(std::string_view phrase, std::string_view replacement) {
    if (namari_dictionary_add(get(), phrase.data(), phrase.size(), replacement.data(),
                              replacement.size()) != 0) {
      if (errno == ENOMEM)
        throw std::bad_alloc();
      const char *const reason =
          namari_pair_error(namari_dictionary_encoding(get()), phrase.data(), phrase.size(),
                            replacement.data(), replacement.size());
      throw DictionaryError(0, reason != nullptr ? reason : "not a phrase pair");
    }
    return *this;
  }

  /// Adds the pairs of a dictionary text (namari-dictionary(5)), all or, throwing DictionaryError
  /// for a wrong line, none. Returns the number of pairs read.
  std::size_t load(std::string_view text) {
    namari_load_error error{};
    const std::size_t pairs = namari_dictionary_load(get(), text.data(), text.size(), &error);
    if (pairs == NAMARI_ERROR) {
      if (errno == ENOMEM)
        throw std::bad_alloc();
      throw DictionaryError(error.line, error.reason != nullptr ? error.reason : "invalid text");
    }
    return pairs;
  }

  /// Adds the pairs of the dictionary file at \p path (a UTF-8 name), as load() adds a text's.
  /// Throws DictionaryError, whose path() is \p path, for a wrong line or a file that cannot be
  /// read. Returns the number of pairs read.
  std::size_t loadFile(const std::string &path) {
    namari_load_error error{};
    const std::size_t pairs = namari_dictionary_load_file(get(), path.c_str(), &error);
    if (pairs == NAMARI_ERROR) {
      const int failure = errno;
      if (failure == ENOMEM)
        throw std::bad_alloc();
      if (error.line == 0)
        throw DictionaryError(0, std::generic_category().message(failure), path);
      throw DictionaryError(error.line, error.reason, path);
    }
    return pairs;
  }
  [[nodiscard]] Encoding encoding() const {
    return static_cast<Encoding>(namari_dictionary_encoding(get()));
  }

  /// The C dictionary, for calls this class does not wrap; it stays owned by this object.
  [[nodiscard]] namari_dictionary *get() const {
    if (dictionary_ == nullptr)
      throw std::logic_error("namari: use of a moved-from dictionary");
    return dictionary_;
  }

private:
  namari_dictionary *dictionary_;
};

namespace detail {

inline const namari_dictionary *builtin(Encoding encoding) {
  const namari_dictionary *found = namari_builtin(toC(encoding));
  if (found == nullptr)
    throw std::invalid_argument("namari: unknown encoding");
  return found;
}

/// \p bound, a figure of namari_max_converted_size_with or of its UTF-16 form, or for
/// NAMARI_ERROR std::bad_alloc (no memory) or std::length_error (the figure does not fit).
inline std::size_t checkedBound(std::size_t bound) {
  if (bound == NAMARI_ERROR) {
    if (errno == ENOMEM)
      throw std::bad_alloc();
    throw std::length_error("namari: text too long to convert at once");
  }
  return bound;
}

/// namari_max_converted_size_with, checked.
inline std::size_t maxConvertedSize(const namari_dictionary *dictionary, std::size_t size) {
  return checkedBound(namari_max_converted_size_with(dictionary, size));
}

inline std::string convert(std::string_view text, const namari_dictionary *dictionary) {
  // Most text grows little: a first guess is usually right, and a second call with the exact
  // length settles the rest.
  std::string out(text.size() + text.size() / 4 + 16, '\0');
  std::size_t length =
      namari_convert_with(dictionary, text.data(), text.size(), out.data(), out.size());
  if (length == NAMARI_ERROR)
    throw std::bad_alloc(); // the dictionary is valid: only its index can have failed
  if (length > out.size()) {
    out.resize(length);
    length = namari_convert_with(dictionary, text.data(), text.size(), out.data(), out.size());
  }
  out.resize(length);
  return out;
}

} // namespace detail

/// The conversion of the whole \p text with the built-in pairs.
inline std::string convert(std::string_view text, Encoding encoding = Encoding::utf8) {
  return detail::convert(text, detail::builtin(encoding));
}

/// The conversion of the whole \p text with \p dictionary's pairs, in its encoding.
inline std::string convert(std::string_view text, const Dictionary &dictionary) {
  return detail::convert(text, dictionary.get());
}

namespace detail {
inline const namari_utf16 *units(std::u16string_view text) noexcept {
  return reinterpret_cast<const namari_utf16 *>(text.data());
}

inline std::u16string convert(std::u16string_view text, const namari_dictionary *dictionary) {
  std::u16string out(text.size() + text.size() / 4 + 16, u'\0');
  std::size_t length =
      namari_convert_utf16_with(dictionary, units(text), text.size(),
                                reinterpret_cast<namari_utf16 *>(out.data()), out.size());
  if (length == NAMARI_ERROR) {
    if (errno == ENOMEM)
      throw std::bad_alloc();
    throw std::invalid_argument("namari: UTF-16 text needs a UTF-8 dictionary");
  }
  if (length > out.size()) {
    out.resize(length);
    length = namari_convert_utf16_with(dictionary, units(text), text.size(),
                                       reinterpret_cast<namari_utf16 *>(out.data()), out.size());
  }
  out.resize(length);
  return out;
}
} // namespace detail

/// The conversion of the whole UTF-16 \p text with the built-in pairs: that of the same text in
/// UTF-8, unit for unit (a lone surrogate passes through and breaks a phrase).
inline std::u16string convert(std::u16string_view text) {
  return detail::convert(text, detail::builtin(Encoding::utf8));
}
/// The same with \p dictionary's pairs, which must be a UTF-8 dictionary.
inline std::u16string convert(std::u16string_view text, const Dictionary &dictionary) {
  return detail::convert(text, dictionary.get());
}

namespace detail {

/// The C calls behind a stream of text whose characters are \p Char.
template <typename Char> struct StreamCalls;

template <> struct StreamCalls<char> {
  using CStream = namari_stream;
  using Unit = char;
  static CStream *make(const namari_dictionary *dictionary) noexcept {
    return namari_stream_new_with(dictionary);
  }
  static std::size_t maxHeld(const namari_dictionary *dictionary) noexcept {
    return namari_stream_max_held_with(dictionary);
  }
  static std::size_t maxConvertedSize(const namari_dictionary *dictionary, std::size_t size) {
    return detail::maxConvertedSize(dictionary, size);
  }
  static std::size_t convert(CStream *stream, const Unit **in, std::size_t *inLeft, Unit **out,
                             std::size_t *outLeft) noexcept {
    return namari_stream_convert(stream, in, inLeft, out, outLeft);
  }
  static void reset(CStream *stream) noexcept { namari_stream_reset(stream); }
  static void free(CStream *stream) noexcept { namari_stream_free(stream); }
};

template <> struct StreamCalls<char16_t> {
  using CStream = namari_stream_utf16;
  using Unit = namari_utf16;
  static CStream *make(const namari_dictionary *dictionary) noexcept {
    return namari_stream_new_utf16_with(dictionary);
  }
  static std::size_t maxHeld(const namari_dictionary *dictionary) noexcept {
    return namari_stream_max_held_utf16_with(dictionary);
  }
  static std::size_t maxConvertedSize(const namari_dictionary *dictionary, std::size_t units) {
    return checkedBound(namari_max_converted_size_utf16_with(dictionary, units));
  }
  static std::size_t convert(CStream *stream, const Unit **in, std::size_t *inLeft, Unit **out,
                             std::size_t *outLeft) noexcept {
    return namari_stream_convert_utf16(stream, in, inLeft, out, outLeft);
  }
  static void reset(CStream *stream) noexcept { namari_stream_reset_utf16(stream); }
  static void free(CStream *stream) noexcept { namari_stream_free_utf16(stream); }
};

/// A conversion fed in pieces of std::basic_string_view<Char>, for Stream and Utf16Stream.
template <typename Char> class BasicStream {
  using Calls = StreamCalls<Char>;
  using Unit = typename Calls::Unit;

public:
  using string = std::basic_string<Char>;
  using string_view = std::basic_string_view<Char>;

  BasicStream(BasicStream &&other) noexcept
      : dictionary_(other.dictionary_), maxHeld_(other.maxHeld_),
        stream_(std::exchange(other.stream_, nullptr)) {}
  BasicStream &operator=(BasicStream &&other) noexcept {
    if (this != &other) {
      Calls::free(stream_);
      dictionary_ = other.dictionary_;
      maxHeld_ = other.maxHeld_;
      stream_ = std::exchange(other.stream_, nullptr);
    }
    return *this;
  }
  BasicStream(const BasicStream &) = delete;
  BasicStream &operator=(const BasicStream &) = delete;
  ~BasicStream() { Calls::free(stream_); }

  /// Converts \p piece, the next piece of the text, and appends what is decided to \p out.
  void convert(string_view piece, string &out) {
    // A null *in would end the text; an empty piece, as a default string_view is, must not.
    static constexpr Char kNone[1] = {};
    const Unit *in = reinterpret_cast<const Unit *>(piece.empty() ? kNone : piece.data());
    std::size_t inLeft = piece.size();
    run(&in, &inLeft, piece.size(), out);
  }
  /// The same, returning what is decided.
  string convert(string_view piece) {
    string out;
    convert(piece, out);
    return out;
  }

  /// Ends the text: appends the conversion of what waits to \p out. The stream is then ready for a
  /// new text.
  void finish(string &out) { run(nullptr, nullptr, 0, out); }
  /// The same, returning it.
  string finish() {
    string out;
    finish(out);
    return out;
  }

  /// Drops what waits and starts a new text.
  void reset() noexcept { Calls::reset(stream_); }

  /// The C stream, for calls this class does not wrap; it stays owned by this object.
  [[nodiscard]] typename Calls::CStream *get() const noexcept { return stream_; }

protected:
  explicit BasicStream(const namari_dictionary *dictionary)
      : dictionary_(dictionary), maxHeld_(Calls::maxHeld(dictionary)),
        stream_(Calls::make(dictionary)) {
    if (stream_ == nullptr || maxHeld_ == NAMARI_ERROR) {
      const int failure = errno;
      Calls::free(stream_);
      if (failure == EINVAL)
        throw std::invalid_argument("namari: UTF-16 text needs a UTF-8 dictionary");
      throw std::bad_alloc();
    }
  }

private:
  void run(const Unit **in, std::size_t *inLeft, std::size_t size, string &out) {
    if (stream_ == nullptr)
      throw std::logic_error("namari: use of a moved-from stream");
    const std::size_t start = out.size();
    // Room for the piece and what waited before it: the stream takes it all in one call.
    out.resize(start + Calls::maxConvertedSize(dictionary_, size + maxHeld_));
    Unit *room = reinterpret_cast<Unit *>(out.data() + start);
    std::size_t roomLeft = out.size() - start;
    Calls::convert(stream_, in, inLeft, &room, &roomLeft);
    out.resize(out.size() - roomLeft);
  }

  const namari_dictionary *dictionary_;
  std::size_t maxHeld_;
  typename Calls::CStream *stream_;
};

} // namespace detail

/// A conversion fed in pieces: the output of all pieces and of finish() together is convert() of
/// the whole text. Only the few bytes whose conversion depends on what follows wait inside.
class Stream : public detail::BasicStream<char> {
public:
  /// A stream with the built-in pairs of \p encoding.
  explicit Stream(Encoding encoding = Encoding::utf8) : BasicStream(detail::builtin(encoding)) {}
  /// A stream with \p dictionary's pairs; the dictionary must outlive it and not change.
  explicit Stream(const Dictionary &dictionary) : BasicStream(dictionary.get()) {}
};

/// A conversion of UTF-16 text fed in pieces, cut anywhere, inside a surrogate pair too: the
/// output of all pieces and of finish() together is convert() of the whole text. Only the few
/// units whose conversion depends on what follows wait inside.
class Utf16Stream : public detail::BasicStream<char16_t> {
public:
  /// A stream with the built-in pairs.
  Utf16Stream() : BasicStream(detail::builtin(Encoding::utf8)) {}
  /// A stream with \p dictionary's pairs, which must be a UTF-8 dictionary that outlives it and
  /// does not change; std::invalid_argument for another.
  explicit Utf16Stream(const Dictionary &dictionary) : BasicStream(dictionary.get()) {}
};

/// A phrase that the conversion replaces: its place in the text, and what it becomes.
struct Match {
  std::size_t offset;           ///< in bytes from the start of the text
  std::size_t length;           ///< in bytes
  std::string_view replacement; ///< static storage, or the dictionary's until it changes
};

/// A pair of the dictionary; both strings are static storage, or the dictionary's until it
/// changes.
struct Phrase {
  std::string_view from;
  std::string_view to;
};

namespace detail {

inline std::vector<Match> matches(std::string_view text, const namari_dictionary *dictionary) {
  std::vector<Match> found;
  namari_match match{};
  std::size_t from = 0;
  int result = 0;
  while ((result = namari_next_match_with(dictionary, text.data(), text.size(), from, &match)) ==
         1) {
    found.push_back({match.offset, match.length, {match.replacement, match.replacement_length}});
    from = match.offset + match.length;
  }
  if (result != 0)
    throw std::bad_alloc();
  return found;
}

inline std::vector<Phrase> phrases(const namari_dictionary *dictionary) {
  const std::size_t count = namari_phrase_count_with(dictionary);
  if (count == NAMARI_ERROR)
    throw std::bad_alloc();
  std::vector<Phrase> all;
  all.reserve(count);
  namari_phrase phrase{};
  for (std::size_t i = 0; namari_phrase_at_with(dictionary, i, &phrase) == 0; ++i)
    all.push_back({{phrase.from, phrase.from_length}, {phrase.to, phrase.to_length}});
  return all;
}

} // namespace detail

/// The phrases that the conversion of \p text replaces, in order.
inline std::vector<Match> matches(std::string_view text, Encoding encoding = Encoding::utf8) {
  return detail::matches(text, detail::builtin(encoding));
}
inline std::vector<Match> matches(std::string_view text, const Dictionary &dictionary) {
  return detail::matches(text, dictionary.get());
}

/// A phrase that the conversion of UTF-16 text replaces, in units.
struct Utf16Match {
  std::size_t offset;
  std::size_t length;
  std::u16string_view replacement; ///< static storage, or the dictionary's until it changes
};

namespace detail {
inline std::vector<Utf16Match> matches(std::u16string_view text,
                                       const namari_dictionary *dictionary) {
  std::vector<Utf16Match> found;
  namari_match_utf16 match{};
  std::size_t from = 0;
  int result = 0;
  while ((result = namari_next_match_utf16_with(dictionary, units(text), text.size(), from,
                                                &match)) == 1) {
    found.push_back(
        {match.offset,
         match.length,
         {reinterpret_cast<const char16_t *>(match.replacement), match.replacement_length}});
    from = match.offset + match.length;
  }
  if (result != 0) {
    if (errno == ENOMEM)
      throw std::bad_alloc();
    throw std::invalid_argument("namari: UTF-16 text needs a UTF-8 dictionary");
  }
  return found;
}
} // namespace detail

/// The phrases that the conversion of the UTF-16 \p text replaces, in order.
inline std::vector<Utf16Match> matches(std::u16string_view text) {
  return detail::matches(text, detail::builtin(Encoding::utf8));
}
inline std::vector<Utf16Match> matches(std::u16string_view text, const Dictionary &dictionary) {
  return detail::matches(text, dictionary.get());
}

/// The built-in pairs, in their order for \p encoding.
inline std::vector<Phrase> phrases(Encoding encoding = Encoding::utf8) {
  return detail::phrases(detail::builtin(encoding));
}
/// \p dictionary's pairs, in its order.
inline std::vector<Phrase> phrases(const Dictionary &dictionary) {
  return detail::phrases(dictionary.get());
}

} // namespace namari

#endif // NAMARI_NAMARI_HPP
