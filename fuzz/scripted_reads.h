// An input as a fuzz harness serves it: its bytes in reads of drawn sizes, a read that fails at a
// drawn offset, and the end.
#ifndef NAMARI_FUZZ_SCRIPTED_READS_H
#define NAMARI_FUZZ_SCRIPTED_READS_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace namari {

/// Serves \p bytes in reads of the sizes in \p readSizes, in turn, until the read at offset
/// \p failAt fails with EIO (never, when it is past the end); then 0 at the end. After a failure
/// or the end, ended() is true.
class ScriptedReads {
public:
  ScriptedReads(std::string_view bytes, std::span<const std::size_t> readSizes, std::size_t failAt)
      : bytes_(bytes), readSizes_(readSizes), failAt_(failAt) {}

  /// One read of at most \p size bytes into \p buffer, as a ReadFn returns it.
  long read(char *buffer, std::size_t size) {
    if (position_ == failAt_) {
      ended_ = true;
      errno = EIO;
      return -1;
    }
    if (position_ == bytes_.size()) {
      ended_ = true;
      return 0;
    }
    const std::size_t count = std::min({size, readSizes_[next_++ % readSizes_.size()],
                                        bytes_.size() - position_, failAt_ - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<long>(count);
  }

  /// Ends the input here, as a harness does where the program must read no further.
  void end() noexcept { ended_ = true; }

  [[nodiscard]] bool ended() const noexcept { return ended_; }
  /// The bytes served so far.
  [[nodiscard]] std::string_view served() const noexcept { return bytes_.substr(0, position_); }

private:
  std::string_view bytes_;
  std::span<const std::size_t> readSizes_;
  std::size_t failAt_;
  std::size_t position_ = 0;
  std::size_t next_ = 0;
  bool ended_ = false;
};

} // namespace namari

#endif // NAMARI_FUZZ_SCRIPTED_READS_H
