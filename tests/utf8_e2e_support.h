// What the end-to-end tests of namari-utf8 share: a directory of named files to run it in, the run
// itself, and the messages it writes.
#ifndef NAMARI_TESTS_UTF8_E2E_SUPPORT_H
#define NAMARI_TESTS_UTF8_E2E_SUPPORT_H

#include "namari_process.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace namari {

/// A directory of named input files, removed again at the end of the test.
class InputFiles {
public:
  explicit InputFiles(const std::map<std::string, std::string> &files) {
    const char *temporary = std::getenv("TMPDIR");
    std::string name = std::string(temporary != nullptr ? temporary : "/tmp") + "/namari-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
      throw std::filesystem::filesystem_error("mkdtemp",
                                              std::error_code(errno, std::generic_category()));
    path_ = name;
    for (const auto &[file, bytes] : files) {
      if (bytes == kDirectory) {
        std::filesystem::create_directory(path_ / file);
        continue;
      }
      std::ofstream(path_ / file, std::ios::binary) << bytes;
    }
  }
  InputFiles(const InputFiles &) = delete;
  InputFiles &operator=(const InputFiles &) = delete;
  ~InputFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::string path() const { return path_.string(); }

  /// The content that makes a directory of that name instead of a file.
  static inline const std::string kDirectory = "<directory>";

private:
  std::filesystem::path path_;
};

/// Runs namari-utf8 with \p arguments on \p input, in \p directory when it is not empty.
inline RunResult runUtf8(const std::string &input, std::vector<std::string> arguments = {},
                         RunSetup setup = {}, const std::string &directory = {}) {
  setup.command = {Program::kNamariUtf8, std::move(arguments), directory};
  return runNamari(input, setup);
}

inline const std::string kMessageStart = "namari-utf8: ";

/// The message about \p what that failed with \p error.
inline std::string message(const std::string &what, int error) {
  return kMessageStart + what + ": " + std::strerror(error) + "\n";
}

/// What follows the message about a wrong option.
inline const std::string kWrongOption = "\nTry 'namari-utf8 --help' for more information.\n";

} // namespace namari

#endif // NAMARI_TESTS_UTF8_E2E_SUPPORT_H
