// brindle.Interface: an interface of an InterfaceCreation channel: its name,
// GUID, private flag and members. Members are added and removed through the
// module's own operations; a removed member's wrappers raise ObjectGone.
#ifndef BRINDLE_PYTHON_PYINTERFACE_H_
#define BRINDLE_PYTHON_PYINTERFACE_H_

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "python/Handle.h"

class Interface;
class PyChannel;
class PyMember;

class PyInterface {
 public:
  using Class = pybind11::class_<PyInterface>;

  PyInterface(std::shared_ptr<Session> session, Interface* iface)
      : interface_(std::move(session), iface, "interface") {}

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

  Interface* Get() const { return interface_.Get(); }
  const Handle<Interface>& GetHandle() const { return interface_; }

  std::vector<PyMember> GetMembers() const;
  PyMember FindMember(const std::string& name) const;
  PyMember AddMember(int itemType, pybind11::handle name) const;
  void RemoveMember(const PyMember& member) const;

 private:
  Handle<Interface> interface_;
};

// "interface "Shape"", for messages.
std::string DescribeInterface(Interface* iface);

#endif  // BRINDLE_PYTHON_PYINTERFACE_H_
