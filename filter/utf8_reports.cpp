#include "utf8_reports.h"

#include "buffer_sizes.h"
#include "match_scanner.h"
#include "platform.h"
#include "utf8_program.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

namespace namari {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The pairs of \p dictionary in its order: by phrase, in byte order.
std::vector<namari_phrase> pairsOf(const namari_dictionary *dictionary) {
  std::vector<namari_phrase> pairs(namari_phrase_count_with(dictionary));
  for (std::size_t i = 0; i < pairs.size(); ++i)
    namari_phrase_at_with(dictionary, i, &pairs[i]);
  return pairs;
}

std::string_view phraseOf(const namari_phrase &pair) { return {pair.from, pair.from_length}; }
std::string_view replacementOf(const namari_phrase &pair) { return {pair.to, pair.to_length}; }

/// Scans each input of \p operands in turn with \p scanner, whose findings go to \p output; the
/// exit status. \p name is set to the name of the input being scanned, as the messages give it.
int scanInputs(MatchScanner &scanner, const std::vector<std::string> &operands, TextOutput &output,
               std::string &name) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kUtf8ReadSize);
  int status = 0;
  for (const std::string &operand : operands) {
    const bool standardInput = operand == "-";
    name = standardInput ? std::string("(standard input)") : operand;
    int descriptor = standardInput ? kStandardInputDescriptor : openInputFile(operand);
    if (descriptor < 0) {
      report(operand + ": " + reason(errno));
      status = 1;
      continue;
    }
    long count = 0;
    while ((count = readText(&descriptor, buffer.get(), kUtf8ReadSize)) > 0) {
      scanner.feed(buffer.get(), static_cast<std::size_t>(count));
      if (!output.write())
        break;
    }
    const int readError = count < 0 ? errno : 0;
    if (!standardInput)
      closeInputFile(descriptor);
    // A failed read ends the input there, as in the conversion.
    scanner.end();
    if (!output.write())
      return 1;
    if (readError != 0) {
      report(operand + ": " + reason(readError));
      status = 1;
    }
  }
  return output.flush() ? status : 1;
}

struct MatchLines {
  TextOutput output;
  std::string name;
};

void writeMatchLine(void *context, const FoundMatch &match) {
  auto &lines = *static_cast<MatchLines *>(context);
  std::string &text = lines.output.text();
  text += lines.name;
  text += ':';
  text += std::to_string(match.line);
  text += ':';
  text += std::to_string(match.column);
  text += ": ";
  appendPairLine(text, match.phrase, match.replacement);
}

struct PairCounts {
  std::vector<namari_phrase> pairs;
  std::vector<std::size_t> counts; // by the pairs' index
};

void countMatch(void *context, const FoundMatch &match) {
  auto &tally = *static_cast<PairCounts *>(context);
  const auto found = std::lower_bound(
      tally.pairs.begin(), tally.pairs.end(), match.phrase,
      [](const namari_phrase &pair, std::string_view phrase) { return phraseOf(pair) < phrase; });
  // The phrase is the dictionary's own, so it is found.
  if (found != tally.pairs.end())
    ++tally.counts[static_cast<std::size_t>(found - tally.pairs.begin())];
}

} // namespace

int listPairs(const namari_dictionary *dictionary) {
  TextOutput output(false);
  const std::vector<namari_phrase> pairs = pairsOf(dictionary);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // A reader skips one byte order mark at the start of a file: a first phrase that begins with
    // U+FEFF keeps it behind one more.
    if (i == 0 && phraseOf(pairs[i]).starts_with(kByteOrderMark))
      output.text() += kByteOrderMark;
    appendPairLine(output.text(), phraseOf(pairs[i]), replacementOf(pairs[i]));
    if (!output.write())
      return 1;
  }
  return output.flush() ? 0 : 1;
}

int listMatches(const namari_dictionary *dictionary, const std::vector<std::string> &operands) {
  MatchLines lines{TextOutput(standardOutputIsTerminal()), {}};
  MatchScanner scanner(dictionary, writeMatchLine, &lines, true);
  return scanInputs(scanner, operands, lines.output, lines.name);
}

int countMatches(const namari_dictionary *dictionary, const std::vector<std::string> &operands) {
  PairCounts tally{pairsOf(dictionary), {}};
  tally.counts.assign(tally.pairs.size(), 0);
  MatchScanner scanner(dictionary, countMatch, &tally, false);
  TextOutput output(false);
  std::string name;
  const int status = scanInputs(scanner, operands, output, name);
  for (std::size_t i = 0; i < tally.pairs.size(); ++i) {
    output.text() += std::to_string(tally.counts[i]);
    output.text() += '\t';
    appendPairLine(output.text(), phraseOf(tally.pairs[i]), replacementOf(tally.pairs[i]));
    if (!output.write())
      return 1;
  }
  return output.flush() ? status : 1;
}

} // namespace namari
