// Storage for a world's objects: one pool per concrete type, each a list of chunks holding its
// objects side by side in the order they were made (a freed place is taken again by the next of
// the type), so a frame that walks the objects of one kind walks memory in order instead of
// reading one heap block per object. Objects are still owned one by one, through ObjectPtr; the
// pools only hand out and take back memory. An arena must outlive every object made in it.
#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace rebound {

// Fixed-size blocks carved from chunks that stay put until the pool ends.
class BlockPool {
 public:
  explicit BlockPool(size_t blockSize);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  void* Allocate();
  void Free(void* block);
  size_t blockSize() const { return blockSize_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  size_t blockSize_;
  size_t perChunk_;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::byte* last_ = nullptr;  // the newest chunk's first block, on a cache line's start
  size_t usedInLast_ = 0;
  FreeBlock* free_ = nullptr;
};

class ObjectArena {
 public:
  ObjectArena() = default;
  ObjectArena(const ObjectArena&) = delete;
  ObjectArena& operator=(const ObjectArena&) = delete;

  // A new T in its type's pool (types of extended alignment come from the heap instead).
  template <class T, class... Args>
  std::unique_ptr<T, ObjectDeleter> Make(Args&&... args) {
    static_assert(std::is_base_of_v<Object, T>);
    if constexpr (alignof(T) > alignof(std::max_align_t)) {
      return std::unique_ptr<T, ObjectDeleter>(new T(std::forward<Args>(args)...));
    } else {
      BlockPool& pool = PoolFor(TypeSlot<T>(), sizeof(T));
      void* block = pool.Allocate();
      try {
        return std::unique_ptr<T, ObjectDeleter>(::new (block) T(std::forward<Args>(args)...),
                                                 ObjectDeleter{&pool});
      } catch (...) {
        pool.Free(block);
        throw;
      }
    }
  }

 private:
  static size_t NextTypeSlot();
  template <class T>
  static size_t TypeSlot() {
    static const size_t slot = NextTypeSlot();
    return slot;
  }
  BlockPool& PoolFor(size_t typeSlot, size_t size);

  std::vector<std::unique_ptr<BlockPool>> pools_;  // by type slot
};

}  // namespace rebound
