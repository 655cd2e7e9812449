#include "line_reader.h"

#include <cerrno>
#include <cstring>

namespace namari {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1a';

/// Appends [begin, end) to \p line without its CR bytes. A CR usually stands once, just before
/// the LF, so copying the runs between CRs beats testing every byte.
void appendWithoutCarriageReturns(std::vector<char> &line, const char *begin, const char *end) {
  while (begin != end) {
    const auto *cr = static_cast<const char *>(
        std::memchr(begin, kCarriageReturn, static_cast<std::size_t>(end - begin)));
    const char *runEnd = cr != nullptr ? cr : end;
    line.insert(line.end(), begin, runEnd);
    begin = cr != nullptr ? cr + 1 : end;
  }
}

} // namespace

LineReader::LineReader(ReadFn read, void *context) noexcept : read_(read), context_(context) {}

LineStatus LineReader::readLine(std::vector<char> &line) {
  line.clear();
  for (;;) {
    if (begin_ == end_) {
      if (ended_)
        break;
      const long count = read_(context_, block_, kStreamBufferSize);
      if (count < 0) {
        // A line cut short by a failed read is not known to be whole, so it is not delivered.
        error_ = errno;
        ended_ = true;
        line.clear();
        return LineStatus::kReadError;
      }
      if (count == 0) {
        ended_ = true;
        break;
      }
      begin_ = 0;
      end_ = static_cast<std::size_t>(count);
      // Cutting the block at the mark and ending the input there means the mark and everything
      // after it are never seen, and nothing more is read.
      if (const void *mark = std::memchr(block_, kEndOfFileMark, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char *>(mark) - block_);
        ended_ = true;
      }
    }
    const char *begin = block_ + begin_;
    const char *end = block_ + end_;
    const auto *lf = static_cast<const char *>(
        std::memchr(begin, kLineFeed, static_cast<std::size_t>(end - begin)));
    appendWithoutCarriageReturns(line, begin, lf != nullptr ? lf : end);
    if (lf != nullptr) {
      begin_ = static_cast<std::size_t>(lf + 1 - block_);
      line.push_back('\0');
      return LineStatus::kLine;
    }
    begin_ = end_;
  }
  // The input has ended: a pending partial line is the last line; no pending byte, no line.
  if (line.empty())
    return LineStatus::kEnd;
  line.push_back('\0');
  return LineStatus::kLine;
}

} // namespace namari
