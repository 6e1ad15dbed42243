/*
 * Replaces the binary's global operator new and delete with versions built on malloc and free,
 * counting requests of 1 MiB or more. The four new forms share one helper, so the counting happens
 * in one place. The total never goes down when memory is freed, so a caller compares two readings
 * to learn what happened between them.
 */
#include "render/LargeAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> large{0};
constexpr size_t kLarge = size_t{1} << 20;
}  // namespace

namespace {
void* Allocate(size_t n) noexcept {
  if (n >= kLarge) large.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the throwing forms would take for a failure, so a request for
  // zero bytes asks for one.
  return std::malloc(n ? n : 1);
}
}  // namespace

// Every form that pairs with the deletes below (a sanitizer's own forms would not pair with free).
void* operator new(size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace rebound::testing {

uint64_t LargeAllocations() { return large.load(std::memory_order_relaxed); }

}  // namespace rebound::testing
