#include "utf8_dictionaries.h"

#include "platform.h"
#include "utf8_program.h"

#include <cerrno>
#include <new>

namespace namari {

namespace {

struct FindingsDeleter {
  void operator()(namari_findings *findings) const noexcept { namari_findings_free(findings); }
};
using FindingsPtr = std::unique_ptr<namari_findings, FindingsDeleter>;

/// The findings of the dictionary text \p text. Throws std::bad_alloc when memory runs out.
FindingsPtr check(const std::string &text) {
  FindingsPtr findings(namari_check(NAMARI_UTF8, text.data(), text.size()));
  if (!findings)
    throw std::bad_alloc();
  return findings;
}

/// Where a finding is: the file, and its line when it has one.
std::string place(const std::string &name, std::size_t line) {
  return line != 0 ? name + ":" + std::to_string(line) : name;
}

/// Reports the wrong lines of \p text, the file \p name, which loading refused at \p refused: that
/// one first, as loading found it, then the others that checking finds after it, up to
/// kMostWrongLinesReported in all, and then how many more there are.
void reportWrongLines(const std::string &name, const std::string &text,
                      const namari_load_error &refused) {
  report(place(name, refused.line) + ": " + refused.reason);
  const FindingsPtr findings = check(text);
  std::size_t reported = 1;
  std::size_t more = 0;
  namari_finding finding{};
  for (std::size_t i = 0; namari_finding_at(findings.get(), i, &finding) == 0; ++i) {
    if (finding.warning != 0 || finding.line <= refused.line)
      continue;
    if (reported == kMostWrongLinesReported) {
      ++more;
      continue;
    }
    report(place(name, finding.line) + ": " + finding.reason);
    ++reported;
  }
  if (more > 0)
    report(name + ": " + std::to_string(more) + (more == 1 ? " more error" : " more errors"));
}

} // namespace

DictionaryPtr loadDictionary(bool builtin, const std::vector<std::string> &names) {
  DictionaryPtr dictionary(
      namari_dictionary_new(NAMARI_UTF8, builtin ? NAMARI_DICTIONARY_BUILTIN : 0));
  if (!dictionary) {
    report(reason(errno));
    return nullptr;
  }
  std::string text;
  for (const std::string &name : names) {
    if (const int error = readWholeFile(name, text); error != 0) {
      report(name + ": " + reason(error));
      return nullptr;
    }
    namari_load_error wrong{};
    if (namari_dictionary_load(dictionary.get(), text.data(), text.size(), &wrong) ==
        NAMARI_ERROR) {
      // Wrong lines, or memory that ran out.
      if (errno == ENOMEM || wrong.reason == nullptr)
        report(name + ": " + reason(errno));
      else
        reportWrongLines(name, text, wrong);
      return nullptr;
    }
  }
  // The dictionary keeps its own copy of the pairs: the file's bytes can go before the index is
  // made, which is when the most memory is in use.
  std::string().swap(text);
  // The index is made when the dictionary is first used: make it here, so that memory running out
  // for it is reported as part of loading, before any input is read.
  if (namari_phrase_count_with(dictionary.get()) == NAMARI_ERROR) {
    report(reason(errno));
    return nullptr;
  }
  return dictionary;
}

int checkDictionaries(const std::vector<std::string> &names) {
  int status = 0;
  std::string text;
  for (const std::string &name : names) {
    if (const int error = readWholeFile(name, text); error != 0) {
      report(name + ": " + reason(error));
      status = kUsageError;
      continue;
    }
    const FindingsPtr findings = check(text);
    namari_finding finding{};
    for (std::size_t i = 0; namari_finding_at(findings.get(), i, &finding) == 0; ++i) {
      report(place(name, finding.line) + (finding.warning != 0 ? ": warning: " : ": ") +
             finding.reason);
      if (finding.warning == 0)
        status = kUsageError;
    }
  }
  return status;
}

} // namespace namari
