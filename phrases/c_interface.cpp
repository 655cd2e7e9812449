// The C interface, include/namari/namari.h: arguments checked, errors as return values and errno,
// and the work handed to the library's C++ side.
#include "namari/namari.h"

#include "text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_destructible_v<namari::TextStream>);

struct namari_stream {
  explicit namari_stream(namari::TextEncoding encoding) noexcept : text(encoding) {}

  namari::TextStream text;
};

namespace {

static_assert(namari::TextStream::kMaxHeld <= NAMARI_STREAM_MAX_HELD,
              "a stream holds more than namari.h promises");

/// The library's encoding for \p encoding; false for a value that names none.
bool textEncoding(namari_encoding encoding, namari::TextEncoding &text) noexcept {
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

size_t failSize(int error) noexcept {
  errno = error;
  return NAMARI_ERROR;
}

int failInt(int error) noexcept {
  errno = error;
  return -1;
}

} // namespace

extern "C" {

const char *namari_version(void) { return NAMARI_VERSION; }

size_t namari_convert(namari_encoding encoding, const char *text, size_t size, char *out,
                      size_t capacity) {
  namari::TextEncoding textEncoding{};
  if (!::textEncoding(encoding, textEncoding) || (text == nullptr && size > 0) ||
      (out == nullptr && capacity > 0))
    return failSize(EINVAL);
  if (size == 0)
    return 0;
  return namari::convertWhole(textEncoding, text, size, out, capacity);
}

size_t namari_max_converted_size(namari_encoding encoding, size_t size) {
  namari::TextEncoding textEncoding{};
  if (!::textEncoding(encoding, textEncoding))
    return failSize(EINVAL);
  size_t length = 0;
  // NAMARI_ERROR itself is never a size.
  if (!namari::maxConvertedLength(textEncoding, size, length) || length == NAMARI_ERROR)
    return failSize(ERANGE);
  return length;
}

namari_stream *namari_stream_new(namari_encoding encoding) {
  namari::TextEncoding textEncoding{};
  if (!::textEncoding(encoding, textEncoding)) {
    errno = EINVAL;
    return nullptr;
  }
  // malloc rather than new: the library then needs the C library alone at run time, no C++ one.
  void *const memory = std::malloc(sizeof(namari_stream));
  if (memory == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  return new (memory) namari_stream(textEncoding);
}

size_t namari_stream_convert(namari_stream *stream, const char **in, size_t *in_left, char **out,
                             size_t *out_left) {
  if (stream == nullptr || out == nullptr || out_left == nullptr ||
      (*out == nullptr && *out_left > 0))
    return failSize(EINVAL);
  const bool ends = in == nullptr || *in == nullptr;
  if (!ends && in_left == nullptr)
    return failSize(EINVAL);
  char *room = *out;
  size_t roomLeft = *out_left;
  bool done = false;
  if (ends) {
    done = stream->text.finish(room, roomLeft);
  } else {
    const char *input = *in;
    size_t inputLeft = *in_left;
    done = stream->text.convert(input, inputLeft, room, roomLeft);
    *in = input;
    *in_left = inputLeft;
  }
  *out = room;
  *out_left = roomLeft;
  return done ? 0 : failSize(E2BIG);
}

void namari_stream_reset(namari_stream *stream) {
  if (stream != nullptr)
    stream->text.reset();
}

void namari_stream_free(namari_stream *stream) {
  if (stream == nullptr)
    return;
  stream->~namari_stream();
  std::free(stream);
}

int namari_next_match(namari_encoding encoding, const char *text, size_t size, size_t from,
                      namari_match *match) {
  namari::TextEncoding textEncoding{};
  if (!::textEncoding(encoding, textEncoding) || match == nullptr ||
      (text == nullptr && size > 0) || from > size)
    return failInt(EINVAL);
  if (from == size)
    return 0;
  const namari::FoundPhrase found = namari::findNextPhrase(textEncoding, text, size, from);
  if (found.entry == nullptr)
    return 0;
  *match = {found.offset, found.entry->key.size(), found.entry->replacement.data(),
            found.entry->replacement.size()};
  return 1;
}

size_t namari_phrase_count(void) { return namari::kPhraseCount; }

int namari_phrase_at(namari_encoding encoding, size_t index, namari_phrase *phrase) {
  namari::TextEncoding textEncoding{};
  if (!::textEncoding(encoding, textEncoding) || phrase == nullptr || index >= namari::kPhraseCount)
    return failInt(EINVAL);
  const namari::PhraseEntry &entry = namari::dictionary(textEncoding)[index];
  *phrase = {entry.key.data(), entry.key.size(), entry.replacement.data(),
             entry.replacement.size()};
  return 0;
}

} // extern "C"
