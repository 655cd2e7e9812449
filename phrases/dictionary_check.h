// The findings of a dictionary text: every line that loading refuses, and the lines that load but
// most likely do not do what their writer meant.
#ifndef NAMARI_PHRASES_DICTIONARY_CHECK_H
#define NAMARI_PHRASES_DICTIONARY_CHECK_H

#include "buffer.h"
#include "dictionary.h"

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace namari {

/// One finding: a line that loading refuses (an error), or a warning.
struct Finding {
  std::size_t line; ///< 1-based; 0 for the text as a whole
  const char *reason;
  bool warning;
};

/// The findings of one text, in line order, as each line is read. Trivially
/// destructible; release() frees what it holds.
class DictionaryFindings {
public:
  /// Checks \p text, a dictionary text in \p encoding. False when memory ran out.
  bool check(TextEncoding encoding, std::string_view text) noexcept;

  [[nodiscard]] std::size_t size() const noexcept { return records_.size(); }
  /// The finding at \p index; its reason lives as long as these findings.
  [[nodiscard]] Finding at(std::size_t index) const noexcept;

  void release() noexcept;

private:
  struct Record {
    std::size_t line;
    const char *reason; ///< static, or null for one written into text_
    std::size_t textAt; ///< where in text_ that one begins
    bool warning;
  };

  bool add(std::size_t line, const char *reason, bool warning) noexcept;
  bool addGivenAgain(std::size_t line, std::size_t earlier) noexcept;
  bool warnOfSpaces(TextEncoding encoding, std::size_t line, std::string_view phrase,
                    std::string_view replacement) noexcept;

  Buffer<Record> records_;
  Buffer<char> text_; // the reasons that name a line, each followed by a 0x00
};

static_assert(std::is_trivially_destructible_v<DictionaryFindings>);

} // namespace namari

#endif // NAMARI_PHRASES_DICTIONARY_CHECK_H
