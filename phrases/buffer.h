// A growable array on malloc, for the library's run-time data.
//
// The library allocates with malloc and never throws, so that libnamari needs the C library alone
// at run time and a failed allocation is an error to return, not an exception to catch.
#ifndef NAMARI_PHRASES_BUFFER_H
#define NAMARI_PHRASES_BUFFER_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace namari {

/// Elements of a trivially copyable \p T, owned by the buffer until release(). It has no
/// destructor: the owner calls release(), so that an owner can itself be trivially destructible.
template <typename T> class Buffer {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  constexpr Buffer() noexcept = default;

  [[nodiscard]] T *data() noexcept { return data_; }
  [[nodiscard]] const T *data() const noexcept { return data_; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  T &operator[](std::size_t i) noexcept { return data_[i]; }
  const T &operator[](std::size_t i) const noexcept { return data_[i]; }
  [[nodiscard]] T *begin() noexcept { return data_; }
  [[nodiscard]] T *end() noexcept { return data_ + size_; }
  [[nodiscard]] const T *begin() const noexcept { return data_; }
  [[nodiscard]] const T *end() const noexcept { return data_ + size_; }

  /// Room for \p count elements in all; false when memory ran out.
  bool reserve(std::size_t count) noexcept {
    if (count <= capacity_)
      return true;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
      return false;
    void *const grown = std::realloc(data_, count * sizeof(T));
    if (grown == nullptr)
      return false;
    data_ = static_cast<T *>(grown);
    capacity_ = count;
    return true;
  }

  /// Appends \p count elements from \p from; false, with nothing appended, when memory ran out.
  bool append(const T *from, std::size_t count) noexcept {
    if (count > std::numeric_limits<std::size_t>::max() - size_ || !grow(size_ + count))
      return false;
    if (count > 0)
      std::memcpy(static_cast<void *>(data_ + size_), from, count * sizeof(T));
    size_ += count;
    return true;
  }
  bool push(const T &value) noexcept { return append(&value, 1); }

  /// Sets the size to \p count, which must not be more than the size or the reserved room.
  void resize(std::size_t count) noexcept { size_ = count; }

  void release() noexcept {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

private:
  // Room for \p count, doubling, so that appending n elements one by one costs O(n) in all.
  bool grow(std::size_t count) noexcept {
    if (count <= capacity_)
      return true;
    std::size_t next = capacity_ < 8 ? 8 : capacity_;
    while (next < count)
      next = next > std::numeric_limits<std::size_t>::max() / 2 ? count : next * 2;
    return reserve(next) || reserve(count);
  }

  T *data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

} // namespace namari

#endif // NAMARI_PHRASES_BUFFER_H
