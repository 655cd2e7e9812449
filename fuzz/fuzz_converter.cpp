// Differential fuzzing of convertLine against the reference converter.
//
// The input: byte 0 picks the table (bit 0: kPhraseTable, or a generated table seeded by the next
// four bytes) and how the line is read (bit 1: its bytes as they are, or tokens); byte 1 picks a
// small capacity; the rest makes the line. Tokens are byte pairs (kind, value) that let the fuzzer
// reach keys of any table without guessing their bytes:
//   kind % 4 == 0  the byte value itself
//   kind % 4 == 1  the key of the phrase entry (kind / 4 * 256 + value) modulo the entry count
//   kind % 4 == 2  that key without its last byte (a stray lead byte where it ends in a two-byte
//                  character)
//   kind % 4 == 3  that key without its first byte (a second byte where a character should begin)
//
// Each input is converted twice: into a heap buffer of exactly the size the table's growth
// promises, so AddressSanitizer sees any byte written past it, where the result must equal the
// reference; and into a heap buffer of a small capacity, where it must be the longest run of
// whole pieces of the reference that fits.
#include "converter.h"
#include "dictionary_generator.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "phrase_entry.h"
#include "phrase_table.h"
#include "reference_converter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

std::string lineFromTokens(FuzzInput &input, std::span<const PhraseEntry> table) {
  const std::span<const PhraseEntry> entries = table.first(table.size() - 1);
  std::string line;
  while (!input.empty()) {
    const unsigned kind = input.takeByte();
    const unsigned value = input.takeByte();
    if (kind % 4 == 0 || entries.empty()) {
      line += static_cast<char>(value);
      continue;
    }
    const std::string_view key = entries[(kind / 4 * 256 + value) % entries.size()].key;
    if (kind % 4 == 1)
      line += key;
    else if (kind % 4 == 2)
      line += key.substr(0, key.size() - 1);
    else
      line += key.substr(1);
  }
  return line;
}

bool isPhraseTable(std::span<const PhraseEntry> table) {
  return table.data() == std::data(kPhraseTable);
}

// Under kPhraseTable the overload and the buffer size that the driver uses.
std::size_t convert(const std::string &line, char *out, std::size_t capacity,
                    std::span<const PhraseEntry> table) {
  if (isPhraseTable(table))
    return convertLine(line.c_str(), out, capacity);
  return convertLine(line.c_str(), out, capacity, table);
}

std::size_t sufficientSize(std::size_t lineLength, std::span<const PhraseEntry> table) {
  if (isPhraseTable(table))
    return maxConvertedSize(lineLength);
  return maxConvertedLength(lineLength, maxGrowth(table)) + 1;
}

// Converts into exactly \p capacity bytes on the heap, so that AddressSanitizer reports a write
// one byte past them, and checks the result against \p expected.
void checkConversionWithin(const std::string &line, std::size_t capacity,
                           std::span<const PhraseEntry> table, std::string_view expected,
                           const char *what) {
  const std::unique_ptr<char[]> out(new char[capacity]);
  const std::size_t length = convert(line, out.get(), capacity, table);
  if (capacity == 0) {
    fuzzCheck(length == 0, "a buffer of 0 bytes holds no conversion");
    return;
  }
  fuzzCheck(length < capacity && out[length] == '\0', "no terminator at the returned length");
  fuzzCheckEqual({out.get(), length}, expected, what);
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  using namespace namari;
  FuzzInput input(data, size);
  const unsigned mode = input.takeByte();
  const unsigned capacityPick = input.takeByte();

  std::optional<GeneratedDictionary> generated;
  if (mode & 1) {
    generated.emplace(input.takeUint32());
    fuzzCheck(isValidDictionary(generated->table()), "the generator broke a dictionary rule");
  }
  const std::span<const PhraseEntry> table =
      generated ? generated->table() : std::span<const PhraseEntry>(kPhraseTable);
  const std::string line =
      (mode & 2) ? lineFromTokens(input, table) : std::string(input.takeRest());
  const std::size_t lineLength = std::string_view(line.c_str()).size();

  const std::vector<std::string> pieces = referencePieces(line, table);
  const std::string expected = joinPieces(pieces);
  checkConversionWithin(line, sufficientSize(lineLength, table), table, expected,
                        "convertLine differs from the reference");
  const std::size_t smallCapacity = capacityPick % (expected.size() + 2);
  checkConversionWithin(line, smallCapacity, table, joinPieces(pieces, smallCapacity),
                        "with a small capacity convertLine differs from the reference");
  return 0;
}
