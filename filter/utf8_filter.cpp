#include "utf8_filter.h"

#include "buffer_sizes.h"
#include "converter.h"

#include <cerrno>
#include <cstring>

namespace namari {

namespace {

// What of a line may wait for the next read, plus one read. The output buffer holds the conversion
// of all of it, line ends included (they pass one for one), so one read never needs a second
// write to make room.
constexpr std::size_t kInputSize = kUtf8Lookahead - 1 + kUtf8ReadSize;
constexpr std::size_t kOutputSize = maxUtf8ConvertedSize(kInputSize);

} // namespace

Utf8Filter::Utf8Filter(WriteFn write, void *context, bool lineByLine)
    : write_(write), writeContext_(context), lineByLine_(lineByLine),
      in_(std::make_unique_for_overwrite<char[]>(kInputSize)),
      out_(std::make_unique_for_overwrite<char[]>(kOutputSize)) {}

Utf8Filter::Status Utf8Filter::convert(ReadFn read, void *context) {
  if (writeFailed_)
    return Status::kWriteError;
  std::size_t waiting = 0; // the start of the last line, in_[0, waiting), not converted yet
  for (;;) {
    const long count = read(context, in_.get() + waiting, kInputSize - waiting);
    if (count <= 0) {
      const int readError = count < 0 ? errno : 0;
      // The end of the input ends its last line; so does a failed read, and what was read of
      // that line still goes out.
      convertText(in_.get(), waiting, true);
      if (!flush())
        return Status::kWriteError;
      if (readError != 0) {
        error_ = readError;
        return Status::kReadError;
      }
      return Status::kEnd;
    }
    waiting = convertLines(waiting + static_cast<std::size_t>(count));
    if (writeFailed_ || !flush())
      return Status::kWriteError;
  }
}

std::size_t Utf8Filter::convertLines(std::size_t size) {
  const char *line = in_.get();
  const char *const end = line + size;
  while (const auto *lf = static_cast<const char *>(
             std::memchr(line, '\n', static_cast<std::size_t>(end - line)))) {
    const char *textEnd = lf != line && lf[-1] == '\r' ? lf - 1 : lf;
    convertText(line, static_cast<std::size_t>(textEnd - line), true);
    const auto lineEnd = static_cast<std::size_t>(lf + 1 - textEnd);
    std::memcpy(out_.get() + held_, textEnd, lineEnd);
    held_ += lineEnd;
    line = lf + 1;
    if (lineByLine_ && !flush())
      return 0;
  }
  const std::size_t read = convertText(line, static_cast<std::size_t>(end - line), false);
  const auto rest = static_cast<std::size_t>(end - line) - read;
  std::memmove(in_.get(), line + read, rest);
  return rest;
}

std::size_t Utf8Filter::convertText(const char *text, std::size_t size, bool lineEnds) {
  const Utf8Conversion done =
      convertUtf8(text, size, lineEnds, out_.get() + held_, kOutputSize - held_);
  held_ += done.written;
  return done.read;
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
