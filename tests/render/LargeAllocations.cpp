#include "render/LargeAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> large{0};
constexpr size_t kLarge = size_t{1} << 20;
}  // namespace

void* operator new(size_t n) {
  if (n >= kLarge) large.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace rebound::testing {

uint64_t LargeAllocations() { return large.load(std::memory_order_relaxed); }

}  // namespace rebound::testing
