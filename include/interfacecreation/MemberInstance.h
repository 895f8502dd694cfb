// The value object of one interface member in one instance (or the member's
// own default, its internal instance). Six kinds derive from it, one per
// class type; other modules use values only through the virtual operations,
// whose order (slots 0 to 8 here, then each kind's own from slot 9) is part
// of the module's interface.
//
// Every persisted form of every kind begins with the overloaded block:
//   "IIOM", block of 1 byte: the overloaded flag, 0 or 1.
//
// Whoever holds an object in an owned position owns it and destroys it
// through the virtual destructor. Objects are not copied; Clone makes a new
// one of the same kind with the same value (the flag is not copied).
#ifndef INTERFACECREATION_MEMBERINSTANCE_H_
#define INTERFACECREATION_MEMBERINSTANCE_H_

#include <stddef.h>

// The nothrow forms need std::nothrow_t; a translation unit built without
// the standard library (the slot-table probes) has no <new> and no use for
// them.
#if __has_include(<new>)
#include <new>
#define INTERFACECREATION_HAS_NOTHROW_NEW 1
#endif

#include "interfacecreation/InterfaceCreationExport.h"

class Zel_ChannelGroup;
class ZelFileLoader;
class ZelFileSaver;

// The class type codes: which kind of value object a member has.
enum MemberClassType {
  kClassTypeFunction = 0,
  kClassTypeText = 1,
  kClassTypeValue = 2,
  kClassTypeVector = 3,
  kClassTypeMatrix = 4,
  kClassTypeChannel = 5,
};

class INTERFACECREATION_API MemberInstance {
 public:
  MemberInstance();
  MemberInstance(const MemberInstance&) = delete;
  MemberInstance& operator=(const MemberInstance&) = delete;

  // The module makes the copies an interface's instance records own in
  // room of that interface; deleting an object, through its virtual
  // destructor, gives its room back where it came from. An object made with
  // the plain ::operator new (by code built without these operators) is
  // deleted correctly too.
  static void* operator new(size_t size);
  static void operator delete(void* object, size_t size);
  // The other forms callers may use: nothrow (from the general allocator;
  // null when there is no room) and placement (the caller owns the room
  // and runs the destructor itself).
#if INTERFACECREATION_HAS_NOTHROW_NEW
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* object, const std::nothrow_t&) noexcept;
#endif
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}

  virtual ~MemberInstance();                    // 0
  virtual MemberInstance* Clone();              // 1: null
  virtual void SaveData(ZelFileSaver* saver);   // 2
  virtual void LoadData(ZelFileLoader* loader,  // 3
                        Zel_ChannelGroup* group);
  virtual void LoadSignature(ZelFileLoader* loader,  // 4
                             Zel_ChannelGroup* group);
  virtual void SaveSignature(ZelFileSaver* saver);  // 5
  virtual bool GetOverloaded();                     // 6
  virtual void SetOverloaded(bool overloaded);      // 7
  // True when a value stored from `other` fits this object: both are of the
  // same kind and have the same overloaded flag. Null answers false.
  virtual bool IsSameType(MemberInstance* other);  // 8

 protected:
  // True when `other` is of this object's kind: both are, or derive from,
  // the same one of the six kinds (or, for another class, are of the same
  // class).
  bool IsSameKind(MemberInstance* other);

  bool overloaded_;
};

#endif  // INTERFACECREATION_MEMBERINSTANCE_H_
