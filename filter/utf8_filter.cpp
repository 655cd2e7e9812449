#include "utf8_filter.h"

#include "buffer_sizes.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace namari {

Utf8Filter::Utf8Filter(const namari_dictionary *dictionary, WriteFn write, void *context,
                       bool lineByLine)
    : write_(write), writeContext_(context), lineByLine_(lineByLine),
      stream_(namari_stream_new_with(dictionary)) {
  if (!stream_)
    throw std::bad_alloc();
  // Room for the conversion of one read and of what waits in the stream before it: the stream then
  // always takes a whole read, and one read never needs a second write to make room.
  const std::size_t held = namari_stream_max_held_with(dictionary);
  if (held == NAMARI_ERROR)
    throw std::bad_alloc();
  const auto roomFor = [&](std::size_t read) {
    return namari_max_converted_size_with(dictionary, read + held);
  };
  readSize_ = kUtf8ReadSize;
  while (readSize_ > kUtf8LeastReadSize && roomFor(readSize_) > kUtf8OutputBudget)
    readSize_ /= 2;
  outputSize_ = roomFor(readSize_);
  if (outputSize_ == NAMARI_ERROR)
    throw std::bad_alloc();
  in_ = std::make_unique_for_overwrite<char[]>(readSize_);
  out_ = std::make_unique_for_overwrite<char[]>(outputSize_);
}

Utf8Filter::Status Utf8Filter::convert(ReadFn read, void *context) {
  if (writeFailed_)
    return Status::kWriteError;
  for (;;) {
    const long count = read(context, in_.get(), readSize_);
    if (count <= 0) {
      const int readError = count < 0 ? errno : 0;
      // The end of the input ends its last line; so does a failed read, and what was read of
      // that line still goes out.
      if (!feed(nullptr, 0) || !flush())
        return Status::kWriteError;
      if (readError != 0) {
        error_ = readError;
        return Status::kReadError;
      }
      return Status::kEnd;
    }
    if (!convertRead(static_cast<std::size_t>(count)) || !flush())
      return Status::kWriteError;
  }
}

bool Utf8Filter::convertRead(std::size_t size) {
  const char *text = in_.get();
  const char *const end = text + size;
  if (lineByLine_) {
    while (const auto *lf = static_cast<const char *>(
               std::memchr(text, '\n', static_cast<std::size_t>(end - text)))) {
      if (!feed(text, static_cast<std::size_t>(lf + 1 - text)) || !flush())
        return false;
      text = lf + 1;
    }
  }
  return feed(text, static_cast<std::size_t>(end - text));
}

bool Utf8Filter::feed(const char *text, std::size_t size) {
  // The output buffer holds the conversion of a whole read and what waited before it, so the
  // stream takes all of it at once; should it ever run out of room, what it holds goes out first.
  for (;;) {
    char *out = out_.get() + held_;
    std::size_t room = outputSize_ - held_;
    const std::size_t result =
        text == nullptr ? namari_stream_convert(stream_.get(), nullptr, nullptr, &out, &room)
                        : namari_stream_convert(stream_.get(), &text, &size, &out, &room);
    held_ = outputSize_ - room;
    if (result != NAMARI_ERROR)
      return true;
    if (!flush())
      return false;
  }
}

bool Utf8Filter::flush() {
  if (writeFailed_)
    return false;
  if (held_ == 0)
    return true;
  error_ = write_(writeContext_, out_.get(), held_);
  held_ = 0;
  writeFailed_ = error_ != 0;
  return !writeFailed_;
}

} // namespace namari
