#include "members/MemberInstancePool.h"

#include <cassert>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#define BRINDLE_POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINDLE_POOL_BYPASSED 1
#endif
#endif
#if !defined(BRINDLE_POOL_BYPASSED)
#define BRINDLE_POOL_BYPASSED 0
#endif

namespace {

// Blocks are multiples of the step, so that each keeps the alignment that
// operator new gives.
constexpr std::size_t kStep = 16;
// Objects up to this size come from the pool.
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kSizeClasses = kLargestPooled / kStep;
// Every chunk has this size and is aligned to it: the chunk of an address is
// the address with its low bits cleared.
constexpr std::size_t kChunkBytes = 16 * 1024;

thread_local MemberInstancePool* nextObjectPool = nullptr;

std::size_t SizeClassOf(std::size_t size) {
  return (size + kStep - 1) / kStep - 1;
}

// The chunks of every pool, by their address. An object freed on any thread
// is looked up here; so the list is guarded.
class ChunkList {
 public:
  void Add(void* chunk, MemberInstancePool* pool) {
    std::lock_guard<std::mutex> hold(mutex_);
    pools_.emplace(reinterpret_cast<std::uintptr_t>(chunk), pool);
  }
  void Remove(void* chunk) {
    std::lock_guard<std::mutex> hold(mutex_);
    pools_.erase(reinterpret_cast<std::uintptr_t>(chunk));
  }
  // The pool whose chunk holds the object, or null.
  MemberInstancePool* PoolOf(const void* object) {
    const std::uintptr_t chunk =
        reinterpret_cast<std::uintptr_t>(object) & ~(kChunkBytes - 1);
    std::lock_guard<std::mutex> hold(mutex_);
    if (pools_.empty()) return nullptr;
    auto found = pools_.find(chunk);
    return found == pools_.end() ? nullptr : found->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::uintptr_t, MemberInstancePool*> pools_;
};

// Never destroyed: value objects may be freed while the program ends.
ChunkList& Chunks() {
  static ChunkList* chunks = new ChunkList();
  return *chunks;
}

// The shared pools by owner. A pool leaves the list as it is destroyed,
// unless the list has a newer pool for that owner already. Interfaces of
// different channels may be used on different threads; so the list is
// guarded.
struct SharedPools {
  std::mutex mutex;
  std::unordered_map<const void*, std::weak_ptr<MemberInstancePool>> pools;
};

// Never destroyed, as the chunk list.
SharedPools& Shared() {
  static SharedPools* pools = new SharedPools();
  return *pools;
}

}  // namespace

std::shared_ptr<MemberInstancePool> MemberInstancePool::SharedBy(
    const void* owner) {
  SharedPools& shared = Shared();
  std::lock_guard<std::mutex> hold(shared.mutex);
  auto found = shared.pools.find(owner);
  if (found != shared.pools.end()) {
    if (std::shared_ptr<MemberInstancePool> pool = found->second.lock()) {
      return pool;
    }
  }
  // Made before it is listed, and named its owner's once listed: a failed
  // allocation leaves the list as it was, and the pool then goes without
  // looking at the list (whose lock this thread holds).
  auto pool = std::make_shared<MemberInstancePool>();
  if (found != shared.pools.end()) {
    found->second = pool;
  } else {
    shared.pools.emplace(owner, pool);
  }
  pool->sharedBy_ = owner;
  return pool;
}

MemberInstancePool::~MemberInstancePool() {
  assert(live_ == 0 && "a value object outlives the pool it came from");
  if (sharedBy_ != nullptr) {
    SharedPools& shared = Shared();
    std::lock_guard<std::mutex> hold(shared.mutex);
    auto found = shared.pools.find(sharedBy_);
    if (found != shared.pools.end() && found->second.expired()) {
      shared.pools.erase(found);
    }
  }
  for (void* chunk : chunks_) {
    Chunks().Remove(chunk);
    ::operator delete (chunk, std::align_val_t{kChunkBytes});
  }
}

bool MemberInstancePool::Pooling() { return !BRINDLE_POOL_BYPASSED; }

MemberInstancePool::ForNextObject::ForNextObject(MemberInstancePool* pool)
    : previous_(nextObjectPool) {
  nextObjectPool = pool;
}

MemberInstancePool::ForNextObject::~ForNextObject() {
  nextObjectPool = previous_;
}

void* MemberInstancePool::Allocate(std::size_t size) {
  MemberInstancePool* pool = nextObjectPool;
  nextObjectPool = nullptr;
  if (pool == nullptr || BRINDLE_POOL_BYPASSED || size == 0 ||
      size > kLargestPooled) {
    return ::operator new(size);
  }
  return pool->Take(SizeClassOf(size));
}

void MemberInstancePool::Free(void* object, std::size_t size) {
  if (object == nullptr) return;
  MemberInstancePool* pool =
      BRINDLE_POOL_BYPASSED ? nullptr : Chunks().PoolOf(object);
  if (pool == nullptr) {
    ::operator delete(object);
    return;
  }
  assert(size > 0 && size <= kLargestPooled);
  pool->Give(object, SizeClassOf(size));
}

void* MemberInstancePool::Take(std::size_t sizeClass) {
  if (freeBlocks_.empty()) freeBlocks_.assign(kSizeClasses, nullptr);
  const std::size_t blockSize = (sizeClass + 1) * kStep;
  void* block = freeBlocks_[sizeClass];
  if (block != nullptr) {
    freeBlocks_[sizeClass] = freeBlocks_[sizeClass]->next;
  } else {
    if (static_cast<std::size_t>(chunkEnd_ - chunkNext_) < blockSize) {
      chunks_.reserve(chunks_.size() + 1);
      char* chunk = static_cast<char*>(
          ::operator new (kChunkBytes, std::align_val_t{kChunkBytes}));
      try {
        Chunks().Add(chunk, this);
      } catch (...) {
        ::operator delete (chunk, std::align_val_t{kChunkBytes});
        throw;
      }
      chunks_.push_back(chunk);
      chunkNext_ = chunk;
      chunkEnd_ = chunk + kChunkBytes;
    }
    block = chunkNext_;
    chunkNext_ += blockSize;
  }
  ++live_;
  return block;
}

void MemberInstancePool::Give(void* block, std::size_t sizeClass) {
  assert(live_ > 0);
  --live_;
  auto* free = static_cast<FreeBlock*>(block);
  free->next = freeBlocks_[sizeClass];
  freeBlocks_[sizeClass] = free;
}
