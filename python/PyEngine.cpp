/*
 * Runs the life of a script's engine: it opens a session, loads or makes groups in it, reloads
 * them and closes it. The engine object owns nothing but a shared pointer to the session, which it
 * shares with the wrappers it hands out. Work on groups goes through Open(), which rejects a
 * closed session, while closing and describing the engine use the session directly and so also
 * work afterwards. A reload replaces the session by a new one, and wrappers made earlier stay with
 * the old.
 */
#include "python/PyEngine.h"

#include <pybind11/stl.h>

#include "brindle/EngineInterface.h"
#include "brindle/Zel_ChannelGroup.h"
#include "python/Arguments.h"
#include "python/Errors.h"
#include "python/GroupLoading.h"
#include "python/PyGroup.h"

namespace py = pybind11;

PyEngine::PyEngine(py::handle module)
    : session_(Session::Open(module.is_none() ? Session::DefaultModulePath()
                                              : PathFromPython(module))) {}

// CheckOpen() does not report by a return value; when it returns, the session is usable and the
// reference can be given out.
Session& PyEngine::Open() const {
  session_->CheckOpen();
  return *session_;
}

std::vector<PyGroup> PyEngine::Wrap(
    const std::vector<Zel_ChannelGroup*>& groups) const {
  std::vector<PyGroup> wrapped;
  for (Zel_ChannelGroup* group : groups) wrapped.emplace_back(session_, group);
  return wrapped;
}

py::object PyEngine::Load(py::args paths) const {
  if (paths.empty()) throw py::type_error("load() needs at least one path");
  std::vector<std::string> files;
  // Every path is converted before any file is loaded, so a bad argument in last place leaves the
  // engine unchanged.
  for (py::handle path : paths) files.push_back(PathFromPython(path));
  std::vector<PyGroup> groups = Wrap(LoadGroupFiles(Open(), files));
  // One path answers the group itself, several answer a list, so callers that unpack a variable
  // number of paths must expect both.
  if (groups.size() == 1) return py::cast(groups.front());
  return py::cast(groups);
}

// The name is validated before the group is created, so a rejected name leaves nothing behind. The
// group is then given to the engine, recorded in the session and provided with its channel, in
// that order.
PyGroup PyEngine::NewGroup(py::handle poolName) const {
  Session& session = Open();
  const std::string name = NameFromPython(poolName, "a pool name", 79);
  auto group = std::make_unique<Zel_ChannelGroup>();
  group->SetPoolName(name.c_str());
  // The plain pointer is saved first because release() empties the unique_ptr when ownership
  // passes to the engine.
  Zel_ChannelGroup* made = group.get();
  globalEngine->AddChannelGroup(group.release());
  // The empty file name marks a group that has no file yet; Reload() tests for it.
  session.AddGroup(made, "");
  PyGroup::AddChannel(made);
  return PyGroup(session_, made);
}

// Everything that must outlive the old session is collected first: the file of each group, in
// order, and the module path. Order matters, as a group may hold interfaces of one loaded before
// it.
std::vector<PyGroup> PyEngine::Reload() {
  Session& session = Open();
  std::vector<std::string> files;
  for (const Session::Group& group : session.GetGroups()) {
    // This check runs before the close, so one unsaved group stops the reload with the engine and
    // all its groups intact.
    if (group.file.empty()) {
      throw py::value_error(
          "a group made new was never saved: save it before a reload");
    }
    files.push_back(group.file);
  }
  // A copy of the path is taken because the session it comes from is closed and replaced below.
  const std::string modulePath = session.GetModulePath();
  // From here on the old groups are gone, even if loading the files fails afterwards.
  session_->Close(
      "of an engine that was reloaded (the engine's groups are "
      "the reloaded ones)");
  // The local reference still means the previous session, so code after this assignment has to go
  // through session_.
  session_ = Session::Open(modulePath);
  return Wrap(LoadGroupFiles(*session_, files));
}

PyEngine::Class PyEngine::Declare(py::module_& module) {
  return Class(module, "Engine",
               "An engine with the InterfaceCreation module loaded, as the "
               "host loads it. One engine is open at a time: a new one "
               "closes the one before, and the wrappers of what that held "
               "raise ObjectGone.");
}

void PyEngine::Define(Class& cls) {
  cls.def(py::init<py::handle>(), py::arg("module") = py::none(),
          "Starts an engine and loads the module library: the file given, "
          "else $BRINDLE_MODULE, else the library this extension was built "
          "with. OSError when the file cannot be read, brindle.Error when "
          "it is no module.")
      .def_property_readonly(
          "module",
          [](const PyEngine& self) { return self.session_->GetModulePath(); },
          "The module library the engine loaded.")
      .def_property_readonly(
          "closed",
          [](const PyEngine& self) { return !self.session_->IsOpen(); },
          "Whether the engine is closed.")
      .def_property_readonly(
          "groups",
          [](const PyEngine& self) {
            std::vector<Zel_ChannelGroup*> groups;
            for (const Session::Group& group : self.Open().GetGroups()) {
              groups.push_back(group.group);
            }
            return self.Wrap(groups);
          },
          "The groups loaded or made, in that order.")
      .def("load", &PyEngine::Load,
           "load(path, *paths): loads channel-group files into new groups, "
           "in the order given (a group whose combinations hold interfaces "
           "of another group comes after it), and answers the Group, or a "
           "list of them for several paths. All or nothing: OSError for a "
           "file that cannot be read, DamagedFile for one damaged or of "
           "another format, LoadError for one that does not load; then no "
           "group of the call is kept.")
      .def("new_group", &PyEngine::NewGroup, py::arg("pool_name") = "",
           "Makes a new group with one InterfaceCreation channel.")
      .def("reload", &PyEngine::Reload,
           "Closes the engine, starts it again with the same module and "
           "loads every group from its file again, in the same order; "
           "answers the new groups. Class instances are not in group files "
           "and are not reloaded. The wrappers of the old engine raise "
           "ObjectGone.")
      .def(
          "take_messages",
          [](const PyEngine& self) { return self.Open().TakeMessages(); },
          "What the module and the host reported since the last call: "
          "\"trace: ...\", \"error: ...\" and \"warning: ...\" lines.")
      .def(
          "close",
          [](PyEngine& self) { self.session_->Close("of a closed engine"); },
          "Closes the engine and destroys everything in it; its wrappers "
          "raise ObjectGone. Closing a closed engine does nothing.")
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__",
           [](PyEngine& self, py::handle, py::handle, py::handle) {
             // The handler returns nothing, which Python sees as None, so an exception raised
             // inside the with block is passed on after the close.
             self.session_->Close("of a closed engine");
           })
      .def("__repr__", [](const PyEngine& self) {
        // The session is read without Open(), so a closed engine can still be printed.
        return std::string("<brindle.Engine ") +
               (self.session_->IsOpen() ? "open" : "closed") + ", module " +
               self.session_->GetModulePath() + ">";
      });
}
