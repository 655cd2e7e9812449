/*
 * Both the buffered and the direct path end in send(), whose stored error stops all later writes.
 */
#include "output.h"

#include "platform.h"

#include <cstring>

namespace namari {

Output::Output(bool unbuffered) noexcept : unbuffered_(unbuffered) {}

bool Output::send(const char *data, std::size_t size) noexcept {
  if (error_ == 0)
    error_ = writeStandardOutput(data, size);
  return error_ == 0;
}

bool Output::write(const char *data, std::size_t size) noexcept {
  if (error_ != 0)
    return false;
  if (unbuffered_)
    return send(data, size);
  // With 10 bytes free, a piece of 10 is copied and one of 11 flushes first, so held_ never
  // exceeds kStreamBufferSize and the subtraction cannot wrap.
  if (size > kStreamBufferSize - held_ && !flush())
    return false;
  if (size >= kStreamBufferSize)
    return send(data, size);
  std::memcpy(buffer_ + held_, data, size);
  held_ += size;
  return true;
}

bool Output::flush() noexcept {
  if (held_ == 0)
    return error_ == 0;
  const std::size_t size = held_;
  held_ = 0;
  return send(buffer_, size);
}

} // namespace namari
