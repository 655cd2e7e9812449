// Standard input stand-in for the benchmarks: a byte string handed out in reads, as a file would.
#ifndef NAMARI_BENCH_MEMORY_INPUT_H
#define NAMARI_BENCH_MEMORY_INPUT_H

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace namari::bench {

/// The bytes still to be read.
struct MemoryInput {
  std::string_view bytes;
  std::size_t position = 0;
};

/// A ReadFn over a MemoryInput: hands out reads of at most the size asked for, 0 at the end.
inline long readMemory(void *context, char *buffer, std::size_t size) {
  auto &input = *static_cast<MemoryInput *>(context);
  const std::size_t count = std::min(size, input.bytes.size() - input.position);
  std::memcpy(buffer, input.bytes.data() + input.position, count);
  input.position += count;
  return static_cast<long>(count);
}

} // namespace namari::bench

#endif // NAMARI_BENCH_MEMORY_INPUT_H
