// The exceptions a script sees, and the C++ exceptions the wrappers throw
// for them; AddExceptions makes the Python classes and translates:
//
//   ObjectGone       brindle.ObjectGone (also a ReferenceError): a wrapper of
//                    an object the module destroyed, or of a closed engine
//   ModuleRefused    brindle.Error: the module or the host refused, and why
//   DamagedData      brindle.DamagedFile: bytes that are not what a writer of
//                    the format puts there
//   LoadFailed       brindle.LoadError: sound data that did not load
//   FileSystemError  OSError, the subclass its error number names
//                    (FileNotFoundError, IsADirectoryError, ...)
//
// DamagedFile and LoadError carry filename (None for bytes), reason and
// messages (what the module sent to the engine's message facilities while
// loading, "error: ..." lines); str() is "FILENAME: REASON".
// Bad arguments are pybind11's ValueError, TypeError and KeyError.
#ifndef BRINDLE_PYTHON_ERRORS_H_
#define BRINDLE_PYTHON_ERRORS_H_

#include <pybind11/pybind11.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class ObjectGone : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ModuleRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file or bytes that did not load; filename is empty for bytes.
class DataProblem : public std::runtime_error {
 public:
  DataProblem(std::optional<std::string> filename, std::string reason,
              std::vector<std::string> messages);

  const std::optional<std::string>& GetFilename() const { return filename_; }
  const std::string& GetReason() const { return reason_; }
  const std::vector<std::string>& GetMessages() const { return messages_; }

 private:
  std::optional<std::string> filename_;
  std::string reason_;
  std::vector<std::string> messages_;
};

class DamagedData : public DataProblem {
 public:
  using DataProblem::DataProblem;
};

class LoadFailed : public DataProblem {
 public:
  using DataProblem::DataProblem;
};

class FileSystemError : public std::exception {
 public:
  FileSystemError(int errorNumber, std::string filename);
  const char* what() const noexcept override { return text_.c_str(); }
  int GetErrorNumber() const { return errorNumber_; }
  const std::string& GetFilename() const { return filename_; }

 private:
  int errorNumber_;
  std::string filename_;
  std::string text_;
};

// Makes Error, DamagedFile, LoadError and ObjectGone in the module and
// translates the exceptions above.
void AddExceptions(pybind11::module_& module);

#endif  // BRINDLE_PYTHON_ERRORS_H_
