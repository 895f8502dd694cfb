#include "tools/ProjectLoader.h"

#include "brindle/EngineInterface.h"
#include "brindle/GuidText.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/InterfaceDef.h"
#include "tools/Describe.h"
#include "tools/Host.h"
#include "tools/InputFile.h"

namespace {

// Decoding for its verdict and definitions only.
class IgnoringSink : public DumpSink {
 public:
  void Begin(StreamKind, uint64_t) override {}
  void Item(int, const DumpItem&) override {}
  void End(bool) override {}
};

}  // namespace

ProjectLoader::~ProjectLoader() {
  if (started_) StopHost();
}

bool ProjectLoader::Start(const std::string& modulePath, std::string* error) {
  started_ = StartHost(modulePath, error);
  if (started_) globalEngine->ClearMessages();
  return started_;
}

void ProjectLoader::Load(const std::vector<std::string>& names) {
  std::vector<std::vector<char>> contents(names.size());
  files_.assign(names.size(), LoadedFile());
  for (size_t i = 0; i < names.size(); ++i) {
    LoadedFile& file = files_[i];
    file.name = names[i];
    file.read = ReadInputFile(names[i], &contents[i], &file.readError,
                              &file.readErrorNumber);
    if (!file.read) continue;
    file.start = DescribeStart(contents[i]);
    IgnoringSink ignore;
    file.decoded = DecodeStream(contents[i], ignore, false);
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].read && files_[i].decoded.kind == StreamKind::kChannelGroup) {
      LoadOne(files_[i], contents[i]);
    }
  }
  NameDefiningFiles();
}

void ProjectLoader::LoadOne(LoadedFile& file, std::vector<char>& bytes) {
  file.group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(file.group);
  // Modules read the file name through the group while they load, as when
  // the host loads a file by name.
  file.group->SetChannelGroupFileName(InputDisplayName(file.name).c_str());
  ZelFileLoader loader;
  loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  file.loaded = file.group->Load(loader);
  // Each file shows only its own messages.
  file.messages = TakeEngineMessages();
  FindMissingInterfaces(file);
}

void ProjectLoader::FindMissingInterfaces(LoadedFile& file) {
  InterfaceRegistry* registry = globalEngine->GetInterfaceRegistry();
  for (const StoredCombination& combination :
       file.decoded.definitions.combinations) {
    for (const StoredPosition& position : combination.positions) {
      if (IsZeroGuid(position.interfaceGuid)) continue;
      InterfaceDef def;
      def.interfaceCreationGuid = position.channelGuid;
      def.interfaceGuid = position.interfaceGuid;
      if (registry->ResolveInterface(&def) != nullptr) continue;
      MissingInterface missing;
      missing.combinationGuid = combination.guid;
      missing.combinationName = combination.name;
      missing.position = position.position;
      missing.channelGuid = position.channelGuid;
      missing.interfaceGuid = position.interfaceGuid;
      missing.signature = position.signature;
      file.missing.push_back(std::move(missing));
    }
  }
}

void ProjectLoader::NameDefiningFiles() {
  for (LoadedFile& file : files_) {
    for (MissingInterface& missing : file.missing) {
      for (size_t i = 0; i < files_.size() && missing.definedIn < 0; ++i) {
        for (const StoredInterface& stored :
             files_[i].decoded.definitions.interfaces) {
          if (stored.guid == missing.interfaceGuid) {
            missing.definedIn = static_cast<int>(i);
            missing.interfaceName = stored.name;
            break;
          }
        }
      }
    }
  }
}

std::string ProjectLoader::DescribeMissing(
    size_t fileIndex, const MissingInterface& missing) const {
  const std::string self = InputDisplayName(files_[fileIndex].name);
  std::string text = "combination " +
                     QuoteText(missing.combinationName.c_str(),
                               missing.combinationName.size()) +
                     " holds interface ";
  if (missing.definedIn >= 0) {
    text +=
        QuoteText(missing.interfaceName.c_str(), missing.interfaceName.size()) +
        " ";
  }
  text += GuidToString(missing.interfaceGuid) + " at position " +
          std::to_string(missing.position);
  if (missing.definedIn < 0) {
    if (!missing.signature.empty()) {
      text += " (members";
      for (size_t i = 0; i < missing.signature.size(); ++i) {
        const std::string& name = missing.signature[i].name;
        text += (i == 0 ? " " : ", ") + QuoteText(name.c_str(), name.size());
      }
      text += ")";
    }
    return text +
           ", which no group loaded before it holds and no file given "
           "defines: load the group that defines it before " +
           self;
  }
  const std::string definer =
      InputDisplayName(files_[static_cast<size_t>(missing.definedIn)].name);
  if (static_cast<size_t>(missing.definedIn) > fileIndex) {
    return text + ", which no group loaded before it holds: load " + definer +
           " (which defines it) before " + self;
  }
  return text + ", which " + definer +
         " defines but did not load; its group must load before " + self;
}
