// What the parts of namari-utf8 share: its messages, its exit statuses and its output of text.
#ifndef NAMARI_FILTER_UTF8_PROGRAM_H
#define NAMARI_FILTER_UTF8_PROGRAM_H

#include <string>
#include <string_view>

namespace namari {

/// The exit status of a wrong option, or of a dictionary that cannot be loaded or is wrong.
inline constexpr int kUsageError = 2;

/// Reports \p what on standard error as one line, after the program's name.
void report(const std::string &what);

/// Reports a wrong option, with the hint to --help; the exit status.
int reportWrongOption(const std::string &what);

/// The text of errno value \p error.
std::string reason(int error);

/// Writes \p text to standard output; the exit status.
int print(std::string_view text);

/// Appends the dictionary line of a pair to \p text: the phrase, a TAB, the replacement and an LF.
/// A reader drops the CR of a CR LF line end, so a replacement that ends in CR is followed by one
/// more; the line then loads back as the same pair.
void appendPairLine(std::string &text, std::string_view phrase, std::string_view replacement);

/// Text for standard output, collected and written in large blocks.
class TextOutput {
public:
  /// \p eachPiece: what is collected goes out at every write(), not only in large blocks (output
  /// to a terminal).
  explicit TextOutput(bool eachPiece) noexcept : eachPiece_(eachPiece) {}

  /// Where the text is collected.
  std::string &text() noexcept { return text_; }

  /// Writes out what is collected once it fills a block, or at every piece; reports a failure.
  /// False when this or an earlier write failed.
  bool write();

  /// Writes out everything collected; reports a failure. False when this or an earlier write
  /// failed.
  bool flush();

private:
  static constexpr std::size_t kBlock = std::size_t{64} * 1024;
  std::string text_;
  bool eachPiece_;
  bool failed_ = false;
};

} // namespace namari

#endif // NAMARI_FILTER_UTF8_PROGRAM_H
