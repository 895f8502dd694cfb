// brindle.CacheLink: a cache link (InterfaceCacheLink) for one member, which
// reads the member's value in a class instance the way other modules read
// it: through the member's cache, one list access once the class instance
// was looked up. The session owns the link itself and destroys it before
// the engine goes; this wrapper gives it back when it is collected.
#ifndef BRINDLE_PYTHON_PYCACHELINK_H_
#define BRINDLE_PYTHON_PYCACHELINK_H_

#include <pybind11/pybind11.h>

#include "python/Handle.h"

class InterfaceCacheLink;
class InterfaceMember;
class PyClassInstance;

class PyCacheLink {
 public:
  using Class = pybind11::class_<PyCacheLink>;

  explicit PyCacheLink(Handle<InterfaceMember> member);
  PyCacheLink(const PyCacheLink&) = delete;
  PyCacheLink& operator=(const PyCacheLink&) = delete;
  ~PyCacheLink();

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

 private:
  // The member's value for the class instance (its own value for None).
  pybind11::object Read(const PyClassInstance* instance) const;

  Handle<InterfaceMember> member_;
  InterfaceCacheLink* link_;
};

#endif  // BRINDLE_PYTHON_PYCACHELINK_H_
