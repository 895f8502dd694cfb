#include "members/MemberInstancePool.h"

#include <cassert>
#include <new>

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

// In front of every object: where its room came from. Sixteen bytes, so
// that the object keeps the alignment operator new gives.
struct alignas(16) BlockHeader {
  MemberInstancePool* pool;  // null: the general allocator
  std::size_t sizeClass;
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps the alignment");

constexpr std::size_t kStep = sizeof(BlockHeader);
// Blocks up to this size (header included) come from the pool.
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kSizeClasses = kLargestPooled / kStep;
// A pool's chunks grow from the first size to the last, doubling.
constexpr std::size_t kFirstChunk = 1024;
constexpr std::size_t kLargestChunk = 64 * 1024;

thread_local MemberInstancePool* nextObjectPool = nullptr;

BlockHeader* HeaderOf(void* object) {
  return static_cast<BlockHeader*>(object) - 1;
}

}  // namespace

MemberInstancePool::~MemberInstancePool() {
  assert(live_ == 0 && "a value object outlives the pool it came from");
  for (void* chunk : chunks_) ::operator delete(chunk);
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
  const std::size_t blockSize = kStep + (size + kStep - 1) / kStep * kStep;
  BlockHeader* header = nullptr;
  if (pool == nullptr || BRINDLE_POOL_BYPASSED || blockSize > kLargestPooled) {
    header = static_cast<BlockHeader*>(::operator new(kStep + size));
    header->pool = nullptr;
    header->sizeClass = 0;
  } else {
    const std::size_t sizeClass = blockSize / kStep - 1;
    header = static_cast<BlockHeader*>(pool->Take(sizeClass));
    header->pool = pool;
    header->sizeClass = sizeClass;
  }
  return header + 1;
}

void MemberInstancePool::Free(void* object) {
  if (object == nullptr) return;
  BlockHeader* header = HeaderOf(object);
  if (header->pool == nullptr) {
    ::operator delete(header);
    return;
  }
  header->pool->Give(header, header->sizeClass);
}

void* MemberInstancePool::Take(std::size_t sizeClass) {
  if (freeBlocks_.empty()) freeBlocks_.assign(kSizeClasses, nullptr);
  const std::size_t blockSize = (sizeClass + 1) * kStep;
  void* block = freeBlocks_[sizeClass];
  if (block != nullptr) {
    freeBlocks_[sizeClass] = freeBlocks_[sizeClass]->next;
  } else {
    if (static_cast<std::size_t>(chunkEnd_ - chunkNext_) < blockSize) {
      const std::size_t chunkSize = lastChunkSize_ == 0 ? kFirstChunk
                                    : 2 * lastChunkSize_ > kLargestChunk
                                        ? kLargestChunk
                                        : 2 * lastChunkSize_;
      chunks_.reserve(chunks_.size() + 1);
      char* chunk = static_cast<char*>(::operator new(chunkSize));
      chunks_.push_back(chunk);
      chunkNext_ = chunk;
      chunkEnd_ = chunk + chunkSize;
      lastChunkSize_ = chunkSize;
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
