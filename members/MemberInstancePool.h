// Room for value objects (MemberInstance and its kinds) in chunks owned by
// one interface, so that the copies its instance records own are made and
// let go without the general allocator, and go all at once with it.
//
// MemberInstance's operator new and operator delete call Allocate and Free
// here. An object carries nothing that says where its room came from: a
// pool's chunks are aligned to their size and listed, so Free finds the
// chunk of an object from its address alone, and an object that lies in no
// chunk came from the general allocator. So an object made by code built
// against a header without these operators (plain ::operator new) is freed
// correctly too, through its virtual destructor, as the binary contract
// promises. An object comes from a pool only when that pool was named for
// the next allocation (ForNextObject) as it is made; everything else a copy
// makes (a text's channel, a channel member's contents) comes from the
// general allocator.
//
// A pool must outlive its objects: its interface destroys every object its
// records own before the pool (a debug build asserts that none is left).
// Under the address sanitizer every object comes from the general allocator,
// so that each one's leaks and misuses show.
//
// Module-internal; owned by its Interface.
#ifndef INTERFACECREATION_MEMBERS_MEMBERINSTANCEPOOL_H_
#define INTERFACECREATION_MEMBERS_MEMBERINSTANCEPOOL_H_

#include <cstddef>
#include <vector>

#include "interfacecreation/InterfaceCreationExport.h"

class INTERFACECREATION_API MemberInstancePool {
 public:
  MemberInstancePool() = default;
  MemberInstancePool(const MemberInstancePool&) = delete;
  MemberInstancePool& operator=(const MemberInstancePool&) = delete;
  ~MemberInstancePool();

  // Names the pool that the next value object made on this thread comes
  // from, for as long as it lives (the object takes the name; a null pool
  // names the general allocator).
  class INTERFACECREATION_API ForNextObject {
   public:
    explicit ForNextObject(MemberInstancePool* pool);
    ForNextObject(const ForNextObject&) = delete;
    ForNextObject& operator=(const ForNextObject&) = delete;
    ~ForNextObject();

   private:
    MemberInstancePool* previous_;
  };

  // Room for an object of that size, from the pool named for it or from the
  // general allocator; throws std::bad_alloc as operator new does.
  static void* Allocate(std::size_t size);
  // Gives the room of an object of that size back where it came from.
  static void Free(void* object, std::size_t size);

  // False where every object comes from the general allocator (under the
  // address sanitizer).
  static bool Pooling();

  // Objects of the pool not yet freed.
  std::size_t LiveObjects() const { return live_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  // A block of the size class, from the blocks given back or from the
  // newest chunk.
  void* Take(std::size_t sizeClass);
  void Give(void* block, std::size_t sizeClass);

  std::vector<void*> chunks_;  // each listed in the chunks of every pool
  std::vector<FreeBlock*> freeBlocks_;  // per size class
  char* chunkNext_ = nullptr;           // unused room of the newest chunk
  char* chunkEnd_ = nullptr;
  std::size_t live_ = 0;
};

#endif  // INTERFACECREATION_MEMBERS_MEMBERINSTANCEPOOL_H_
