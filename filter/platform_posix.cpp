// The platform on POSIX systems: bytes pass as they are, names are the bytes given, and there is
// no text mode to undo.
#include "platform.h"
#include "platform_system.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace namari {

long readOnce(int descriptor, char *buffer, std::size_t size) noexcept {
  return static_cast<long>(::read(descriptor, buffer, size));
}

long writeOnce(int descriptor, const char *data, std::size_t size) noexcept {
  return static_cast<long>(::write(descriptor, data, size));
}

void setBinaryStandardStreams() noexcept {}

bool standardOutputIsTerminal() noexcept { return ::isatty(STDOUT_FILENO) != 0; }

std::vector<std::string> commandLineArguments(int argc, char **argv) {
  // With argc 0 the range must start at argv itself, since argv + 1 would lie past its end; with
  // argc 3 it gives argv[1] and argv[2].
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

int openInputFile(const std::string &name) noexcept {
  // A signal can interrupt open() while it waits, for instance on a FIFO that has no writer yet,
  // so EINTR tries again.
  for (;;) {
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0 || errno != EINTR)
      return descriptor;
  }
}

// Not repeated on EINTR: Linux has already freed the descriptor by then, and a second close could
// hit another file that took its number.
void closeInputFile(int descriptor) noexcept { ::close(descriptor); }

long readText(void *context, char *buffer, std::size_t size) noexcept {
  return readRetrying(*static_cast<const int *>(context), buffer, size);
}

int writeTextToStandardOutput(void * /*context*/, const char *data, std::size_t size) noexcept {
  return writeStandardOutput(data, size);
}

void writeTextToStandardError(std::string_view text) noexcept {
  (void)writeAll(kStandardErrorDescriptor, text.data(), text.size());
}

} // namespace namari
