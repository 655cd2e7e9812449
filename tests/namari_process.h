// Runs namari or namari-utf8 as a child process, with its standard streams joined to pipes, files,
// devices or a terminal, and collects what it writes and how it ended.
#ifndef NAMARI_TESTS_NAMARI_PROCESS_H
#define NAMARI_TESTS_NAMARI_PROCESS_H

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace namari {

/// True when NAMARI_EMULATOR is set: the program then runs under an emulator such as wine, where
/// terminals and signals do not behave as on the host.
bool runsUnderEmulator();

/// True when this test program is built with AddressSanitizer, whose shadow memory does not fit an
/// address space limit.
bool sanitized();

/// Which program a child runs: NAMARI_BIN or NAMARI_UTF8_BIN when set, or the one built here, after
/// the NAMARI_EMULATOR command words.
enum class Program { kNamari, kNamariUtf8 };

/// What a child runs, and where.
struct Command {
  Program program = Program::kNamari;
  std::vector<std::string> arguments; ///< after the program's name
  std::string directory;              ///< working directory; empty for the caller's
};

/// The standard streams and settings of one child. The descriptors stay open in the caller.
struct ChildSetup {
  int input = -1;  ///< becomes standard input
  int output = -1; ///< becomes standard output; -1 leaves standard output closed
  int error = -1;  ///< becomes standard error
  bool ignoreSigpipe = false;
  std::size_t addressSpaceLimit = 0; ///< bytes the child may map; 0 for no limit
  Command command = {};
};

/// Starts the program with \p setup, and returns its process id.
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
  Command command = {};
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

/// What a program showed at a terminal.
struct TerminalSession {
  std::vector<std::string> shown; ///< what the terminal showed after each piece was typed
  bool ended = false;             ///< the program ended (or was killed after a long wait)
  std::string afterwards;         ///< what the terminal showed after the last piece
  std::string error;              ///< standard error
  std::string status;             ///< statusText of the wait status
};

/// Runs \p command with standard output on a terminal, in raw mode so that bytes pass as they are,
/// and standard input on a pipe, as if typed. Types the first of each pair of \p typed, then waits
/// until the terminal has shown as many bytes as the second holds, or until nothing more has come
/// for a long while, before the next. Then ends the input when \p endInput says so, and waits for
/// the program to end; a program that has not ended after a long while is killed.
TerminalSession runAtTerminal(const Command &command,
                              std::span<const std::pair<std::string, std::string>> typed,
                              bool endInput);

} // namespace namari

#endif // NAMARI_TESTS_NAMARI_PROCESS_H
