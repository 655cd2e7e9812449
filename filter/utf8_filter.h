// namari-utf8's stream: the bytes of each input in, the converted bytes out.
//
// An LF ends a line, and a CR directly before it belongs to the line end; the line end goes out as
// it came in. Every other byte, NUL, 0x1A and a CR elsewhere included, is text. The end of an input
// ends its last line, which gets no line end unless it had one: phrases never span lines or inputs.
//
// The conversion is libnamari's stream, so a line is never held whole: what has arrived of it is
// converted as far as the rest cannot change the result, and only the last few bytes wait in the
// stream for the next read. Lines of any length take the same memory: one block of input and the
// room its conversion can need with the dictionary in use.
#ifndef NAMARI_FILTER_UTF8_FILTER_H
#define NAMARI_FILTER_UTF8_FILTER_H

#include "stream_functions.h"

#include <namari/namari.h>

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

  /// Converts with \p dictionary, a NAMARI_UTF8 dictionary that must outlive the filter and not
  /// change while it lives. \p lineByLine: each line goes out as soon as it is converted (output to
  /// a terminal). Otherwise output goes out once per read, in blocks as large as the reads. Throws
  /// std::bad_alloc when the memory for the buffers or the stream cannot be had.
  Utf8Filter(const namari_dictionary *dictionary, WriteFn write, void *context, bool lineByLine);

  /// Reads \p read until the input ends or fails, and writes its conversion. After a write error
  /// every further call returns kWriteError at once.
  Status convert(ReadFn read, void *context);

  /// errno of the failed read or write, after kReadError or kWriteError.
  [[nodiscard]] int error() const noexcept { return error_; }

private:
  struct StreamDeleter {
    void operator()(namari_stream *stream) const noexcept { namari_stream_free(stream); }
  };

  /// Feeds in_[0, size) to the stream, line by line when lineByLine_. False when a write failed.
  bool convertRead(std::size_t size);
  /// Feeds [text, text + size) to the stream, or ends the input when \p text is null, and
  /// collects the conversion in out_. False when a write failed.
  bool feed(const char *text, std::size_t size);
  /// Writes out what out_ holds. False when this or an earlier write failed.
  bool flush();

  WriteFn write_;
  void *writeContext_;
  bool lineByLine_;
  int error_ = 0;
  bool writeFailed_ = false;
  std::unique_ptr<namari_stream, StreamDeleter> stream_;
  std::size_t readSize_ = 0;   // the size of in_
  std::size_t outputSize_ = 0; // the size of out_
  std::unique_ptr<char[]> in_;
  std::unique_ptr<char[]> out_;
  std::size_t held_ = 0; // out_[0, held_) waits to be written
};

} // namespace namari

#endif // NAMARI_FILTER_UTF8_FILTER_H
