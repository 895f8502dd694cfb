#include "python/GroupLoading.h"

#include <filesystem>

#include "brindle/Zel_ChannelGroup.h"
#include "python/Errors.h"
#include "python/Session.h"
#include "tools/Dump.h"
#include "tools/Host.h"
#include "tools/InputFile.h"
#include "tools/ProjectLoader.h"

namespace {

// Throws the file's failure, if it has one.
void CheckLoaded(const ProjectLoader& loader, size_t index,
                 const std::string& given) {
  const LoadedFile& file = loader.GetFiles()[index];
  if (!file.read) throw FileSystemError(file.readErrorNumber, given);
  if (file.decoded.kind == StreamKind::kClassInstances) {
    throw DamagedData(given,
                      "not a channel-group file: it holds saved class "
                      "instances, which Combination.load_instances loads",
                      {});
  }
  if (file.decoded.kind == StreamKind::kOther) {
    throw DamagedData(given, "not a channel-group file; it " + file.start, {});
  }
  if (file.decoded.damaged) {
    throw DamagedData(given, DescribeDamage(file.decoded), file.messages);
  }
  if (file.loaded) return;
  std::string reason = "the load failed";
  for (const MissingInterface& missing : file.missing) {
    reason += ": " + loader.DescribeMissing(index, missing);
  }
  throw LoadFailed(given, reason, file.messages);
}

}  // namespace

std::vector<Zel_ChannelGroup*> LoadGroupFiles(
    Session& session, const std::vector<std::string>& files) {
  session.CheckOpen();
  // Messages sent before belong to the script, not to the first file.
  session.KeepMessages(TakeEngineMessages());
  // A name brindle's commands take for standard input is a file here.
  std::vector<std::string> names;
  for (const std::string& file : files) {
    names.push_back(file == kStandardInputName ? "./" + file : file);
  }
  ProjectLoader loader;
  loader.Load({}, names);
  const std::vector<LoadedFile>& loaded = loader.GetFiles();
  try {
    for (size_t i = 0; i < loaded.size(); ++i) CheckLoaded(loader, i, files[i]);
  } catch (...) {
    // Later groups may combine interfaces of earlier ones: they go first.
    for (size_t i = loaded.size(); i-- > 0;) delete loaded[i].group;
    throw;
  }
  std::vector<Zel_ChannelGroup*> groups;
  for (size_t i = 0; i < loaded.size(); ++i) {
    session.AddGroup(
        loaded[i].group,
        std::filesystem::absolute(names[i]).lexically_normal().string());
    session.KeepMessages(loaded[i].messages);
    groups.push_back(loaded[i].group);
  }
  return groups;
}
