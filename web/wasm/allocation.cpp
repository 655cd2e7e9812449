// The module's allocation functions. libc++'s own report a failure through stdio, which would make
// the module import WASI's file functions; these take memory straight from malloc, whose failure
// (the memory cannot grow) the library already turns into a null stream and ENOMEM.
#include <cstdlib>
#include <new>

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void *pointer) noexcept { std::free(pointer); }
