// What namari-utf8 writes instead of the conversion: the dictionary in use (--list), each replaced
// phrase of the inputs (--matches), and how many times each pair was replaced (--stats).
#ifndef NAMARI_FILTER_UTF8_REPORTS_H
#define NAMARI_FILTER_UTF8_REPORTS_H

#include <namari/namari.h>

#include <string>
#include <vector>

namespace namari {

/// Writes every pair of \p dictionary to standard output in the dictionary file format, so that the
/// listing loaded with no built-in pairs gives the same dictionary; the exit status.
int listPairs(const namari_dictionary *dictionary);

/// Writes a line for each phrase that \p dictionary replaces in the inputs \p operands (- for
/// standard input), in input order: NAME:LINE:COLUMN: PHRASE<TAB>REPLACEMENT, the pair's part a
/// dictionary line. The exit status, as the conversion's.
int listMatches(const namari_dictionary *dictionary, const std::vector<std::string> &operands);

/// Writes every pair of \p dictionary in its order, each as COUNT<TAB>PHRASE<TAB>REPLACEMENT with
/// COUNT how many times it was replaced in the inputs \p operands. The exit status, as the
/// conversion's.
int countMatches(const namari_dictionary *dictionary, const std::vector<std::string> &operands);

} // namespace namari

#endif // NAMARI_FILTER_UTF8_REPORTS_H
