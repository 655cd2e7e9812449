// Runs the namari program as a child process, with its standard streams joined to pipes, files,
// devices or a terminal, and collects what it writes and how it ended.
#ifndef NAMARI_TESTS_NAMARI_PROCESS_H
#define NAMARI_TESTS_NAMARI_PROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace namari {

/// True when NAMARI_EMULATOR is set: the program then runs under an emulator such as wine, where
/// terminals and signals do not behave as on the host.
bool runsUnderEmulator();

/// The standard streams and settings of one child. The descriptors stay open in the caller.
struct ChildSetup {
  int input = -1;  ///< becomes standard input
  int output = -1; ///< becomes standard output; -1 leaves standard output closed
  int error = -1;  ///< becomes standard error
  bool ignoreSigpipe = false;
  std::size_t addressSpaceLimit = 0; ///< bytes the child may map; 0 for no limit
};

/// Starts the program (NAMARI_BIN, or the one built here, after the NAMARI_EMULATOR command
/// words) with \p setup, and returns its process id.
pid_t startNamari(const ChildSetup &setup);

/// Waits for \p child to end and returns its wait status.
int waitForChild(pid_t child);

/// A wait status in words: "exit 0", "signal 13".
std::string statusText(int status);

/// Where runNamari takes standard input from.
enum class InputFrom { kPipe, kFile, kDirectory };

/// Where runNamari sends standard output. kVanishedReader is a pipe whose reading end is closed
/// before the program starts.
enum class OutputTo { kPipe, kFile, kFullDevice, kClosed, kVanishedReader };

struct RunSetup {
  InputFrom from = InputFrom::kPipe;
  OutputTo to = OutputTo::kPipe;
  bool ignoreSigpipe = false;
  std::size_t addressSpaceLimit = 0;
};

struct RunResult {
  std::string output;  ///< standard output, when it went to a pipe or a file
  std::string error;   ///< standard error
  std::string status;  ///< statusText of the wait status
  long inputRead = -1; ///< how far the input file was read; -1 unless from a file
};

/// Runs the program on \p input until it ends; the input is written while the output is read, so
/// neither side can fill its pipe and stall the other.
RunResult runNamari(const std::string &input, const RunSetup &setup = {});

} // namespace namari

#endif // NAMARI_TESTS_NAMARI_PROCESS_H
