// Destroys objects of classes whose destructor is not virtual although they
// have virtual operations and may be derived from: InterfaceMember (its
// virtual table is fixed, its first slot is GetItemType) and InterfaceImpl
// (its operations call one another through their slots, which a class
// derived from it may replace). The module makes objects of those very
// classes only, and destroys each through its own class, here; the
// compiler's warning about deleting through a base class does not apply.
//
// Module-internal.
#ifndef INTERFACECREATION_CORE_EXACTDELETE_H_
#define INTERFACECREATION_CORE_EXACTDELETE_H_

#include <cassert>
#include <memory>
#include <typeinfo>

// Deletes an object whose class is exactly T (null is allowed).
template <typename T>
void DeleteExact(T* object) {
  assert((object == nullptr || typeid(*object) == typeid(T)) &&
         "destroyed through a class other than its own");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wdelete-non-abstract-non-virtual-dtor"
#endif
  delete object;
#pragma GCC diagnostic pop
}

template <typename T>
struct ExactDeleter {
  void operator()(T* object) const { DeleteExact(object); }
};

// An object of exactly T, owned until it is handed over.
template <typename T>
using ExactPtr = std::unique_ptr<T, ExactDeleter<T>>;

template <typename T>
ExactPtr<T> MakeExact() {
  return ExactPtr<T>(new T());
}

#endif  // INTERFACECREATION_CORE_EXACTDELETE_H_
