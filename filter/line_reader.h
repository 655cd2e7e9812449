// The input translation: how the bytes of standard input become lines.
//
// Every CR is dropped wherever it stands, the first 0x1A ends the input for good, an LF ends a line
// and is not part of it, and every other byte (0x00 and 0x80-0xFF included) belongs to the line.
// A last line without LF is still delivered. These three bytes lie below 0x40, so they never occur
// as the second byte of a two-byte character and handling them never splits one.
#ifndef NAMARI_FILTER_LINE_READER_H
#define NAMARI_FILTER_LINE_READER_H

#include "buffer_sizes.h"
#include "stream_functions.h"

#include <cstddef>
#include <vector>

namespace namari {

enum class LineStatus {
  kLine,      ///< a line was delivered
  kEnd,       ///< the input has ended; no more lines
  kReadError, ///< reading failed; the partial line was dropped and the input has ended
};

/// Delivers the input one line at a time, pulling blocks of at most kStreamBufferSize bytes
/// through a ReadFn.
class LineReader {
public:
  LineReader(ReadFn read, void *context) noexcept;

  /// Reads the next line into \p line: its bytes, then one 0x00 terminator, so line.size() is the
  /// line length + 1. The vector is reused; it only grows, and a line within kInputLineSize never
  /// makes it allocate once it has reserved that much. On kEnd and kReadError \p line is left
  /// empty, and every further call returns kEnd without reading.
  LineStatus readLine(std::vector<char> &line);

  /// errno of the failed read, after kReadError.
  [[nodiscard]] int error() const noexcept { return error_; }

private:
  ReadFn read_;
  void *context_;
  char block_[kStreamBufferSize]{};
  std::size_t begin_ = 0; // unread bytes of block_ are [begin_, end_)
  std::size_t end_ = 0;
  bool ended_ = false; // nothing more is read: end of input, a read failure or the 0x1A mark
  int error_ = 0;
};

} // namespace namari

#endif // NAMARI_FILTER_LINE_READER_H
