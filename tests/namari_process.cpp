#include "namari_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace namari {

namespace {

/// Throws when a system call that sets up a run fails: the test then fails with the reason.
void check(bool ok, const char *what) {
  if (!ok)
    throw std::system_error(errno, std::generic_category(), what);
}

/// A descriptor that closes itself.
class Descriptor {
public:
  explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
  Descriptor(Descriptor &&other) noexcept : fd_(other.release()) {}
  Descriptor &operator=(Descriptor &&other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }

  int get() const noexcept { return fd_; }
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = fd;
  }

private:
  int fd_;
};

struct Pipe {
  Descriptor read;
  Descriptor write;
};

Pipe makePipe() {
  int fds[2];
  check(::pipe2(fds, O_CLOEXEC) == 0, "pipe2");
  return {Descriptor(fds[0]), Descriptor(fds[1])};
}

/// An unnamed temporary file, open for reading and writing.
Descriptor makeTemporaryFile() {
  const char *directory = std::getenv("TMPDIR");
  std::string name = std::string(directory != nullptr ? directory : "/tmp") + "/namari-e2e-XXXXXX";
  Descriptor file(::mkostemp(name.data(), O_CLOEXEC));
  check(file.get() >= 0, "mkostemp");
  ::unlink(name.c_str());
  return file;
}

void writeAll(int fd, const std::string &bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    check(written > 0 || errno == EINTR, "write");
    if (written > 0)
      done += static_cast<std::size_t>(written);
  }
}

/// Reads from \p fd into \p bytes; false at the end of the stream.
bool readSome(int fd, std::string &bytes) {
  char block[65536];
  const ssize_t count = ::read(fd, block, sizeof block);
  if (count < 0 && errno == EINTR)
    return true;
  check(count >= 0, "read");
  bytes.append(block, static_cast<std::size_t>(count));
  return count > 0;
}

std::string readFile(int fd) {
  check(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
  std::string bytes;
  while (readSome(fd, bytes)) {
  }
  return bytes;
}

/// The emulator's command words, the program, then its arguments.
std::vector<std::string> commandWords(const Command &command) {
  std::vector<std::string> words;
  if (const char *emulator = std::getenv("NAMARI_EMULATOR")) {
    std::istringstream stream(emulator);
    for (std::string word; stream >> word;)
      words.push_back(word);
  }
  const bool utf8 = command.program == Program::kNamariUtf8;
  const char *binary = std::getenv(utf8 ? "NAMARI_UTF8_BIN" : "NAMARI_BIN");
  words.emplace_back(binary != nullptr && *binary != '\0' ? binary
                     : utf8                               ? NAMARI_UTF8_BIN
                                                          : NAMARI_BIN);
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  return words;
}

/// Writes \p input to \p in and collects \p out and \p err until both have ended. A child that
/// ends without reading all of its input makes the rest of it go nowhere.
void exchange(Descriptor in, const std::string &input, int out, std::string &output, int err,
              std::string &error) {
  if (in.get() >= 0)
    check(::fcntl(in.get(), F_SETFL, O_NONBLOCK) == 0, "fcntl");
  std::size_t written = 0;
  bool outOpen = out >= 0;
  bool errOpen = true;
  while (in.get() >= 0 || outOpen || errOpen) {
    if (in.get() >= 0 && written == input.size()) {
      in.reset();
      continue;
    }
    pollfd fds[] = {{in.get(), POLLOUT, 0}, {outOpen ? out : -1, POLLIN, 0}, {err, POLLIN, 0}};
    if (!errOpen)
      fds[2].fd = -1;
    const int ready = ::poll(fds, 3, -1);
    check(ready >= 0 || errno == EINTR, "poll");
    if (ready <= 0)
      continue;
    if (fds[0].revents != 0) {
      const ssize_t count = ::write(in.get(), input.data() + written, input.size() - written);
      if (count > 0)
        written += static_cast<std::size_t>(count);
      else if (errno == EPIPE)
        in.reset();
      else
        check(errno == EAGAIN || errno == EINTR, "write to the child");
    }
    if (fds[1].revents != 0)
      outOpen = readSome(out, output);
    if (fds[2].revents != 0)
      errOpen = readSome(err, error);
  }
}

/// How long a terminal session waits for output before taking it as held back: long enough for any
/// loaded machine, since a program that holds output back would wait for ever.
constexpr int kPatienceMs = 10000;

/// Reads from \p fd until \p size bytes have come, or nothing more comes for kPatienceMs.
std::string readBytes(int fd, std::size_t size) {
  std::string bytes;
  char block[4096];
  while (bytes.size() < size) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, kPatienceMs) <= 0)
      break;
    const ssize_t count = ::read(fd, block, std::min(sizeof block, size - bytes.size()));
    if (count <= 0)
      break;
    bytes.append(block, static_cast<std::size_t>(count));
  }
  return bytes;
}

} // namespace

bool runsUnderEmulator() {
  const char *emulator = std::getenv("NAMARI_EMULATOR");
  return emulator != nullptr && *emulator != '\0';
}

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

pid_t startNamari(const ChildSetup &setup) {
  // A child that ends before taking all its input must not kill the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string> words = commandWords(setup.command);
  std::vector<char *> argv;
  for (const std::string &word : words)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  check(child >= 0, "fork");
  if (child > 0)
    return child;

  // In the child: only async-signal-safe calls until exec.
  bool ok = ::dup2(setup.input, STDIN_FILENO) >= 0 && ::dup2(setup.error, STDERR_FILENO) >= 0;
  if (setup.output >= 0)
    ok = ok && ::dup2(setup.output, STDOUT_FILENO) >= 0;
  else
    ::close(STDOUT_FILENO);
  ::signal(SIGPIPE, setup.ignoreSigpipe ? SIG_IGN : SIG_DFL);
  if (setup.addressSpaceLimit != 0) {
    const rlimit limit{setup.addressSpaceLimit, setup.addressSpaceLimit};
    ok = ok && ::setrlimit(RLIMIT_AS, &limit) == 0;
  }
  if (!setup.command.directory.empty())
    ok = ok && ::chdir(setup.command.directory.c_str()) == 0;
  if (ok)
    ::execvp(argv[0], argv.data());
  ::_exit(127);
}

int waitForChild(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    check(errno == EINTR, "waitpid");
  return status;
}

std::string statusText(int status) {
  if (WIFEXITED(status))
    return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status))
    return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

RunResult runNamari(const std::string &input, const RunSetup &setup) {
  Descriptor in;      // the child's standard input
  Descriptor feed;    // our end of an input pipe
  Descriptor out;     // the child's standard output
  Descriptor collect; // our end of an output pipe, or the output file
  switch (setup.from) {
  case InputFrom::kPipe: {
    Pipe pipe = makePipe();
    in = std::move(pipe.read);
    feed = std::move(pipe.write);
    break;
  }
  case InputFrom::kFile:
    in = makeTemporaryFile();
    writeAll(in.get(), input);
    check(::lseek(in.get(), 0, SEEK_SET) == 0, "lseek");
    break;
  case InputFrom::kDirectory:
    in = Descriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    check(in.get() >= 0, "open /");
    break;
  }
  switch (setup.to) {
  case OutputTo::kPipe:
  case OutputTo::kVanishedReader: {
    Pipe pipe = makePipe();
    out = std::move(pipe.write);
    collect = std::move(pipe.read);
    if (setup.to == OutputTo::kVanishedReader)
      collect.reset();
    break;
  }
  case OutputTo::kFile:
    out = makeTemporaryFile();
    collect = Descriptor(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));
    check(collect.get() >= 0, "fcntl");
    break;
  case OutputTo::kFullDevice:
    out = Descriptor(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    check(out.get() >= 0, "open /dev/full");
    break;
  case OutputTo::kClosed:
    break;
  }
  Pipe err = makePipe();

  const pid_t child = startNamari({in.get(), out.get(), err.write.get(), setup.ignoreSigpipe,
                                   setup.addressSpaceLimit, setup.command});
  // The child shares the input file's offset, which afterwards tells how far it read.
  Descriptor inputFile;
  if (setup.from == InputFrom::kFile)
    inputFile = std::move(in);
  in.reset();
  out.reset();
  err.write.reset();

  RunResult result;
  const bool outputIsPipe = setup.to == OutputTo::kPipe;
  exchange(std::move(feed), input, outputIsPipe ? collect.get() : -1, result.output, err.read.get(),
           result.error);
  result.status = statusText(waitForChild(child));
  if (setup.to == OutputTo::kFile)
    result.output = readFile(collect.get());
  if (inputFile.get() >= 0)
    result.inputRead = static_cast<long>(::lseek(inputFile.get(), 0, SEEK_CUR));
  return result;
}

} // namespace namari

namespace namari {

TerminalSession runAtTerminal(const Command &command,
                              std::span<const std::pair<std::string, std::string>> typed,
                              bool endInput) {
  int terminalFd = -1;
  int deviceFd = -1;
  check(::openpty(&terminalFd, &deviceFd, nullptr, nullptr, nullptr) == 0, "openpty");
  Descriptor terminal(terminalFd);
  Descriptor device(deviceFd);
  ::fcntl(terminal.get(), F_SETFD, FD_CLOEXEC);
  ::fcntl(device.get(), F_SETFD, FD_CLOEXEC);
  // Raw mode: the terminal passes the program's bytes through as they are.
  termios settings{};
  check(::tcgetattr(device.get(), &settings) == 0, "tcgetattr");
  ::cfmakeraw(&settings);
  check(::tcsetattr(device.get(), TCSANOW, &settings) == 0, "tcsetattr");
  Pipe input = makePipe();
  Pipe error = makePipe();

  const pid_t child =
      startNamari({input.read.get(), device.get(), error.write.get(), false, 0, command});
  input.read.reset();
  device.reset();
  error.write.reset();

  TerminalSession session;
  for (const auto &[keys, shown] : typed) {
    writeAll(input.write.get(), keys);
    session.shown.push_back(readBytes(terminal.get(), shown.size()));
  }
  if (endInput)
    input.write.reset();
  // The program's end hangs the terminal up; after that a read reports an error or the end.
  pollfd hangUp{terminal.get(), POLLHUP, 0};
  session.ended = ::poll(&hangUp, 1, kPatienceMs) > 0;
  if (!session.ended)
    ::kill(child, SIGKILL);
  char rest[4096];
  for (ssize_t count; (count = ::read(terminal.get(), rest, sizeof rest)) > 0;)
    session.afterwards.append(rest, static_cast<std::size_t>(count));
  session.status = statusText(waitForChild(child));
  while (readSome(error.read.get(), session.error)) {
  }
  return session;
}

} // namespace namari
