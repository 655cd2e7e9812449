// Fuzzing the dictionary text reader with hostile bytes, in both encodings.
//
// Loading must never crash and must keep its word: a wrong text names a line that it has and
// leaves the dictionary as it was; a good one gives pairs that are valid phrases of the encoding,
// and writing them out again as a dictionary text, one pair a line in the listed order, and
// loading that gives the same listing.
#include "fuzz_check.h"
#include "library_drivers.h"

#include <namari/namari.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace namari {
namespace {

using DictionaryPtr = std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)>;
using Listing = std::vector<std::pair<std::string, std::string>>;

Listing listing(const namari_dictionary *dictionary) {
  Listing pairs;
  namari_phrase phrase{};
  for (std::size_t i = 0; namari_phrase_at_with(dictionary, i, &phrase) == 0; ++i)
    pairs.emplace_back(std::string(phrase.from, phrase.from_length),
                       std::string(phrase.to, phrase.to_length));
  return pairs;
}

void loadOne(namari_encoding encoding, std::string_view text) {
  const DictionaryPtr dictionary(namari_dictionary_new(encoding, 0), namari_dictionary_free);
  fuzzCheck(dictionary != nullptr, "namari_dictionary_new failed");
  // Something in it before, which a wrong text must leave alone.
  fuzzCheck(namari_dictionary_add(dictionary.get(), "q", 1, "Q", 1) == 0, "adding q failed");
  const std::unique_ptr<char[]> copy = heapCopy(text);
  namari_load_error error{};
  const std::size_t pairs =
      namari_dictionary_load(dictionary.get(), copy.get(), text.size(), &error);
  if (pairs == NAMARI_ERROR) {
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    fuzzCheck(error.line >= 1 && error.line <= lines && error.reason != nullptr,
              "a wrong text named no line it has");
    fuzzCheck(listing(dictionary.get()) == Listing{{"q", "Q"}}, "a wrong text changed the pairs");
    return;
  }
  const Listing listed = listing(dictionary.get());
  fuzzCheck(listed.size() <= pairs + 1, "more pairs than were read");
  std::string written;
  for (const auto &[phrase, replacement] : listed) {
    fuzzCheck(!phrase.empty() && phrase.front() != '#' &&
                  phrase.find_first_of(std::string_view("\r\n\0\t", 4)) == std::string::npos,
              "a phrase that a dictionary text cannot have");
    fuzzCheck(replacement.find('\n') == std::string::npos, "an LF in a replacement");
    // A replacement that ends in CR keeps it through a CR LF line end.
    written += phrase + "\t" + replacement + (replacement.ends_with('\r') ? "\r\n" : "\n");
  }
  const DictionaryPtr again(namari_dictionary_new(encoding, 0), namari_dictionary_free);
  fuzzCheck(namari_dictionary_load(again.get(), written.data(), written.size(), nullptr) ==
                listed.size(),
            "a listing did not load back");
  fuzzCheck(listing(again.get()) == listed, "a listing loaded back is another dictionary");
}

} // namespace
} // namespace namari

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  namari::loadOne(NAMARI_UTF8, text);
  namari::loadOne(NAMARI_CP932, text);
  return 0;
}
