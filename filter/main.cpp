// namari: rewrites Shift_JIS lines on standard input into the dialect, one line at a time, and
// writes each converted line with the line end CR LF on standard output.
#include "buffer_sizes.h"
#include "line_reader.h"
#include "output.h"
#include "platform.h"

#include "converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

/// Every converted line goes out followed by these bytes, whatever line end its input had.
constexpr char kLineEnd[] = {'\r', '\n'};

/// Reports a failure on standard error as one line and gives the exit status for it.
int fail(const char *what, int error) {
  std::fprintf(stderr, "namari: %s: %s\n", what, std::strerror(error));
  return 1;
}

/// Output buffer size that holds the conversion of a line of \p lineLength bytes, its terminator
/// and its line end.
std::size_t roomFor(std::size_t lineLength) {
  // Past this the bound would not fit a size_t; no such line fits in memory anyway.
  if (lineLength > std::numeric_limits<std::size_t>::max() / 8)
    throw std::bad_alloc();
  return namari::maxConvertedSize(lineLength) + sizeof kLineEnd;
}

/// The output line buffer. The conversion writes every byte before anything reads it, so the buffer
/// is left uninitialised: a long line then costs the memory its conversion is written into, not the
/// worst case that the buffer is sized for.
class OutputLine {
public:
  explicit OutputLine(std::size_t size)
      : bytes_(std::make_unique_for_overwrite<char[]>(size)), size_(size) {}

  /// Makes room for the conversion of a line of \p lineLength bytes. The buffer grows at least
  /// twofold, so a run of ever longer lines does not reallocate for each, and it never shrinks.
  void makeRoom(std::size_t lineLength) {
    const std::size_t needed = roomFor(lineLength);
    if (size_ >= needed)
      return;
    const std::size_t grown = std::max(needed, 2 * size_);
    bytes_.reset(); // the old content is not needed: free it before taking more
    size_ = 0;
    bytes_ = std::make_unique_for_overwrite<char[]>(grown);
    size_ = grown;
  }

  [[nodiscard]] char *data() const noexcept { return bytes_.get(); }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }

private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

int run() {
  namari::setBinaryStandardStreams();
  namari::Output output(namari::standardOutputIsTerminal());
  namari::LineReader reader(namari::readStandardInput, nullptr);

  std::vector<char> line;
  line.reserve(namari::kInputLineSize);
  // A line that fits the input line buffer can need more than kOutputLineSize once converted
  // (up to 20/6 of its length), so the output buffer starts large enough for any such line:
  // only lines longer than the input line buffer ever make either buffer grow.
  OutputLine converted(std::max(namari::kOutputLineSize, roomFor(namari::kInputLineSize - 1)));

  // Why the input ended early, if it did: reported once the complete lines have gone out.
  const char *inputFailure = nullptr;
  int inputError = 0;
  try {
    namari::LineStatus status;
    while ((status = reader.readLine(line)) == namari::LineStatus::kLine) {
      // namari's own rules, which the library's text functions do not follow: a 0x00 byte ends
      // the line's conversion and what follows it is dropped, and a line that ends inside a
      // possible phrase keeps its last characters. convertLine, the library's converter of one
      // 0x00-terminated line, keeps both.
      const std::size_t lineLength = std::strlen(line.data());
      converted.makeRoom(lineLength);
      // The line needs no line end of its own: it holds no LF, and every CR was dropped. The
      // capacity leaves room for the line end, so the line goes out with it in a single write.
      const std::size_t length =
          namari::convertLine(line.data(), converted.data(), converted.size() - sizeof kLineEnd);
      std::memcpy(converted.data() + length, kLineEnd, sizeof kLineEnd);
      if (!output.write(converted.data(), length + sizeof kLineEnd))
        return fail("write error", output.error());
    }
    if (status == namari::LineStatus::kReadError) {
      inputFailure = "read error";
      inputError = reader.error();
    }
  } catch (const std::bad_alloc &) {
    // Only a line longer than any before it allocates; one too long for the memory at hand ends
    // the run with a message instead of an abort.
    inputFailure = "line too long";
    inputError = ENOMEM;
  }
  if (!output.flush())
    return fail("write error", output.error());
  if (inputFailure != nullptr)
    return fail(inputFailure, inputError);
  return 0;
}

} // namespace

int main() { return run(); }
