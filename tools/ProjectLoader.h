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

#include <string>
#include <vector>

#include "tools/StreamDecoder.h"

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

struct LoadedFile {
  std::string name;  // as given; "-" is standard input
  bool read = false;
  std::string readError;    // the system's error text when not read
  int readErrorNumber = 0;  // and its error number
  std::string start;        // how its bytes start (DescribeStart)
  DecodeResult decoded;
  bool loaded = false;                // what the group's loader answered
  Zel_ChannelGroup* group = nullptr;  // null when no load was tried
  std::vector<std::string> messages;  // "trace: ...", "error: ...", ...
  std::vector<MissingInterface> missing;

  // A channel-group file that loaded and is not damaged.
  bool IsClean() const {
    return loaded && decoded.kind == StreamKind::kChannelGroup &&
           !decoded.damaged;
  }
};

class ProjectLoader {
 public:
  ProjectLoader() = default;
  ProjectLoader(const ProjectLoader&) = delete;
  ProjectLoader& operator=(const ProjectLoader&) = delete;
  ~ProjectLoader();  // stops the engine, with its groups

  // Starts the engine with the module; false with the reason in *error.
  bool Start(const std::string& modulePath, std::string* error);

  // Reads and decodes every file, then loads the channel-group files that
  // could be read, in order.
  void Load(const std::vector<std::string>& names);

  const std::vector<LoadedFile>& GetFiles() const { return files_; }

  // One line on what the file's combination lacks and which group to load
  // before it, naming the interface by the definition a file given stores.
  std::string DescribeMissing(size_t fileIndex,
                              const MissingInterface& missing) const;

 private:
  void LoadOne(LoadedFile& file, std::vector<char>& bytes);
  void FindMissingInterfaces(LoadedFile& file);
  void NameDefiningFiles();

  bool started_ = false;
  std::vector<LoadedFile> files_;
};

#endif  // BRINDLE_TOOLS_PROJECTLOADER_H_
