// Dictionaries of one's own, in bytes of input per second.
//   dictionary/builtinAsOwn      the built-in pairs and one more, read through the index made at
//                                run time, on the real text: against library/namari_convert, which
//                                reads the built-in pairs through tables made at compile time
//   dictionary/load50k           a dictionary text of 50,000 pairs loaded and indexed
//   dictionary/convert50k        the real text converted with those pairs and the built-in ones
// The 50,000 pairs are made here, the same every run: phrases of one to four of 3,000 common kanji,
// the shape of OpenCC's dictionaries (bench/opencc.sh measures those themselves against OpenCC).
#include "real_text.h"

#include <namari/namari.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace namari::bench {
namespace {

using DictionaryPtr = std::unique_ptr<namari_dictionary, void (*)(namari_dictionary *)>;

const std::string &pairs50k() {
  static const std::string text = [] {
    std::mt19937 engine(53000);
    std::uniform_int_distribution<unsigned> kanji(0x4E00, 0x4E00 + 3000);
    std::uniform_int_distribution<int> length(1, 4);
    const auto character = [&](std::string &into) {
      const unsigned value = kanji(engine);
      into += static_cast<char>(0xE0 | value >> 12);
      into += static_cast<char>(0x80 | (value >> 6 & 0x3F));
      into += static_cast<char>(0x80 | (value & 0x3F));
    };
    std::string pairs;
    for (int i = 0; i < 50000; ++i) {
      for (int n = length(engine); n > 0; --n)
        character(pairs);
      pairs += '\t';
      for (int n = length(engine); n > 0; --n)
        character(pairs);
      pairs += '\n';
    }
    return pairs;
  }();
  return text;
}

DictionaryPtr makeDictionary(const std::string &pairs) {
  DictionaryPtr dictionary(namari_dictionary_new(NAMARI_UTF8, NAMARI_DICTIONARY_BUILTIN),
                           namari_dictionary_free);
  if (!dictionary ||
      namari_dictionary_load(dictionary.get(), pairs.data(), pairs.size(), nullptr) == NAMARI_ERROR)
    return {nullptr, namari_dictionary_free};
  namari_phrase_count_with(dictionary.get()); // makes the index
  return dictionary;
}

void convertWith(benchmark::State &state, const namari_dictionary *dictionary) {
  const std::string &text = realText().utf8;
  std::vector<char> out(namari_max_converted_size_with(dictionary, text.size()));
  for (auto _ : state) {
    const std::size_t length =
        namari_convert_with(dictionary, text.data(), text.size(), out.data(), out.size());
    benchmark::DoNotOptimize(length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetLabel(realText().source);
}

void builtinAsOwn(benchmark::State &state) {
  const DictionaryPtr dictionary = makeDictionary("ZZZ\tzzz\n");
  convertWith(state, dictionary.get());
}

void load50k(benchmark::State &state) {
  const std::string &pairs = pairs50k();
  for (auto _ : state) {
    const DictionaryPtr dictionary = makeDictionary(pairs);
    benchmark::DoNotOptimize(dictionary.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}

void convert50k(benchmark::State &state) {
  const DictionaryPtr dictionary = makeDictionary(pairs50k());
  convertWith(state, dictionary.get());
}

BENCHMARK(builtinAsOwn)->Name("dictionary/builtinAsOwn")->Unit(benchmark::kMillisecond);
BENCHMARK(load50k)->Name("dictionary/load50k")->Unit(benchmark::kMillisecond);
BENCHMARK(convert50k)->Name("dictionary/convert50k")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace namari::bench
