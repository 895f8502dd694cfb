// The Python extension `brindle`: the InterfaceCreation module and the host
// stand-in, loaded as the host loads them, for pipeline scripts
// (docs/python.md). The classes are declared first and their operations
// defined after, so that every signature names the Python classes.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sstream>
#include <vector>

#include "python/Arguments.h"
#include "python/Enums.h"
#include "python/Errors.h"
#include "python/PyCacheLink.h"
#include "python/PyChannel.h"
#include "python/PyChannelValue.h"
#include "python/PyClassInstance.h"
#include "python/PyCombination.h"
#include "python/PyEngine.h"
#include "python/PyFunctionValue.h"
#include "python/PyGroup.h"
#include "python/PyInterface.h"
#include "python/PyMember.h"
#include "python/PyTemplate.h"
#include "python/PyValues.h"
#include "python/Session.h"
#include "tools/Dump.h"
#include "tools/InputFile.h"
#include "tools/StreamDecoder.h"

namespace py = pybind11;

namespace {

// brindle dump --json of the file, as Python objects: the same decoder and
// the same JSON writer, read back with the json module.
py::object Dump(py::handle path, bool offsets, bool fullHex) {
  const std::string file = PathFromPython(path);
  std::vector<char> bytes;
  std::string error;
  int errorNumber = 0;
  const std::string name = file == kStandardInputName ? "./" + file : file;
  if (!ReadInputFile(name, &bytes, &error, &errorNumber)) {
    throw FileSystemError(errorNumber, file);
  }
  if (StreamKindOf(bytes) == StreamKind::kOther) {
    throw DamagedData(file,
                      "not a channel-group file nor saved class instances; "
                      "it " +
                          DescribeStart(bytes),
                      {});
  }
  std::ostringstream json;
  DumpOptions options;
  options.json = true;
  options.offsets = offsets;
  options.fullHex = fullHex;
  WriteDumpJson(bytes, options, nullptr, json);
  return py::module_::import("json").attr("loads")(json.str());
}

}  // namespace

PYBIND11_MODULE(brindle, module) {
  module.doc() =
      "The InterfaceCreation module's projects for pipeline scripts: "
      "channel groups loaded from files or made new, their interfaces, "
      "combinations and class instances, edited through the module's own "
      "operations and saved again (docs/python.md).";
  module.attr("__version__") = BRINDLE_VERSION;
  AddExceptions(module);
  AddEnums(module);

  PyEngine::Class engine = PyEngine::Declare(module);
  PyGroup::Class group = PyGroup::Declare(module);
  PyChannel::Class channel = PyChannel::Declare(module);
  PyInterface::Class iface = PyInterface::Declare(module);
  PyMember::Class member = PyMember::Declare(module);
  PyCombination::Class combination = PyCombination::Declare(module);
  PyValues::Class values = PyValues::Declare(module);
  PyTemplate::Class templateValues = PyTemplate::Declare(module);
  PyClassInstance::Class instance = PyClassInstance::Declare(module);
  PyCacheLink::Class link = PyCacheLink::Declare(module);
  PyFunctionValue::Bind(module);
  PyChannelValue::Bind(module);

  PyEngine::Define(engine);
  PyGroup::Define(group);
  PyChannel::Define(channel);
  PyInterface::Define(iface);
  PyMember::Define(member);
  PyCombination::Define(combination);
  PyValues::Define(values);
  PyTemplate::Define(templateValues);
  PyClassInstance::Define(instance);
  PyCacheLink::Define(link);

  module.def("dump", &Dump, py::arg("path"), py::kw_only(),
             py::arg("offsets") = true, py::arg("full_hex") = false,
             "What `brindle dump --json` prints for the file (a channel-group "
             "file or saved class instances), as Python objects: a dict with "
             "dumpFormat, kind, size, items and damaged. offsets=False is "
             "--no-offsets, full_hex=True is --hex. A damaged file is dumped "
             "with damaged True; a file of another format is a DamagedFile.");

  // The engine ends before the interpreter does: its objects may hold
  // Python objects, and the module's registrations must be given up while
  // the libraries are still there.
  py::module_::import("atexit").attr("register")(py::cpp_function(
      [] { Session::CloseOpen("of an engine closed at exit"); }));
}
