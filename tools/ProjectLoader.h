// Loads the files that `brindle check` and `brindle graph` are given into a
// fresh engine, as the host loads a project: in the order given, each into
// a group of its own, so that a later group may combine interfaces of an
// earlier one. Every file is also decoded, which tells damage (the rule of
// docs/brindle.md) and what definitions it stores; from these the loader
// names each interface a combination holds that no group loaded so far
// holds, and the file given that defines it.
//
// A loader that Start started its engine stops it when it is destroyed; one
// that was not started loads into the engine that runs. The groups belong
// to the engine, the records below to the loader.
#ifndef BRINDLE_TOOLS_PROJECTLOADER_H_
#define BRINDLE_TOOLS_PROJECTLOADER_H_

#include <memory>
#include <string>
#include <vector>

#include "tools/StreamDecoder.h"

class LoadedInstance;
class Zel_ChannelGroup;

// An interface that a stored combination holds and that no loaded group
// held when the combination's file was loaded.
struct MissingInterface {
  GUID combinationGuid = {};
  std::string combinationName;
  int position = -1;
  GUID channelGuid = {};  // the stored InterfaceDef
  GUID interfaceGuid = {};
  std::vector<StoredMember> signature;  // stored with the position
  int definedIn = -1;         // index of the file given that defines it
  std::string interfaceName;  // from that file's definition
};

// One class instance of a class-instance file, as the module loaded it.
struct LoadedClassInstance {
  int index = -1;
  bool notSaved = false;        // the "ICNS" marker
  std::string combinationName;  // empty when no combination fits
  GUID combinationGuid = {};
  bool loaded = false;  // what the module's loader answered
};

struct LoadedFile {
  std::string name;      // as given; "-" is standard input
  bool context = false;  // given with --groups: loaded first, not reported
  bool read = false;
  std::string readError;    // the system's error text when not read
  int readErrorNumber = 0;  // and its error number
  std::string start;        // how its bytes start (DescribeStart)
  DecodeResult decoded;
  bool loaded = false;                // what the group's loader answered
  Zel_ChannelGroup* group = nullptr;  // null when no load was tried
  std::vector<std::string> messages;  // "trace: ...", "error: ...", ...
  std::vector<MissingInterface> missing;
  std::vector<LoadedClassInstance> classInstances;

  // A file that loaded and is not damaged.
  bool IsClean() const {
    return loaded && decoded.kind != StreamKind::kOther && !decoded.damaged;
  }
};

class ProjectLoader {
 public:
  ProjectLoader();
  ProjectLoader(const ProjectLoader&) = delete;
  ProjectLoader& operator=(const ProjectLoader&) = delete;
  ~ProjectLoader();  // stops the engine, with its groups

  // Starts the engine with the module; false with the reason in *error.
  bool Start(const std::string& modulePath, std::string* error);

  // Reads and decodes every file, then loads the ones that could be read,
  // in order: the groups first, then the files named. A file of saved class
  // instances is decoded with the definitions of the files before it and
  // loaded through the module into new class instances of the combination
  // each belongs to (the first loaded one whose positions hold the
  // interfaces it names).
  void Load(const std::vector<std::string>& groups,
            const std::vector<std::string>& names);

  const std::vector<LoadedFile>& GetFiles() const { return files_; }

  // One line on what the file's combination lacks and which group to load
  // before it, naming the interface by the definition a file given stores.
  std::string DescribeMissing(size_t fileIndex,
                              const MissingInterface& missing) const;

 private:
  void LoadOne(LoadedFile& file, std::vector<char>& bytes);
  void LoadClassInstances(LoadedFile& file, std::vector<char>& bytes,
                          const StoredDefinitions& before);
  void FindMissingInterfaces(LoadedFile& file);
  void NameDefiningFiles();

  bool started_ = false;
  std::vector<LoadedFile> files_;
  // The class instances the loads made; the engine's registry refers to
  // them until it stops.
  std::vector<std::unique_ptr<LoadedInstance>> classInstances_;
};

#endif  // BRINDLE_TOOLS_PROJECTLOADER_H_
