// The standard-output writer: straight through to a terminal, in blocks to anything else.
#ifndef NAMARI_FILTER_OUTPUT_H
#define NAMARI_FILTER_OUTPUT_H

#include "buffer_sizes.h"

#include <cstddef>

namespace namari {

/// Writes the program's output to standard output and remembers the first write that failed.
class Output {
public:
  /// \p unbuffered: every piece goes out at once (standard output is a terminal, where each line
  /// must show before the next one is typed). Otherwise pieces collect in a kStreamBufferSize
  /// buffer.
  explicit Output(bool unbuffered) noexcept;

  /// Hands the \p size bytes at \p data to standard output. Unbuffered, they go out in one write
  /// now. Buffered, the held bytes are written out first when the buffer cannot take the piece,
  /// and a piece that would fill the buffer on its own is written straight through.
  /// Returns false when this or an earlier write failed; after a failure nothing more is written.
  bool write(const char *data, std::size_t size) noexcept;

  /// Writes out every held byte. Returns false when this or an earlier write failed.
  bool flush() noexcept;

  /// errno of the first failed write; 0 while none has failed.
  int error() const noexcept { return error_; }

private:
  bool send(const char *data, std::size_t size) noexcept;

  bool unbuffered_;
  int error_ = 0;
  std::size_t held_ = 0; // buffer_[0, held_) waits to be written
  char buffer_[kStreamBufferSize];
};

} // namespace namari

#endif // NAMARI_FILTER_OUTPUT_H
