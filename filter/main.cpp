// namari: rewrites Shift_JIS lines on standard input into the dialect, one line at a time, and
// writes each converted line with the line end CR LF on standard output.
#include "buffer_sizes.h"
#include "converter.h"
#include "line_reader.h"
#include "output.h"
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

/// Makes \p converted big enough for the conversion of a line of \p lineLength bytes and its line
/// end, which replaces the terminator. It grows at least twofold, so a run of ever longer lines
/// does not copy the buffer for each, and it never shrinks.
void makeRoom(std::vector<char> &converted, std::size_t lineLength) {
  const std::size_t needed = namari::maxConvertedSize(lineLength) + sizeof kLineEnd - 1;
  if (converted.size() < needed)
    converted.resize(std::max(needed, 2 * converted.size()));
}

int run() {
  namari::setBinaryStandardStreams();
  namari::Output output(namari::standardOutputIsTerminal());
  namari::LineReader reader(namari::readStandardInput, nullptr);

  std::vector<char> line;
  line.reserve(namari::kInputLineSize);
  std::vector<char> converted(namari::kOutputLineSize);

  // Why the input ended early, if it did: reported once the complete lines have gone out.
  const char *inputFailure = nullptr;
  int inputError = 0;
  try {
    namari::LineStatus status;
    while ((status = reader.readLine(line)) == namari::LineStatus::kLine) {
      makeRoom(converted, line.size() - 1);
      // The capacity leaves one byte spare past the terminator, so the line end can take the
      // terminator's place and the line goes out with it in a single write.
      const std::size_t length =
          namari::convertLine(line.data(), converted.data(), converted.size() - 1);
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
