/*
 * Loads the given files in order into one engine and records what each stored, what loaded and
 * which interfaces its combinations lacked. Load goes over the files twice: it first reads and
 * decodes them, then loads the channel groups and class instances while `before` gathers the
 * definitions of the files already passed. Missing interfaces are matched to the files that define
 * them only after that, and DescribeMissing words the result as advice on the load order. Start
 * has to succeed before Load, which works on the global engine; the destructor stops the host
 * again.
 */
#include "tools/ProjectLoader.h"

#include "brindle/ClassInstance.h"
#include "brindle/EngineInterface.h"
#include "brindle/GuidText.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceDef.h"
#include "tools/Describe.h"
#include "tools/Host.h"
#include "tools/InputFile.h"

// A class instance as a module that holds one keeps it: the number the
// registry gave it.
class LoadedInstance final : public ClassInstance {
 public:
  // The argument is ignored: an object of this class stands for an instance of one combination, so
  // it has a single number to answer.
  int GetInstanceNr(int) override { return number_; }
  void SetInstanceNr(int number) { number_ = number; }

 private:
  // Stays -1 until the number that CreateInstance answers is set.
  int number_ = -1;
};

namespace {

// The first loaded combination whose positions hold the interfaces a
// stored class instance names, at the positions it names them.
InterfaceCombination* FindCombination(const StoredClassInstance& stored) {
  for (int g = 0; g < globalEngine->GetChannelGroupCount(); ++g) {
    Zel_ChannelGroup* group = globalEngine->GetChannelGroupAt(g);
    for (int c = 0; group != nullptr && c < group->GetChannelCount(); ++c) {
      Zel_Channel* channel = group->GetChannel(c);
      // Only a channel of this type may be cast below, since static_cast checks nothing at run
      // time.
      if (channel == nullptr ||
          !(channel->GetChannelType().typeGuid == kInterfaceCreationTypeGuid)) {
        continue;
      }
      InterfaceCreation* creation = static_cast<InterfaceCreation*>(channel);
      for (int j = 0; j < creation->GetInterfaceClassCount(); ++j) {
        InterfaceCombination* combination = creation->GetInterfaceComb(j);
        // Without positions the loop below would not run and `fits` would stay true, so an empty
        // list would match the first combination found.
        if (combination == nullptr || stored.positions.empty()) continue;
        bool fits = true;
        // Only the positions the instance names are compared. One that names positions 0 and 2
        // also fits a combination that holds a further interface at position 1.
        for (const StoredClassInstancePosition& position : stored.positions) {
          Interface* iface = combination->GetInterface(position.position);
          fits =
              fits && iface != nullptr &&
              iface->GetInterfaceDef().interfaceGuid == position.interfaceGuid;
        }
        if (fits) return combination;
      }
    }
  }
  return nullptr;
}

}  // namespace

ProjectLoader::ProjectLoader() = default;

ProjectLoader::~ProjectLoader() {
  // A failed start leaves started_ false, so only a host that this object started is stopped.
  if (started_) StopHost();
}

bool ProjectLoader::Start(const std::string& modulePath, std::string* error) {
  started_ = StartHost(modulePath, error);
  // Messages from starting the host are dropped, or they would show up among those of the first
  // file loaded.
  if (started_) globalEngine->ClearMessages();
  return started_;
}

void ProjectLoader::Load(const std::vector<std::string>& groups,
                         const std::vector<std::string>& names) {
  std::vector<std::string> all = groups;
  all.insert(all.end(), names.begin(), names.end());
  // Kept for both passes, so the second loads the very bytes the first decoded. Entry i belongs to
  // files_[i].
  std::vector<std::vector<char>> contents(all.size());
  files_.assign(all.size(), LoadedFile());
  StoredDefinitions before;
  for (size_t i = 0; i < all.size(); ++i) {
    LoadedFile& file = files_[i];
    file.name = all[i];
    // The groups come first in `all`: with two groups and three names, files 0 and 1 are context
    // and files 2 to 4 are not.
    file.context = i < groups.size();
    file.read = ReadInputFile(all[i], &contents[i], &file.readError,
                              &file.readErrorNumber);
    // A file that could not be read keeps its entry, so that indexes still match the order given;
    // the second pass skips it too.
    if (!file.read) continue;
    file.start = DescribeStart(contents[i]);
    file.decoded = DecodeDefinitions(contents[i], &before);
    AddDefinitions(file.decoded.definitions, &before);
  }
  // Emptied because it now holds the definitions of all files. The second pass must offer each
  // file only those that come before it.
  before = StoredDefinitions();
  for (size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i].read) continue;
    if (files_[i].decoded.kind == StreamKind::kChannelGroup) {
      LoadOne(files_[i], contents[i]);
    } else if (files_[i].decoded.kind == StreamKind::kClassInstances) {
      LoadClassInstances(files_[i], contents[i], before);
    }
    // Added whether or not the file loaded: these are the definitions decoded from its bytes, not
    // what the engine took in.
    AddDefinitions(files_[i].decoded.definitions, &before);
  }
  // Has to wait for the whole loop, as the file that defines an interface may come after the one
  // that lacks it.
  NameDefiningFiles();
}

void ProjectLoader::LoadClassInstances(LoadedFile& file,
                                       std::vector<char>& bytes,
                                       const StoredDefinitions& before) {
  // Saved without signatures, the values are read by the definitions of the
  // groups given before the file, as the module reads them.
  file.decoded = DecodeDefinitions(bytes, &before);
  // Cleared by any class instance that fails below, so a file that holds none counts as loaded.
  file.loaded = true;
  // The class instances are parts of one load of the file: they share its
  // allowance and its record of damage.
  ZelFileLoader whole;
  whole.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  for (const StoredClassInstance& stored :
       file.decoded.definitions.classInstances) {
    LoadedClassInstance loaded;
    loaded.index = stored.index;
    loaded.notSaved = stored.notSaved;
    InterfaceCombination* combination = FindCombination(stored);
    // Without a fitting combination no instance is created, but the entry is still added to the
    // file, with neither name nor GUID filled in.
    if (combination != nullptr) {
      loaded.combinationName = combination->GetName();
      loaded.combinationGuid = combination->GetClassDef().classGuid;
      auto instance = std::make_unique<LoadedInstance>();
      // The load below is handed the instance and not its number, so the number is set first.
      instance->SetInstanceNr(combination->CreateInstance(instance.get()));
      bool withSignatures = false;
      for (const StoredClassInstancePosition& position : stored.positions) {
        // One position with a signature is enough to choose the load with signatures for the whole
        // instance.
        withSignatures = withSignatures || position.hasSignature;
      }
      ZelFileLoader loader;
      // `end` is exclusive: an instance with offset 40 and end 100 is read as the 60 bytes from
      // byte 40 on.
      loader.SetPartBuffer(bytes.data() + stored.offset,
                           static_cast<int>(stored.end - stored.offset), whole);
      // Each class instance has a length of its own: a stop inside one
      // ends with it, and the next ones still load.
      const ZelLoadState::Enclosed region(&whole.GetLoadState(), true);
      loaded.loaded = withSignatures ? combination->LoadInstanceWithSignatures(
                                           &loader, instance.get(), nullptr)
                                     : combination->LoadInstance(
                                           &loader, instance.get(), nullptr);
      // The combination was given a bare pointer, so the object is kept beyond this function, even
      // if its load failed. Moving it any earlier would leave instance.get() null for the load.
      classInstances_.push_back(std::move(instance));
    }
    // A class instance not saved ("ICNS") loads as nothing, as the module
    // answers for it; it is not a failure of the file.
    if (!loaded.loaded && !loaded.notSaved) file.loaded = false;
    file.classInstances.push_back(loaded);
  }
  file.messages = TakeEngineMessages();
}

void ProjectLoader::LoadOne(LoadedFile& file, std::vector<char>& bytes) {
  file.group = new Zel_ChannelGroup();
  // The group joins the engine before it loads, and one whose load fails is not taken out again
  // here.
  globalEngine->AddChannelGroup(file.group);
  // Modules read the file name through the group while they load, as when
  // the host loads a file by name.
  file.group->SetChannelGroupFileName(InputDisplayName(file.name).c_str());
  ZelFileLoader loader;
  loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  file.loaded = file.group->Load(loader);
  // Each file shows only its own messages.
  file.messages = TakeEngineMessages();
  // Asked before the next file loads, so an interface that only a later file brings counts as
  // missing.
  FindMissingInterfaces(file);
}

void ProjectLoader::FindMissingInterfaces(LoadedFile& file) {
  InterfaceRegistry* registry = globalEngine->GetInterfaceRegistry();
  for (const StoredCombination& combination :
       file.decoded.definitions.combinations) {
    for (const StoredPosition& position : combination.positions) {
      // A zero GUID names no interface, so such a position cannot lack one.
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
      // The break below leaves only the inner loop; the test of definedIn ends the outer one. The
      // first file in load order that stores the interface is therefore named, even if its group
      // failed to load.
      for (size_t i = 0; i < files_.size() && missing.definedIn < 0; ++i) {
        for (const StoredInterface& stored :
             files_[i].decoded.definitions.interfaces) {
          // The interface GUID alone decides; the channel GUID is not compared.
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
  // The name is known only together with the defining file, as NameDefiningFiles sets both at
  // once.
  if (missing.definedIn >= 0) {
    text +=
        QuoteText(missing.interfaceName.c_str(), missing.interfaceName.size()) +
        " ";
  }
  text += GuidToString(missing.interfaceGuid) + " at position " +
          std::to_string(missing.position);
  if (missing.definedIn < 0) {
    // With no name to show, the names of the stored members help to recognise the interface. Two
    // members A and B are listed as "(members A, B)", each name quoted.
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
  // The negative case has returned above, which the cast needs: -1 would turn into a huge index
  // and pass for a later file. For file 1, a definer at 2 gives the advice to load it first, while
  // one at 0 was given in time but did not supply the interface.
  if (static_cast<size_t>(missing.definedIn) > fileIndex) {
    return text + ", which no group loaded before it holds: load " + definer +
           " (which defines it) before " + self;
  }
  return text + ", which " + definer +
         " defines but did not load; its group must load before " + self;
}
