#include "reference_converter.h"

#include <algorithm>

// Why trying every key gives what convertLine's walk over the ordered table gives.
//
// Let r be the rest of the line at a character boundary, and F the findable entries.
//
// Byte compare is character compare. A key is whole characters, so where r starts with a key's
// bytes, reading r with the lead-byte rule splits those bytes exactly as the key splits them, and
// the key ends on a character boundary of r. A lone lead byte at the end of r reads as lead * 256,
// which no key character equals (no key holds a 0x00 or ends in a lead byte), so it never matches.
//
// The walk keeps, at each depth d, exactly the entries of F whose first d bytes are the first d
// bytes of r: key order sorts by character value with a prefix first, so such entries form one run
// of positions, and within it those whose next character is the current character of r form a
// narrower run. The scan never passes the terminator entry (its empty key reads 0) nor position
// kLookupLimit, so entries outside F never join the run.
//
// - If some key of F is a prefix of r, the walk keeps it in the run up to the depth where it ends,
//   and at the first depth where any key of the run ends, that key stands at the run's start (a
//   prefix sorts first), so the walk reaches the backward choice. Every key of F that is a prefix
//   of r is still in the run then, a longer one at a higher position than a shorter one, equal keys
//   side by side; the backward choice takes the highest position that matches in full, which is
//   the longest key, and of equal keys the last one. That is longestKeyAt() below.
// - Otherwise the walk stops with an empty run (no match), or it reaches the end of r with a
//   non-empty run (end of line inside a partial key). The latter happens exactly when every
//   character of r was matched by a key of F that goes on past r: r is whole characters and a
//   proper prefix of a key of F. That is endsInsidePartialKey() below. Where the end of a line
//   stops a phrase as any other character does, that case is no match like any other.
// - No match copies one character and looks up again at the next character boundary, even when
//   several characters had matched: copyOneCharacter() below, with the converter's width rule for
//   a lead byte directly before the end of the line.
namespace namari {
namespace {

// The entries a lookup can find: those ahead of the first empty key and below kLookupLimit.
std::span<const PhraseEntry> findableEntries(std::span<const PhraseEntry> table) {
  std::size_t count = 0;
  while (count < table.size() && count < kLookupLimit && !table[count].key.empty())
    ++count;
  return table.first(count);
}

// The longest key that \p rest starts with; of equal keys the one at the highest position.
const PhraseEntry *longestKeyAt(std::string_view rest, std::span<const PhraseEntry> entries) {
  const PhraseEntry *best = nullptr;
  for (const PhraseEntry &entry : entries)
    if (rest.starts_with(entry.key) && (best == nullptr || entry.key.size() >= best->key.size()))
      best = &entry;
  return best;
}

bool endsInsidePartialKey(std::string_view rest, std::span<const PhraseEntry> entries) {
  return isWholeCharacters(rest) &&
         std::any_of(entries.begin(), entries.end(), [rest](const PhraseEntry &entry) {
           return entry.key.size() > rest.size() && entry.key.starts_with(rest);
         });
}

std::string_view copyOneCharacter(std::string_view rest) {
  const bool twoBytes = isLeadByte(static_cast<unsigned char>(rest[0])) && rest.size() > 1;
  return rest.substr(0, twoBytes ? 2 : 1);
}

} // namespace

std::vector<ReferenceStep> referenceSteps(std::string_view line, std::span<const PhraseEntry> table,
                                          AtLineEnd atEnd) {
  line = line.substr(0, line.find('\0'));
  const std::span<const PhraseEntry> entries = findableEntries(table);
  std::vector<ReferenceStep> steps;
  std::size_t position = 0;
  while (position < line.size()) {
    const std::string_view rest = line.substr(position);
    if (const PhraseEntry *entry = longestKeyAt(rest, entries)) {
      steps.push_back({std::string(entry->replacement), entry->key.size()});
    } else if (atEnd == AtLineEnd::kKeepsRest && endsInsidePartialKey(rest, entries)) {
      steps.push_back({std::string(rest), rest.size()});
    } else {
      const std::string_view character = copyOneCharacter(rest);
      steps.push_back({std::string(character), character.size()});
    }
    position += steps.back().read;
  }
  return steps;
}

std::vector<std::string> piecesOf(std::span<const ReferenceStep> steps) {
  std::vector<std::string> pieces;
  pieces.reserve(steps.size());
  for (const ReferenceStep &step : steps)
    pieces.push_back(step.piece);
  return pieces;
}

std::vector<std::string> referencePieces(std::string_view line, std::span<const PhraseEntry> table,
                                         AtLineEnd atEnd) {
  return piecesOf(referenceSteps(line, table, atEnd));
}

std::string joinPieces(std::span<const std::string> pieces, std::size_t capacity) {
  const std::size_t room = capacity == 0 ? 0 : capacity - 1;
  std::string converted;
  for (const std::string &piece : pieces) {
    if (piece.size() > room - converted.size())
      break;
    converted += piece;
  }
  return converted;
}

ReferenceStep joinSteps(std::span<const ReferenceStep> steps, std::size_t capacity) {
  const std::size_t room = capacity == 0 ? 0 : capacity - 1;
  ReferenceStep joined{{}, 0};
  for (const ReferenceStep &step : steps) {
    if (step.piece.size() > room - joined.piece.size())
      break;
    joined.piece += step.piece;
    joined.read += step.read;
  }
  return joined;
}

std::string referenceConvert(std::string_view line, std::span<const PhraseEntry> table,
                             AtLineEnd atEnd) {
  return joinPieces(referencePieces(line, table, atEnd));
}

std::string referenceConvertWithin(std::string_view line, std::size_t capacity,
                                   std::span<const PhraseEntry> table) {
  return joinPieces(referencePieces(line, table), capacity);
}

} // namespace namari
