/*
 * Sends messages to standard error and text to standard output. TextOutput collects text for
 * print() and remembers a failure, so that it reports a write error only once.
 */
#include "utf8_program.h"

#include "platform.h"

#include <cstring>

namespace namari {

void report(const std::string &what) { writeTextToStandardError("namari-utf8: " + what + "\n"); }

int reportWrongOption(const std::string &what) {
  report(what + "\nTry 'namari-utf8 --help' for more information.");
  return kUsageError;
}

// Copies the text, since a later strerror call may overwrite it.
std::string reason(int error) { return std::strerror(error); }

int print(std::string_view text) {
  const int error = writeTextToStandardOutput(nullptr, text.data(), text.size());
  if (error == 0)
    return 0;
  report("write error: " + reason(error));
  return 1;
}

void appendPairLine(std::string &text, std::string_view phrase, std::string_view replacement) {
  text += phrase;
  text += '\t';
  text += replacement;
  text += replacement.ends_with('\r') ? "\r\n" : "\n";
}

bool TextOutput::write() {
  if (failed_)
    return false;
  // Text is added before this test, so a block can exceed kBlock: 65535 bytes wait, 65536 go out.
  if (!eachPiece_ && text_.size() < kBlock)
    return true;
  return flush();
}

bool TextOutput::flush() {
  if (failed_)
    return false;
  if (text_.empty())
    return true;
  failed_ = print(text_) != 0;
  text_.clear();
  return !failed_;
}

} // namespace namari
