#include "utf8_reference_converter.h"

#include "sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

// Why the view through code page 932 gives what convertUtf8 must give.
//
// For text that code page 932 holds it is namari's own conversion, by definition. Everything else
// must pass unchanged, begin no phrase and break any phrase it stands inside: a placeholder byte
// that no key holds does exactly that in the reference converter, which copies it as a character
// of its own. The placeholder is one code page 932 character, so the reference converter's
// character boundaries are those of the UTF-8 line, and each step reads whole UTF-8 characters.
//
// Which characters pass through. Some code page 932 characters have two Unicode forms, and iconv
// gives back only one of them: glibc takes ¢ U+00A2 and ￠ U+FFE0 both to 0x81 0x91 and gives back
// ￠, and likewise ￡ ¬ ― ‖ − 〜 (U+00A3 U+00AC U+2014 U+2016 U+2212 U+301C); ¥ U+00A5 and ‾ U+203E
// become the ASCII bytes \ and ~; the tag characters U+E0000-U+E007F are dropped without a word.
// Such a character is set aside like one that code page 932 cannot hold, not kept out of the
// generators. Seen through code page 932 it would be its other form: 〜 U+301C would come back as
// ～ U+FF5E, and it would match a key where only that other form stands. convertUtf8 reads code
// points, and no key holds these (the tests check that every key, alone, converts to its
// replacement here, which fails if a key character is set aside), so it must keep them unchanged
// and let them break a phrase, as a set-aside character does; the generators make them so that the
// tests see it.
namespace namari {
namespace {

constexpr char kPlaceholder = '\x01';

unsigned byteAt(std::string_view text, std::size_t offset) {
  return static_cast<unsigned char>(text[offset]);
}

// Unicode's table of well-formed byte sequences (Table 3-7): the lead byte's range, the range of
// the byte after it, and the sequence's length. Every further byte is 0x80-0xBF.
struct WellFormedRow {
  unsigned leadLow, leadHigh;
  unsigned secondLow, secondHigh;
  std::size_t length;
};

constexpr WellFormedRow kWellFormed[] = {
    {0x00, 0x7F, 0x00, 0x00, 1}, //
    {0xC2, 0xDF, 0x80, 0xBF, 2}, //
    {0xE0, 0xE0, 0xA0, 0xBF, 3}, //
    {0xE1, 0xEC, 0x80, 0xBF, 3}, //
    {0xED, 0xED, 0x80, 0x9F, 3}, //
    {0xEE, 0xEF, 0x80, 0xBF, 3}, //
    {0xF0, 0xF0, 0x90, 0xBF, 4}, //
    {0xF1, 0xF3, 0x80, 0xBF, 4}, //
    {0xF4, 0xF4, 0x80, 0x8F, 4}, //
};

// The C library's converters between UTF-8 and code page 932, opened once, and what it was found
// to do with each character asked about.
class Cp932 {
public:
  Cp932() : toCp932_(iconv_open("CP932", "UTF-8")), fromCp932_(iconv_open("UTF-8", "CP932")) {
    if (toCp932_ == kFailed || fromCp932_ == kFailed)
      throw std::runtime_error("iconv cannot convert between UTF-8 and CP932 here");
  }
  ~Cp932() {
    if (toCp932_ != kFailed)
      iconv_close(toCp932_);
    if (fromCp932_ != kFailed)
      iconv_close(fromCp932_);
  }
  Cp932(const Cp932 &) = delete;
  Cp932 &operator=(const Cp932 &) = delete;

  /// The code page 932 form of \p character, when it passes through (see passesThroughCp932).
  const std::optional<std::string> &passingForm(std::string_view character) {
    const auto known = passing_.find(character);
    if (known != passing_.end())
      return known->second;
    return passing_.emplace(std::string(character), findPassingForm(character)).first->second;
  }

  /// \p text, whole code page 932 characters, in UTF-8.
  std::string toUtf8(std::string_view text) {
    std::string utf8;
    if (!convert(fromCp932_, text, utf8))
      throw std::runtime_error("iconv cannot take the reference's output back to UTF-8");
    return utf8;
  }

private:
  static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

  std::optional<std::string> findPassingForm(std::string_view character) {
    std::string form;
    if (character == std::string_view("\0", 1) || character == std::string_view(&kPlaceholder, 1) ||
        !convert(toCp932_, character, form))
      return std::nullopt;
    // One whole character as namari reads code page 932, so that it neither joins the next one
    // nor stands for two (tag characters come out as nothing at all).
    const bool oneByte = form.size() == 1 && !isLeadByte(static_cast<unsigned char>(form[0])) &&
                         form[0] != '\0' && form[0] != kPlaceholder;
    const bool twoBytes =
        form.size() == 2 && isLeadByte(static_cast<unsigned char>(form[0])) && form[1] != '\0';
    std::string back;
    if (!(oneByte || twoBytes) || !convert(fromCp932_, form, back) || back != character)
      return std::nullopt;
    return form;
  }

  // The whole of \p in through \p cd, from its initial state; false if iconv stops short.
  static bool convert(iconv_t cd, std::string_view in, std::string &out) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input(in);
    out.assign(4 * input.size() + 16, '\0');
    char *inPtr = input.data();
    std::size_t inLeft = input.size();
    char *outPtr = out.data();
    std::size_t outLeft = out.size();
    const auto failed = static_cast<std::size_t>(-1);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == failed || inLeft != 0 ||
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == failed)
      return false;
    out.resize(out.size() - outLeft);
    return true;
  }

  iconv_t toCp932_;
  iconv_t fromCp932_;
  std::map<std::string, std::optional<std::string>, std::less<>> passing_;
};

Cp932 &cp932() {
  static Cp932 converters;
  return converters;
}

} // namespace

std::size_t wellFormedLength(std::string_view rest) {
  const unsigned lead = byteAt(rest, 0);
  for (const WellFormedRow &row : kWellFormed) {
    if (lead < row.leadLow || lead > row.leadHigh)
      continue;
    if (rest.size() < row.length)
      return 0;
    for (std::size_t i = 1; i < row.length; ++i) {
      const unsigned low = i == 1 ? row.secondLow : 0x80;
      const unsigned high = i == 1 ? row.secondHigh : 0xBF;
      if (byteAt(rest, i) < low || byteAt(rest, i) > high)
        return 0;
    }
    return row.length;
  }
  return 0;
}

bool passesThroughCp932(std::string_view character) {
  return cp932().passingForm(character).has_value();
}

std::vector<ReferenceStep> utf8ReferenceSteps(std::string_view line) {
  Cp932 &converters = cp932();

  // The line in code page 932, with placeholders; for each of its character boundaries, the offset
  // in the UTF-8 line where that character begins.
  std::string sjisLine;
  std::vector<std::size_t> utf8Offset(1, 0);
  std::vector<std::string> setAside;
  for (std::size_t offset = 0; offset < line.size();) {
    const std::size_t length = std::max<std::size_t>(wellFormedLength(line.substr(offset)), 1);
    const std::string_view character = line.substr(offset, length);
    const std::optional<std::string> &form = converters.passingForm(character);
    if (form) {
      sjisLine += *form;
    } else {
      sjisLine += kPlaceholder;
      setAside.emplace_back(character);
    }
    offset += length;
    utf8Offset.resize(sjisLine.size() + 1, 0);
    utf8Offset.back() = offset;
  }
  // A step that ended inside a code page 932 character would find 0 here: only the first entry,
  // offset 0, can hold it legitimately.
  const auto boundary = [&](std::size_t sjisOffset) {
    if (sjisOffset != 0 && utf8Offset[sjisOffset] == 0)
      throw std::logic_error("a reference step ended inside a character");
    return utf8Offset[sjisOffset];
  };

  std::vector<ReferenceStep> steps;
  std::size_t sjisAt = 0;
  std::size_t nextSetAside = 0;
  for (const ReferenceStep &sjisStep :
       referenceSteps(sjisLine, kPhraseTable, AtLineEnd::kStopsPhrase)) {
    std::string piece;
    for (const char byte : converters.toUtf8(sjisStep.piece)) {
      if (byte != kPlaceholder) {
        piece += byte;
      } else if (nextSetAside < setAside.size()) {
        piece += setAside[nextSetAside++];
      } else {
        throw std::logic_error("more placeholders came back than were set aside");
      }
    }
    const std::size_t utf8At = boundary(sjisAt);
    sjisAt += sjisStep.read;
    steps.push_back({std::move(piece), boundary(sjisAt) - utf8At});
  }
  if (nextSetAside != setAside.size() || sjisAt != sjisLine.size())
    throw std::logic_error("the reference's steps do not cover the line");
  return steps;
}

std::string utf8ReferenceConvert(std::string_view line) {
  return joinSteps(utf8ReferenceSteps(line)).piece;
}

} // namespace namari
