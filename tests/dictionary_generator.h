// Random dictionaries that keep every rule of a dictionary, for comparing the converter with the
// reference converter on tables that the real one cannot show.
#ifndef NAMARI_TESTS_DICTIONARY_GENERATOR_H
#define NAMARI_TESTS_DICTIONARY_GENERATOR_H

#include "phrase_entry.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace namari {

/// A random table that passes isValidDictionary, drawn from a small alphabet so that keys and
/// lines built from it meet often.
///
/// The tables reach the corners of the lookup: equal keys side by side, keys that are prefixes of
/// others and keys that share long prefixes, ASCII, one-byte characters 0xA0-0xDF (where key order
/// and byte order disagree), two-byte characters whose second byte is itself a lead byte or a
/// one-byte character, empty replacements and replacements much longer than their keys. Some
/// tables hold only the terminator entry. The same seed always gives the same table.
///
/// The entries point into the object's own storage, so it can be neither copied nor moved.
class GeneratedDictionary {
public:
  explicit GeneratedDictionary(std::uint64_t seed);
  GeneratedDictionary(const GeneratedDictionary &) = delete;
  GeneratedDictionary &operator=(const GeneratedDictionary &) = delete;

  /// The entries in key order (a stable sort by compareKeys), the terminator entry last.
  std::span<const PhraseEntry> table() const noexcept { return entries_; }

  /// The characters the keys are made of, each one whole character.
  std::span<const std::string> alphabet() const noexcept { return alphabet_; }

private:
  std::vector<std::string> alphabet_;
  std::vector<std::string> strings_; // reserved up front: the entries' views must never move
  std::vector<PhraseEntry> entries_;
};

} // namespace namari

#endif // NAMARI_TESTS_DICTIONARY_GENERATOR_H
