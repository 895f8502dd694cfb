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
// A pool must outlive its objects: its interfaces destroy every object their
// records own before they let the pool go (a debug build asserts that none
// is left). Under the address sanitizer every object comes from the general
// allocator, so that each one's leaks and misuses show.
//
// The interfaces of one channel share one pool (SharedBy), so that the
// copies lie in the order they were made, as the class instances that own
// them are saved and loaded, rather than interface by interface: saving or
// loading a class instance then reads one stretch of memory instead of one
// chunk per interface, which matters once the chunks of all interfaces no
// longer fit in the caches.
//
// Module-internal; held by the Interfaces that take objects from it, and
// destroyed with the last of them.
#ifndef INTERFACECREATION_MEMBERS_MEMBERINSTANCEPOOL_H_
#define INTERFACECREATION_MEMBERS_MEMBERINSTANCEPOOL_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "interfacecreation/InterfaceCreationExport.h"

class INTERFACECREATION_API MemberInstancePool {
 public:
  MemberInstancePool() = default;
  MemberInstancePool(const MemberInstancePool&) = delete;
  MemberInstancePool& operator=(const MemberInstancePool&) = delete;
  ~MemberInstancePool();

  // The pool that the interfaces of this owner (their channel) share, made
  // when no interface holds it any more or yet.
  static std::shared_ptr<MemberInstancePool> SharedBy(const void* owner);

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
  const void* sharedBy_ = nullptr;  // the owner it was made for, if any
};

#endif  // INTERFACECREATION_MEMBERS_MEMBERINSTANCEPOOL_H_
