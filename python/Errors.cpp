/*
 * Turns the wrappers' C++ exceptions into Python ones. AddExceptions must run before a wrapper
 * throws: it fills the four class pointers below and registers the translator that reads them. The
 * translator picks the Python class by the C++ type thrown. Refusals and gone objects need only a
 * text, while data problems and file errors go through helpers that first build an exception
 * object, since they carry more. A type not caught there passes on to pybind11's other
 * translators.
 */
#include "python/Errors.h"

#include <cstring>

namespace py = pybind11;

namespace {

// The classes live as long as the interpreter: the module keeps them too.
PyObject* errorType = nullptr;
PyObject* damagedFileType = nullptr;
PyObject* loadErrorType = nullptr;
PyObject* objectGoneType = nullptr;

// The new reference from PyErr_NewExceptionWithDoc stays with the returned pointer, and the module
// gets a second one through reinterpret_borrow. The pointers above therefore stay valid even if a
// script deletes the name from the module.
PyObject* NewType(py::module_& module, const char* name, const char* doc,
                  PyObject* bases) {
  const std::string qualified = std::string("brindle.") + name;
  PyObject* type =
      PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  module.add_object(name, py::reinterpret_borrow<py::object>(type));
  return type;
}

void RaiseDataProblem(PyObject* type, const DataProblem& problem) {
  py::object filename = problem.GetFilename()
                            ? py::object(py::str(*problem.GetFilename()))
                            : py::object(py::none());
  py::list messages;
  for (const std::string& line : problem.GetMessages()) {
    messages.append(py::str(line));
  }
  py::object exception =
      py::reinterpret_borrow<py::object>(type)(py::str(problem.what()));
  exception.attr("filename") = filename;
  exception.attr("reason") = py::str(problem.GetReason());
  exception.attr("messages") = messages;
  PyErr_SetObject(type, exception.ptr());
}

void RaiseFileSystemError(const FileSystemError& error) {
  // OSError called with number, text and filename chooses the subclass itself: ENOENT gives a
  // FileNotFoundError. The type to raise is therefore read from the object made.
  py::object exception = py::reinterpret_borrow<py::object>(PyExc_OSError)(
      error.GetErrorNumber(), std::strerror(error.GetErrorNumber()),
      error.GetFilename());
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())),
                  exception.ptr());
}

}  // namespace

// The base class is initialised before the members, so the text is composed while filename and
// reason still hold their strings. Without a filename, the reason "too short" gives "saved class
// instances: too short".
DataProblem::DataProblem(std::optional<std::string> filename,
                         std::string reason, std::vector<std::string> messages)
    : std::runtime_error((filename ? *filename : "saved class instances") +
                         ": " + reason),
      filename_(std::move(filename)),
      reason_(std::move(reason)),
      messages_(std::move(messages)) {}

// text_ reads the member filename_ because the parameter has been moved from by then; this relies
// on filename_ being declared before text_.
FileSystemError::FileSystemError(int errorNumber, std::string filename)
    : errorNumber_(errorNumber),
      filename_(std::move(filename)),
      text_(filename_ + ": " + std::strerror(errorNumber)) {}

void AddExceptions(py::module_& module) {
  // Error is made first because the three classes below have it among their bases, so catching
  // brindle.Error catches them too.
  errorType = NewType(module, "Error",
                      "The module or the host refused an operation; the "
                      "text says why.",
                      PyExc_Exception);
  damagedFileType = NewType(
      module, "DamagedFile",
      "A file (or bytes) that is not what a writer of its format puts "
      "there, or not of the format at all. Attributes: filename (None for "
      "bytes), reason, and messages: what the module reported while "
      "loading it.",
      errorType);
  loadErrorType = NewType(
      module, "LoadError",
      "A sound file (or bytes) that did not load, such as a group whose "
      "combination holds an interface of a group not loaded before it. "
      "Attributes: filename (None for bytes), reason, and messages: what "
      "the module reported.",
      errorType);
  py::tuple goneBases =
      py::make_tuple(py::reinterpret_borrow<py::object>(errorType),
                     py::reinterpret_borrow<py::object>(PyExc_ReferenceError));
  objectGoneType =
      NewType(module, "ObjectGone",
              "The object a wrapper stands for is gone: the module "
              "destroyed it (a removed member, interface, combination or "
              "class instance), or its engine was closed or reloaded.",
              goneBases.ptr());

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const ObjectGone& gone) {
      PyErr_SetString(objectGoneType, gone.what());
    } catch (const ModuleRefused& refused) {
      PyErr_SetString(errorType, refused.what());
    } catch (const DamagedData& damaged) {
      RaiseDataProblem(damagedFileType, damaged);
    } catch (const LoadFailed& failed) {
      RaiseDataProblem(loadErrorType, failed);
    } catch (const FileSystemError& error) {
      RaiseFileSystemError(error);
    }
  });
}
