// The C interface, include/namari/namari.h: arguments checked, errors as return values and errno,
// and the work handed to the library's C++ side.
#include "namari/namari.h"

#include "dictionary_check.h"
#include "dictionary_text.h"
#include "file.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// Every dictionary, stream and set of findings handed out by a constructor function here is a C
// struct around one C++ object, built by placement new in a malloc block and given back by its own
// free function. A call checks its pointers and sizes, has ready() or readyForUtf16() make the
// dictionary's index if it reads pairs, and then passes the work on. The functions that take only
// an encoding look up a static built-in dictionary and forward to the variants that take a
// dictionary. A dictionary must outlive its streams and stay unchanged while they are in use.
struct namari_dictionary {
  constexpr namari_dictionary(namari::TextEncoding encoding, bool builtin) noexcept
      : pairs(encoding, builtin) {}

  namari::Dictionary pairs;
};

// The memory argument points just past this object, in the same malloc block (see newStream), so
// one free() gives back both. Unit tells the stream templates which element type to use.
struct namari_stream {
  using Unit = char;
  namari_stream(const namari::Dictionary &dictionary, char *memory) noexcept
      : text(dictionary, memory) {}

  namari::TextStream text;
};

struct namari_stream_utf16 {
  using Unit = namari_utf16;
  namari_stream_utf16(const namari::Dictionary &dictionary, namari_utf16 *memory) noexcept
      : text(dictionary, memory) {}

  namari::Utf16TextStream text;
};

struct namari_findings {
  namari::DictionaryFindings findings;
};

// The destructors free nothing, so memory held by pairs or findings goes only through release().
// It also means the static built-in dictionaries need no clean-up at exit.
static_assert(std::is_trivially_destructible_v<namari_dictionary>);
static_assert(std::is_trivially_destructible_v<namari_findings>);
static_assert(std::is_trivially_destructible_v<namari_stream>);
static_assert(std::is_trivially_destructible_v<namari_stream_utf16>);
// Lets convertStream pass the caller's unit pointers to Utf16TextStream by reference, which a
// distinct type of the same size would not allow.
static_assert(std::is_same_v<namari_utf16, namari::Utf16Unit>);

namespace {

static_assert(namari::TextStream::kMaxBuiltinHeld <= NAMARI_STREAM_MAX_HELD,
              "a stream holds more than namari.h promises");

// The built-in pairs as dictionaries: made at compile time, never changed, never prepared.
constinit namari_dictionary builtinUtf8{namari::TextEncoding::kUtf8, true};
// The functions that add to, load into or free a dictionary recognise these two objects by
// address. Constant initialization makes them usable even from static constructors of other code.
constinit namari_dictionary builtinCp932{namari::TextEncoding::kCp932, true};

/// The library's encoding for \p encoding; false for a value that names none.
bool textEncoding(namari_encoding encoding, namari::TextEncoding &text) noexcept {
  // C callers can pass a number outside the enumeration. It matches no case, and text is left as
  // it was.
  switch (encoding) {
  case NAMARI_UTF8:
    text = namari::TextEncoding::kUtf8;
    return true;
  case NAMARI_CP932:
    text = namari::TextEncoding::kCp932;
    return true;
  }
  return false;
}

// Does not touch errno; namari_builtin adds EINVAL for a null result.
const namari_dictionary *builtin(namari_encoding encoding) noexcept {
  switch (encoding) {
  case NAMARI_UTF8:
    return &builtinUtf8;
  case NAMARI_CP932:
    return &builtinCp932;
  }
  return nullptr;
}

// Sets errno and yields the failure value in one expression, for functions that return a size;
// failInt does the same for those that return a status.
size_t failSize(int error) noexcept {
  errno = error;
  return NAMARI_ERROR;
}

int failInt(int error) noexcept {
  errno = error;
  return -1;
}

/// Whether \p dictionary can be read: built-in, or its index made. Sets errno when not.
bool ready(const namari_dictionary *dictionary) noexcept {
  // Also the place where an unknown encoding ends up: namari_builtin returns NULL for it, the
  // forwarding functions pass that NULL on, and it is reported here as EINVAL.
  if (dictionary == nullptr) {
    errno = EINVAL;
    return false;
  }
  // prepare() runs through a const pointer, so the first reading call on a dictionary may do the
  // work of indexing and can fail for memory. The built-in test comes first, which keeps the
  // shared static objects from being prepared.
  if (dictionary->pairs.isBuiltin() || dictionary->pairs.prepare())
    return true;
  errno = ENOMEM;
  return false;
}

/// Whether UTF-16 text can be converted with \p dictionary: a UTF-8 one, built-in or prepared, and
/// with its replacements in UTF-16 made where \p replacements (for the phrases found and the
/// growth of UTF-16 text). Sets errno when not.
bool readyForUtf16(const namari_dictionary *dictionary, bool replacements = false) noexcept {
  // A CP932 dictionary is refused with EINVAL before anything is prepared. The C++ wrapper tells
  // this case from lack of memory by errno alone.
  if (dictionary == nullptr || dictionary->pairs.encoding() != namari::TextEncoding::kUtf8) {
    errno = EINVAL;
    return false;
  }
  // Plain conversion and streams need just the index. Callers that hand out a replacement or
  // compute a growth bound pass true and get the UTF-16 replacements made as well.
  if (dictionary->pairs.isBuiltin() ||
      (replacements ? dictionary->pairs.prepareUtf16() : dictionary->pairs.prepare()))
    return true;
  errno = ENOMEM;
  return false;
}

/// The bytes of \p units units; every caller's text lies in memory, so that the count fits.
size_t bytesOf(size_t units) noexcept { return units * sizeof(namari_utf16); }

/// A new stream of type \p Stream with \p dictionary's pairs, which is ready, and the memory for
/// the units it holds in one block; NULL with errno ENOMEM.
template <typename Stream> Stream *newStream(const namari_dictionary *dictionary) noexcept {
  using Unit = typename Stream::Unit;
  // The units start directly at the end of the stream object without padding, so its size must be
  // a multiple of their alignment.
  static_assert(sizeof(Stream) % alignof(Unit) == 0);
  // decltype names the type of the text member without needing an object, since none exists yet.
  // The result counts units, not bytes: 10 units of two bytes each add 20 bytes to the block.
  const size_t extra = decltype(Stream::text)::memoryFor(dictionary->pairs) * sizeof(Unit);
  void *const memory = std::malloc(sizeof(Stream) + extra);
  if (memory == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  // The units live in the block's storage, past the stream, which the block holds as bytes.
  auto *const held = reinterpret_cast<Unit *>(static_cast<char *>(memory) + sizeof(Stream));
  return new (memory) Stream(dictionary->pairs, held);
}

/// namari_stream_convert for either kind of stream.
template <typename Stream, typename Unit = typename Stream::Unit>
size_t convertStream(Stream *stream, const Unit **in, size_t *in_left, Unit **out,
                     size_t *out_left) noexcept {
  // A null *out is accepted when there is no room, since nothing can then be written through it.
  if (stream == nullptr || out == nullptr || out_left == nullptr ||
      (*out == nullptr && *out_left > 0))
    return failSize(EINVAL);
  // A null in or null *in ends the text. A non-null *in with a count of 0 is just an empty piece
  // and ends nothing, which is why the C++ wrapper substitutes a dummy pointer for an empty view.
  const bool ends = in == nullptr || *in == nullptr;
  // in_left is read only when there is input, so finishing may pass NULL for it. The limit keeps
  // the piece's size in bytes within size_t; for char units it can never be exceeded.
  if (!ends && (in_left == nullptr || *in_left > SIZE_MAX / sizeof(Unit)))
    return failSize(EINVAL);
  // The work is done on local copies that are stored back whether or not everything fitted. After
  // E2BIG the caller's pointers therefore show how far the call got, and it can go on with more
  // room.
  Unit *room = *out;
  size_t roomLeft = *out_left;
  bool done = false;
  if (ends) {
    // Ending the text leaves the caller's in and in_left untouched.
    done = stream->text.finish(room, roomLeft);
  } else {
    const Unit *input = *in;
    size_t inputLeft = *in_left;
    done = stream->text.convert(input, inputLeft, room, roomLeft);
    *in = input;
    *in_left = inputLeft;
  }
  *out = room;
  *out_left = roomLeft;
  // E2BIG asks for more output room; it does not mean the text was bad. The progress has already
  // been stored at this point.
  return done ? 0 : failSize(E2BIG);
}

/// namari_stream_free for either kind of stream.
template <typename Stream> void freeStream(Stream *stream) noexcept {
  if (stream == nullptr)
    return;
  // The units the stream holds lie in the same block and go with it. The dictionary belongs to the
  // caller and is not released.
  stream->~Stream();
  std::free(stream);
}

/// The most units that wait in a stream of \p dictionary, which is ready.
size_t maxHeld(const namari_dictionary *dictionary) noexcept {
  // Short phrases never bring the figure below the constant of the header; longer ones raise it.
  // UTF-16 streams use the same figure, because text never has more UTF-16 units than UTF-8 bytes:
  // a three-byte character is one unit, a four-byte one is two.
  return std::max<size_t>(NAMARI_STREAM_MAX_HELD, namari::TextStream::heldFor(dictionary->pairs));
}

// With size 0 the pointer is dropped, whatever it was. Callers have already refused a null pointer
// with a length.
std::string_view view(const char *text, size_t size) noexcept {
  return size == 0 ? std::string_view{} : std::string_view{text, size};
}

} // namespace

extern "C" {

// The macro is expanded when the library is built, so a program gets the version of the library it
// runs with, not of the header it was compiled against.
const char *namari_version(void) { return NAMARI_VERSION; }

// ---- Dictionaries

namari_dictionary *namari_dictionary_new(namari_encoding encoding, unsigned flags) {
  namari::TextEncoding text{};
  // Flag bits other than NAMARI_DICTIONARY_BUILTIN are refused rather than ignored.
  if (!textEncoding(encoding, text) || (flags & ~NAMARI_DICTIONARY_BUILTIN) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  // malloc rather than new: the library then needs the C library alone at run time, no C++ one.
  void *const memory = std::malloc(sizeof(namari_dictionary));
  if (memory == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  // No index is asked for here; ready() or readyForUtf16() does that when the dictionary is first
  // read.
  return new (memory) namari_dictionary(text, (flags & NAMARI_DICTIONARY_BUILTIN) != 0);
}

int namari_dictionary_add(namari_dictionary *dictionary, const char *phrase, size_t phrase_length,
                          const char *replacement, size_t replacement_length) {
  if (dictionary == nullptr || dictionary == &builtinUtf8 || dictionary == &builtinCp932 ||
      (phrase == nullptr && phrase_length > 0) ||
      (replacement == nullptr && replacement_length > 0))
    return failInt(EINVAL);
  const std::string_view from = view(phrase, phrase_length);
  const std::string_view to = view(replacement, replacement_length);
  const namari::TextEncoding encoding = dictionary->pairs.encoding();
  // Both strings are checked before add(), so a refused pair changes nothing. errno says only
  // EINVAL; namari_pair_error repeats these checks in the same order to give the reason.
  if (namari::phraseError(encoding, from) != nullptr ||
      namari::replacementError(encoding, to) != nullptr)
    return failInt(EINVAL);
  return dictionary->pairs.add(from, to) ? 0 : failInt(ENOMEM);
}

size_t namari_dictionary_load(namari_dictionary *dictionary, const char *text, size_t size,
                              namari_load_error *error) {
  // error is optional. It is cleared first, so line stays 0 for failures that belong to no line,
  // such as a bad argument or lack of memory.
  if (error != nullptr)
    *error = {0, nullptr};
  if (dictionary == nullptr || dictionary == &builtinUtf8 || dictionary == &builtinCp932 ||
      (text == nullptr && size > 0)) {
    if (error != nullptr)
      error->reason = "invalid argument";
    return failSize(EINVAL);
  }
  const namari::LoadResult loaded = namari::loadDictionaryText(dictionary->pairs, view(text, size));
  if (loaded.outOfMemory) {
    if (error != nullptr)
      error->reason = "out of memory";
    return failSize(ENOMEM);
  }
  if (loaded.reason != nullptr) {
    if (error != nullptr)
      *error = {loaded.line, loaded.reason};
    return failSize(EINVAL);
  }
  // A count of 0 is not a failure; callers must compare with NAMARI_ERROR.
  return loaded.pairs;
}

size_t namari_dictionary_load_file(namari_dictionary *dictionary, const char *path,
                                   namari_load_error *error) {
  if (error != nullptr)
    *error = {0, nullptr};
  if (dictionary == nullptr || dictionary == &builtinUtf8 || dictionary == &builtinCp932 ||
      path == nullptr) {
    if (error != nullptr)
      error->reason = "invalid argument";
    return failSize(EINVAL);
  }
  namari::Buffer<char> text;
  // readFile returns an errno value, which is passed on as it is. The line stays 0, and from that
  // the C++ loadFile knows to build its message from errno.
  if (const int failure = namari::readFile(path, text); failure != 0) {
    if (error != nullptr)
      error->reason = "the file cannot be read";
    return failSize(failure);
  }
  // An empty file may give a null pointer with size 0, which the load accepts. Line numbers and
  // reasons reach the caller through the same error struct.
  const size_t pairs = namari_dictionary_load(dictionary, text.data(), text.size(), error);
  // free() may change errno, so the load's value is kept across the release. Buffer has no
  // destructor, hence the explicit release() before returning.
  const int loadError = errno;
  text.release();
  errno = loadError;
  return pairs;
}

const char *namari_pair_error(namari_encoding encoding, const char *phrase, size_t phrase_length,
                              const char *replacement, size_t replacement_length) {
  namari::TextEncoding text{};
  if (!textEncoding(encoding, text))
    return "unknown encoding";
  if ((phrase == nullptr && phrase_length > 0) ||
      (replacement == nullptr && replacement_length > 0))
    return "a null pointer with a length";
  // Only the first fault is named, the phrase before the replacement; NULL means the pair is
  // acceptable. errno is not set by this function.
  const char *const reason = namari::phraseError(text, view(phrase, phrase_length));
  return reason != nullptr ? reason
                           : namari::replacementError(text, view(replacement, replacement_length));
}

void namari_dictionary_free(namari_dictionary *dictionary) {
  if (dictionary == nullptr || dictionary == &builtinUtf8 || dictionary == &builtinCp932)
    return;
  // The pairs' memory must go first: the destructor is trivial and would leave it allocated.
  dictionary->pairs.release();
  dictionary->~namari_dictionary();
  std::free(dictionary);
}

const namari_dictionary *namari_builtin(namari_encoding encoding) {
  const namari_dictionary *const found = builtin(encoding);
  if (found == nullptr)
    errno = EINVAL;
  return found;
}

namari_encoding namari_dictionary_encoding(const namari_dictionary *dictionary) {
  if (dictionary == nullptr) {
    errno = EINVAL;
    return static_cast<namari_encoding>(0);
  }
  return dictionary->pairs.encoding() == namari::TextEncoding::kUtf8 ? NAMARI_UTF8 : NAMARI_CP932;
}

// ---- Conversion with a dictionary

size_t namari_convert_with(const namari_dictionary *dictionary, const char *text, size_t size,
                           char *out, size_t capacity) {
  // A null out with capacity 0 is allowed, which lets a caller ask for the length alone.
  if ((text == nullptr && size > 0) || (out == nullptr && capacity > 0))
    return failSize(EINVAL);
  if (!ready(dictionary))
    return NAMARI_ERROR;
  // Tested after ready(), so an unusable dictionary is an error even for empty text, while a null
  // text never reaches the conversion.
  if (size == 0)
    return 0;
  // The result is the full length needed and may exceed capacity: with room for 16 bytes and a
  // result of 20, the caller enlarges its buffer to 20 and calls again, as the C++ convert does.
  return namari::convertWhole(dictionary->pairs, text, size, out, capacity);
}

size_t namari_max_converted_size_with(const namari_dictionary *dictionary, size_t size) {
  if (!ready(dictionary))
    return NAMARI_ERROR;
  // A bound that does not fit is ERANGE, distinct from the ENOMEM that ready() may set; the C++
  // wrapper throws a different exception for each.
  size_t length = 0;
  // NAMARI_ERROR itself is never a size.
  if (!namari::maxConvertedLength(dictionary->pairs, size, length) || length == NAMARI_ERROR)
    return failSize(ERANGE);
  return length;
}

namari_stream *namari_stream_new_with(const namari_dictionary *dictionary) {
  if (!ready(dictionary))
    return nullptr;
  return newStream<namari_stream>(dictionary);
}

size_t namari_stream_max_held_with(const namari_dictionary *dictionary) {
  if (!ready(dictionary))
    return NAMARI_ERROR;
  return maxHeld(dictionary);
}

int namari_next_match_with(const namari_dictionary *dictionary, const char *text, size_t size,
                           size_t from, namari_match *match) {
  if (match == nullptr || (text == nullptr && size > 0) || from > size)
    return failInt(EINVAL);
  if (!ready(dictionary))
    return -1;
  // Starting at the very end is the normal finish of a search loop and gives 0, whereas a start
  // past the end was refused above.
  if (from == size)
    return 0;
  // The whole text is passed along with the start, so the offset found counts from the beginning
  // of the text. After a match at offset 6 of length 9, the next search starts from 15.
  const namari::FoundPhrase found = namari::findNextPhrase(dictionary->pairs, text, size, from);
  if (found.entry == nullptr)
    return 0;
  *match = {found.offset, found.entry->key.size(), found.entry->replacement.data(),
            found.entry->replacement.size()};
  return 1;
}

size_t namari_phrase_count_with(const namari_dictionary *dictionary) {
  // Even counting can fail with ENOMEM, because the index may have to be made first.
  if (!ready(dictionary))
    return NAMARI_ERROR;
  return namari::pairsOf(dictionary->pairs).size();
}

int namari_phrase_at_with(const namari_dictionary *dictionary, size_t index,
                          namari_phrase *phrase) {
  if (phrase == nullptr)
    return failInt(EINVAL);
  if (!ready(dictionary))
    return -1;
  const std::span<const namari::PhraseEntry> pairs = namari::pairsOf(dictionary->pairs);
  // An index past the last pair is EINVAL, and the C++ phrases() uses that failure as the end of
  // its loop.
  if (index >= pairs.size())
    return failInt(EINVAL);
  // The caller receives pointers to the entry's own characters, not copies, so they hold only
  // until the dictionary changes.
  const namari::PhraseEntry &entry = pairs[index];
  *phrase = {entry.key.data(), entry.key.size(), entry.replacement.data(),
             entry.replacement.size()};
  return 0;
}

// ---- The built-in pairs, by encoding

size_t namari_convert(namari_encoding encoding, const char *text, size_t size, char *out,
                      size_t capacity) {
  return namari_convert_with(namari_builtin(encoding), text, size, out, capacity);
}

size_t namari_max_converted_size(namari_encoding encoding, size_t size) {
  return namari_max_converted_size_with(namari_builtin(encoding), size);
}

namari_stream *namari_stream_new(namari_encoding encoding) {
  return namari_stream_new_with(namari_builtin(encoding));
}

int namari_next_match(namari_encoding encoding, const char *text, size_t size, size_t from,
                      namari_match *match) {
  return namari_next_match_with(namari_builtin(encoding), text, size, from, match);
}

size_t namari_phrase_count(void) {
  // Reads the built-in UTF-8 table directly, so it needs no index and has no failure value.
  return namari::builtinPairs(namari::TextEncoding::kUtf8).size();
}

int namari_phrase_at(namari_encoding encoding, size_t index, namari_phrase *phrase) {
  return namari_phrase_at_with(namari_builtin(encoding), index, phrase);
}

// ---- Streams

size_t namari_stream_convert(namari_stream *stream, const char **in, size_t *in_left, char **out,
                             size_t *out_left) {
  return convertStream(stream, in, in_left, out, out_left);
}

void namari_stream_reset(namari_stream *stream) {
  if (stream != nullptr)
    stream->text.reset();
}

void namari_stream_free(namari_stream *stream) { freeStream(stream); }

// ---- UTF-16 text

size_t namari_convert_utf16_with(const namari_dictionary *dictionary, const namari_utf16 *text,
                                 size_t units, namari_utf16 *out, size_t capacity) {
  // Bounding units here is what keeps the later multiplication in bytesOf from overflowing.
  if ((text == nullptr && units > 0) || (out == nullptr && capacity > 0) ||
      units > SIZE_MAX / sizeof(namari_utf16))
    return failSize(EINVAL);
  if (!readyForUtf16(dictionary))
    return NAMARI_ERROR;
  // No output can be longer than memory: room past that is never used.
  capacity = std::min(capacity, SIZE_MAX / sizeof(namari_utf16));
  // The C++ side takes UTF-16 text as char pointers but counts in units, so every advance of these
  // pointers has to go through bytesOf.
  const char *const bytes = reinterpret_cast<const char *>(text);
  char *const room = reinterpret_cast<char *>(out);
  const namari::PieceConversion done =
      namari::convertUtf16Text(dictionary->pairs, bytes, units, units, room, capacity);
  // Without full, everything was written and this is the whole length. Otherwise, if 7 units were
  // read and 8 written into room for 10, measuring goes on from unit 7 with 2 units of room, and
  // the result is 8 plus the measured length.
  if (!done.full)
    return done.written;
  // The rest does not fit: it is measured, and its first units fill what room is left.
  return done.written + namari::measureUtf16Text(dictionary->pairs, bytes + bytesOf(done.read),
                                                 units - done.read, room + bytesOf(done.written),
                                                 capacity - done.written);
}

size_t namari_max_converted_size_utf16_with(const namari_dictionary *dictionary, size_t units) {
  // The growth bound of a dictionary of one's own comes from its UTF-16 replacements, so these
  // must exist before it is read below.
  if (!readyForUtf16(dictionary, true))
    return NAMARI_ERROR;
  const namari::Growth by = dictionary->pairs.isBuiltin()
                                ? namari::kUtf16PhraseTableGrowth
                                : dictionary->pairs.utf16Replacements().growth;
  size_t length = 0;
  // NAMARI_ERROR itself is never a size.
  if (!namari::maxConvertedLength(units, by, length) || length == NAMARI_ERROR)
    return failSize(ERANGE);
  return length;
}

int namari_next_match_utf16_with(const namari_dictionary *dictionary, const namari_utf16 *text,
                                 size_t units, size_t from, namari_match_utf16 *match) {
  if (match == nullptr || (text == nullptr && units > 0) || from > units ||
      units > SIZE_MAX / sizeof(namari_utf16))
    return failInt(EINVAL);
  // The match points to a replacement in UTF-16, so the index alone is not enough here.
  if (!readyForUtf16(dictionary, true))
    return -1;
  if (from == units)
    return 0;
  // Offset and length come back in units, but the replacement is a view of bytes and its size is
  // divided: 12 bytes are 6 two-byte units.
  const namari::Utf16Phrase found =
      namari::findPhraseUtf16(dictionary->pairs, reinterpret_cast<const char *>(text), units, from);
  if (!found.found)
    return 0;
  *match = {found.offset, found.units,
            reinterpret_cast<const namari_utf16 *>(found.replacement.data()),
            found.replacement.size() / sizeof(namari_utf16)};
  return 1;
}

namari_stream_utf16 *namari_stream_new_utf16_with(const namari_dictionary *dictionary) {
  // Asks only for the index, not for the UTF-16 replacements.
  if (!readyForUtf16(dictionary))
    return nullptr;
  return newStream<namari_stream_utf16>(dictionary);
}

size_t namari_stream_max_held_utf16_with(const namari_dictionary *dictionary) {
  if (!readyForUtf16(dictionary))
    return NAMARI_ERROR;
  return maxHeld(dictionary);
}

size_t namari_stream_convert_utf16(namari_stream_utf16 *stream, const namari_utf16 **in,
                                   size_t *in_left, namari_utf16 **out, size_t *out_left) {
  return convertStream(stream, in, in_left, out, out_left);
}

void namari_stream_reset_utf16(namari_stream_utf16 *stream) {
  if (stream != nullptr)
    stream->text.reset();
}

void namari_stream_free_utf16(namari_stream_utf16 *stream) { freeStream(stream); }

// ---- Checking dictionary texts

namari_findings *namari_check(namari_encoding encoding, const char *text, size_t size) {
  namari::TextEncoding checked{};
  if (!textEncoding(encoding, checked) || (text == nullptr && size > 0)) {
    errno = EINVAL;
    return nullptr;
  }
  void *const memory = std::malloc(sizeof(namari_findings));
  if (memory == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  auto *const findings = new (memory) namari_findings();
  // Wrong lines in the text are findings, not a failure of the call; false here is reported as
  // lack of memory.
  if (findings->findings.check(checked, view(text, size)))
    return findings;
  std::free(memory);
  // Set after free(), which may itself change errno.
  errno = ENOMEM;
  return nullptr;
}

size_t namari_findings_count(const namari_findings *findings) {
  // NULL counts as no findings and sets no errno.
  return findings == nullptr ? 0 : findings->findings.size();
}

int namari_finding_at(const namari_findings *findings, size_t index, namari_finding *finding) {
  if (findings == nullptr || finding == nullptr || index >= findings->findings.size())
    return failInt(EINVAL);
  const namari::Finding found = findings->findings.at(index);
  *finding = {found.line, found.reason, found.warning ? 1 : 0};
  return 0;
}

void namari_findings_free(namari_findings *findings) {
  if (findings == nullptr)
    return;
  // As with a dictionary, release() has to come before the trivial destructor and the freeing of
  // the block.
  findings->findings.release();
  findings->~namari_findings();
  std::free(findings);
}

} // extern "C"
