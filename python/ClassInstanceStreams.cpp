#include "python/ClassInstanceStreams.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <optional>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "python/Arguments.h"
#include "python/PyClassInstance.h"
#include "python/PyCombination.h"
#include "tools/Dump.h"
#include "tools/DumpSink.h"
#include "tools/Host.h"
#include "tools/InputFile.h"
#include "tools/StreamDecoder.h"

namespace py = pybind11;

namespace {

// Whether the first class instance of a stream carries its interfaces'
// signatures. The decoder gives each class instance as a top-level item,
// its positions below it and a signature marker below its position.
class SignatureFinder : public DumpSink {
 public:
  void Begin(StreamKind, uint64_t) override {}
  void Item(int depth, const DumpItem& item) override {
    if (depth == 0) ++records_;
    if (records_ == 1 && depth == 2 && item.tag == "ICSI") found_ = true;
  }
  void End(bool) override {}

  bool Found() const { return found_; }

 private:
  int records_ = 0;
  bool found_ = false;
};

// What the data is called in messages: the file as given, none for bytes.
struct Source {
  std::optional<std::string> file;
  std::vector<char> bytes;
};

Source ReadSource(py::handle source) {
  Source read;
  if (PyBytes_Check(source.ptr()) || PyByteArray_Check(source.ptr()) ||
      PyMemoryView_Check(source.ptr())) {
    py::buffer_info buffer =
        py::reinterpret_borrow<py::buffer>(source).request();
    const char* data = static_cast<const char*>(buffer.ptr);
    read.bytes.assign(data, data + buffer.size * buffer.itemsize);
    return read;
  }
  read.file = PathFromPython(source);
  std::string error;
  int errorNumber = 0;
  // The standard input of brindle's commands is a file name here.
  const std::string name =
      *read.file == kStandardInputName ? "./" + *read.file : *read.file;
  if (!ReadInputFile(name, &read.bytes, &error, &errorNumber)) {
    throw FileSystemError(errorNumber, *read.file);
  }
  return read;
}

}  // namespace

py::object SaveClassInstances(const Handle<InterfaceCombination>& combination,
                              const std::vector<HeldClassInstance*>& instances,
                              py::handle path, bool signatures) {
  InterfaceCombination* owner = combination.Get();
  for (HeldClassInstance* instance : instances) {
    if (instance->GetCombination() != owner) {
      throw py::value_error("a class instance to save is not one of " +
                            DescribeCombination(owner));
    }
  }
  ZelFileSaver saver;
  std::string file;
  if (path.is_none()) {
    saver.OpenMemory();
  } else {
    file = PathFromPython(path);
    errno = 0;
    if (!saver.OpenFile(file.c_str())) throw FileSystemError(errno, file);
  }
  for (HeldClassInstance* instance : instances) {
    if (signatures) {
      owner->SaveInstanceWithSignatures(&saver, instance->GetIndex());
    } else {
      owner->SaveInstance(&saver, instance->GetIndex());
    }
  }
  if (!path.is_none()) {
    errno = 0;
    if (!saver.CloseFile()) throw FileSystemError(errno ? errno : EIO, file);
    return py::none();
  }
  py::bytes bytes(saver.GetBuffer(),
                  static_cast<size_t>(saver.GetBufferSize()));
  saver.CloseMemory();
  return std::move(bytes);
}

std::vector<PyClassInstance> LoadClassInstances(
    const Handle<InterfaceCombination>& combination, py::handle source) {
  InterfaceCombination* owner = combination.Get();
  Source read = ReadSource(source);
  std::vector<PyClassInstance> loaded;
  if (read.bytes.empty()) return loaded;

  SignatureFinder signatures;
  DecodeResult decoded = DecodeStream(read.bytes, signatures, false);
  if (decoded.kind == StreamKind::kChannelGroup) {
    throw DamagedData(read.file,
                      "not saved class instances: a channel-group file, "
                      "which Engine.load loads",
                      {});
  }
  if (decoded.kind != StreamKind::kClassInstances) {
    throw DamagedData(
        read.file, "not saved class instances; it " + DescribeStart(read.bytes),
        {});
  }
  // Without signatures nothing in the data says where a class instance's
  // values end (only its interfaces know), so the decoder can tell damage
  // only in data saved with them; the module's loader checks the rest.
  if (signatures.Found() && decoded.damaged) {
    throw DamagedData(read.file, DescribeDamage(decoded), {});
  }

  Session& session = *combination.GetSession();
  session.KeepMessages(TakeEngineMessages());
  Zel_ChannelGroup* group = owner->GetInterfaceCreation()->GetChannelGroup();
  ZelFileLoader loader;
  loader.SetBuffer(read.bytes.data(), static_cast<int>(read.bytes.size()),
                   false);
  std::vector<HeldClassInstance*> made;
  for (int k = 0; loader.GetRemainingBytes() > 0; ++k) {
    // A class instance its holder did not save gives none.
    if (loader.GetInfoIfTag("ICNS")) continue;
    const uint64_t start = loader.GetBufferPosition();
    HeldClassInstance* instance = session.NewClassInstance(owner);
    if (instance != nullptr) made.push_back(instance);
    // This loader also reads a class instance saved without signatures.
    const bool loaded =
        instance != nullptr &&
        owner->LoadInstanceWithSignatures(&loader, instance, group) &&
        loader.GetBufferPosition() > start;
    if (!loaded) {
      std::vector<std::string> messages = TakeEngineMessages();
      for (HeldClassInstance* undone : made) {
        session.RemoveClassInstance(undone, "class instance not loaded");
      }
      throw LoadFailed(read.file,
                       "class instance " + std::to_string(k) +
                           " did not load into " + DescribeCombination(owner),
                       messages);
    }
  }
  session.KeepMessages(TakeEngineMessages());
  for (HeldClassInstance* instance : made) {
    loaded.emplace_back(combination, instance);
  }
  return loaded;
}
