#include "engine/base/ObjectArena.h"

#include <algorithm>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed block reads as freed memory to the address sanitizer until the pool hands it out again.
#define REBOUND_POISON(p, n) __asan_poison_memory_region((p), (n))
#define REBOUND_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define REBOUND_POISON(p, n) ((void)(p), (void)(n))
#define REBOUND_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace rebound {

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);
constexpr size_t kChunkBytes = 16384;
constexpr size_t kLine = 64;  // so that an object of a line or less sits in one
}  // namespace

namespace {
// Blocks of a line or more start on a line, so that an object's first line is one line.
size_t BlockBytes(size_t size) {
  const size_t unit = size >= kLine ? kLine : kAlign;
  return std::max((size + unit - 1) / unit * unit, sizeof(void*));  // a free block holds a link
}
}  // namespace

BlockPool::BlockPool(size_t blockSize)
    : blockSize_(BlockBytes(blockSize)), perChunk_(std::max<size_t>(8, kChunkBytes / blockSize_)) {}

BlockPool::~BlockPool() = default;

void* BlockPool::Allocate() {
  if (free_) {
    FreeBlock* b = free_;
    REBOUND_UNPOISON(b, blockSize_);
    free_ = b->next;
    return b;
  }
  if (!last_ || usedInLast_ == perChunk_) {
    // Left uninitialised, as make_unique_for_overwrite would, which libc++ 14 (the NDK's) lacks.
    chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[blockSize_ * perChunk_ + kLine]));
    const auto start = reinterpret_cast<uintptr_t>(chunks_.back().get());
    last_ = chunks_.back().get() + ((kLine - start % kLine) % kLine);
    usedInLast_ = 0;
  }
  return last_ + blockSize_ * usedInLast_++;
}

void BlockPool::Free(void* block) {
  auto* b = static_cast<FreeBlock*>(block);
  b->next = free_;
  free_ = b;
  REBOUND_POISON(b, blockSize_);
}

void ObjectDeleter::operator()(Object* o) const {
  if (!pool) {
    std::default_delete<Object>()(o);
    return;
  }
  o->~Object();
  pool->Free(o);
}

size_t ObjectArena::NextTypeSlot() {
  static size_t next = 0;  // main thread only, like the worlds
  return next++;
}

BlockPool& ObjectArena::PoolFor(size_t typeSlot, size_t size) {
  if (typeSlot >= pools_.size()) pools_.resize(typeSlot + 1);
  if (!pools_[typeSlot]) pools_[typeSlot] = std::make_unique<BlockPool>(size);
  return *pools_[typeSlot];
}

}  // namespace rebound
