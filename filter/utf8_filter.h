// namari-utf8's stream: the bytes of each input in, the converted bytes out.
//
// An LF ends a line, and a CR directly before it belongs to the line end; the line end goes out as
// it came in. Every other byte, NUL, 0x1A and a CR elsewhere included, is text. The end of an input
// ends its last line, which gets no line end unless it had one: phrases never span lines or inputs.
//
// A line is never held whole. What has arrived of it is converted as far as the rest cannot change
// the result, and only the last few bytes wait for the next read, so lines of any length take the
// same memory: one block of input and the room its conversion can need.
#ifndef NAMARI_FILTER_UTF8_FILTER_H
#define NAMARI_FILTER_UTF8_FILTER_H

#include "stream_functions.h"

#include <cstddef>
#include <memory>

namespace namari {

/// Converts one input after another into one output.
class Utf8Filter {
public:
  enum class Status {
    kEnd,        ///< the input has ended and all of it went out
    kReadError,  ///< reading failed; all that was read went out, its last line ended there
    kWriteError, ///< writing failed; nothing more is written
  };

  /// \p lineByLine: each line goes out as soon as it is converted (output to a terminal).
  /// Otherwise output goes out once per read, in blocks as large as the reads.
  Utf8Filter(WriteFn write, void *context, bool lineByLine);

  /// Reads \p read until the input ends or fails, and writes its conversion. After a write error
  /// every further call returns kWriteError at once.
  Status convert(ReadFn read, void *context);

  /// errno of the failed read or write, after kReadError or kWriteError.
  [[nodiscard]] int error() const noexcept { return error_; }

private:
  /// Converts the lines of in_[0, size): every complete one, then as much of the last as is
  /// decided. Returns how many bytes were not converted, now moved to the front of in_.
  std::size_t convertLines(std::size_t size);
  /// Converts text of one line into out_ (see convertUtf8) and returns how much it read.
  std::size_t convertText(const char *text, std::size_t size, bool lineEnds);
  /// Writes out what out_ holds. False when this or an earlier write failed.
  bool flush();

  WriteFn write_;
  void *writeContext_;
  bool lineByLine_;
  int error_ = 0;
  bool writeFailed_ = false;
  std::unique_ptr<char[]> in_;
  std::unique_ptr<char[]> out_;
  std::size_t held_ = 0; // out_[0, held_) waits to be written
};

} // namespace namari

#endif // NAMARI_FILTER_UTF8_FILTER_H
