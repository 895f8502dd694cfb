// brindle.Engine: a script's engine, the host stand-in's global engine with
// the module loaded as the host loads it. Groups are loaded into it from
// files or made new. It is open until it closes (close(), the end of a with
// block, a new Engine, a reload, the end of the interpreter), which
// destroys everything in it; the wrappers of what it held raise ObjectGone.
#ifndef BRINDLE_PYTHON_PYENGINE_H_
#define BRINDLE_PYTHON_PYENGINE_H_

#include <pybind11/pybind11.h>

#include <memory>
#include <vector>

#include "python/Session.h"

class PyGroup;

class PyEngine {
 public:
  using Class = pybind11::class_<PyEngine>;

  explicit PyEngine(pybind11::handle module);

  static Class Declare(pybind11::module_& module);
  static void Define(Class& cls);

 private:
  // The session, once it is known to be open.
  Session& Open() const;
  pybind11::object Load(pybind11::args paths) const;
  PyGroup NewGroup(pybind11::handle poolName) const;
  std::vector<PyGroup> Reload();
  std::vector<PyGroup> Wrap(const std::vector<Zel_ChannelGroup*>& groups) const;

  std::shared_ptr<Session> session_;
};

#endif  // BRINDLE_PYTHON_PYENGINE_H_
