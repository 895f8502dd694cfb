/*
 * Starts and stops the engine and holds what a script obtains from it while it runs. openSession
 * points at the running session without owning it: Open closes that session before starting
 * another, and Close clears the pointer. Class instances, cache links and shared wrappers sit in
 * maps keyed by object address, while lives_ lets wrappers learn that their object has ended.
 * Close takes all of this down in a fixed order, and CheckOpen throws from then on.
 */
#include "python/Session.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/System.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/ModuleEntry.h"
#include "python/Errors.h"
#include "tools/Host.h"

namespace {

// The session whose engine is the global one.
Session* openSession = nullptr;

}  // namespace

// The running session is closed before the new path is tried, so an unreadable file or a module
// the host refuses leaves no session open.
std::shared_ptr<Session> Session::Open(const std::string& modulePath) {
  CloseOpen("of an engine that was closed when another one started");
  // The host's loader words a file it cannot read its own way; a script
  // gets the system's error, as for any other file. (A name without a
  // folder is looked for on the loader's path, which only it can tell.)
  if (brindle_system::LastSeparator(modulePath) != std::string::npos) {
    std::FILE* file = std::fopen(modulePath.c_str(), "rb");
    if (file == nullptr) throw FileSystemError(errno, modulePath);
    std::fclose(file);
  }
  std::string error;
  if (!StartHost(modulePath, &error)) throw ModuleRefused(error);
  auto session = std::make_shared<Session>(modulePath);
  openSession = session.get();
  return session;
}

void Session::CloseOpen(const std::string& why) {
  if (openSession != nullptr) openSession->Close(why);
}

std::string Session::DefaultModulePath() {
  const char* fromEnvironment = std::getenv("BRINDLE_MODULE");
  // A variable set to an empty text counts as unset.
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
    return fromEnvironment;
  }
  Dl_info info;
  // dladdr answers 0 on failure. On success dli_fname names the library that holds InitDLL, and
  // lexically_normal folds it without asking the file system: /a/python/../lib/m.so becomes
  // /a/lib/m.so.
  if (dladdr(reinterpret_cast<void*>(&InitDLL), &info) != 0 &&
      info.dli_fname != nullptr) {
    // As the loader found it, through the extension's relative RUNPATH.
    return std::filesystem::path(info.dli_fname).lexically_normal().string();
  }
  return BRINDLE_MODULE_FILE_NAME;
}

Session::Session(std::string modulePath) : modulePath_(std::move(modulePath)) {}

Session::~Session() { Close("of a closed engine"); }

void Session::Close(const std::string& why) {
  if (!open_) return;
  // Cleared first, so that a Close reached again during the steps below, or later from the
  // destructor, returns at once.
  open_ = false;
  closedWhy_ = "the engine is closed";
  lives_.EndAll(why);
  // This releases Python references, so the calling thread must hold the GIL.
  sharedValues_.clear();
  links_.clear();
  StopHost();
  classInstances_.clear();
  groups_.clear();
  messages_.clear();
  droppedMessages_ = 0;
  if (openSession == this) openSession = nullptr;
}

void Session::CheckOpen() const {
  if (!open_) throw ObjectGone(closedWhy_);
}

// The result points into groups_, so it is good only until AddGroup or Close changes the vector.
Session::Group* Session::FindGroup(const Zel_ChannelGroup* group) {
  for (Group& record : groups_) {
    if (record.group == group) return &record;
  }
  return nullptr;
}

void Session::AddGroup(Zel_ChannelGroup* group, std::string file) {
  groups_.push_back({group, std::move(file)});
}

HeldClassInstance* Session::NewClassInstance(
    InterfaceCombination* combination) {
  auto instance = std::make_unique<HeldClassInstance>(combination);
  const int number = combination->CreateInstance(instance.get());
  if (number < 0) return nullptr;
  ClassInstanceEntry* entry =
      globalEngine->GetInterfaceRegistry()->GetClassInstanceEntry(number);
  if (entry == nullptr) return nullptr;
  instance->Register(number, entry->instanceIndex);
  classInstances_[combination].push_back(std::move(instance));
  // The vector may move its unique_ptrs as it grows, but the instances stay in place, so this
  // pointer is good until the instance is removed or the session closes.
  return classInstances_[combination].back().get();
}

void Session::RemoveClassInstance(HeldClassInstance* instance,
                                  const std::string& why) {
  auto held = classInstances_.find(instance->GetCombination());
  if (held == classInstances_.end()) return;
  std::vector<std::unique_ptr<HeldClassInstance>>& instances = held->second;
  auto found = std::find_if(
      instances.begin(), instances.end(),
      [instance](const std::unique_ptr<HeldClassInstance>& candidate) {
        return candidate.get() == instance;
      });
  if (found == instances.end()) return;
  // The instance must still exist here to give its index, and its Life ends before erase destroys
  // it. After that the caller's pointer dangles.
  instance->GetCombination()->RemoveInstance(instance->GetIndex(), true);
  lives_.End(instance, why);
  instances.erase(found);
}

void Session::ForgetCombination(InterfaceCombination* combination,
                                const std::string& why) {
  auto held = classInstances_.find(combination);
  if (held == classInstances_.end()) return;
  for (std::unique_ptr<HeldClassInstance>& instance : held->second) {
    combination->RemoveInstance(instance->GetIndex(), true);
    lives_.End(instance.get(), why);
  }
  // Destroys the instances only after the loop has taken each one out of the combination.
  classInstances_.erase(held);
}

// Copies the pointers, so a caller can remove instances while walking the result.
std::vector<HeldClassInstance*> Session::ClassInstancesOf(
    InterfaceCombination* combination) const {
  std::vector<HeldClassInstance*> instances;
  auto held = classInstances_.find(combination);
  if (held == classInstances_.end()) return instances;
  for (const std::unique_ptr<HeldClassInstance>& instance : held->second) {
    instances.push_back(instance.get());
  }
  return instances;
}

// The handle is borrowed: it adds no Python reference. Checking the Lives, not just the addresses,
// keeps a new member at a reused address from getting the old one's wrapper.
pybind11::handle Session::FindSharedValue(
    const InterfaceMember* member, const InterfaceCombination* owner) const {
  auto found = sharedValues_.find({member, owner});
  if (found == sharedValues_.end()) return pybind11::handle();
  const SharedValue& kept = found->second;
  if (!kept.member->alive || (kept.owner != nullptr && !kept.owner->alive)) {
    return pybind11::handle();
  }
  return kept.wrapper;
}

void Session::KeepSharedValue(const InterfaceMember* member,
                              const InterfaceCombination* owner,
                              pybind11::object wrapper) {
  // Reuses a stale entry under the same addresses; the Lives stored below make it count as current
  // again.
  SharedValue& kept = sharedValues_[{member, owner}];
  kept.wrapper = std::move(wrapper);
  kept.member = lives_.Of(member, "member");
  kept.owner = owner != nullptr ? lives_.Of(owner, "combination") : nullptr;
}

InterfaceCacheLink* Session::NewCacheLink() {
  auto link = std::make_unique<InterfaceCacheLink>();
  InterfaceCacheLink* made = link.get();
  links_.emplace(made, std::move(link));
  return made;
}

void Session::DropCacheLink(InterfaceCacheLink* link) { links_.erase(link); }

void Session::KeepMessages(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // With 12286 lines kept and 5 arriving, 2 fit under the limit of 12288 and 3 are only counted.
    if (messages_.size() < kMostKeptMessages) {
      messages_.push_back(line);
    } else {
      ++droppedMessages_;
    }
  }
}

std::vector<std::string> Session::TakeMessages() {
  CheckOpen();
  KeepMessages(TakeEngineMessages());
  std::vector<std::string> lines;
  // The swap empties messages_, so keeping starts again from zero. The counting line comes on top
  // of the limit, so a full store gives 12289 lines.
  lines.swap(messages_);
  if (droppedMessages_ > 0) {
    lines.push_back("(" + std::to_string(droppedMessages_) +
                    " more messages not kept)");
    droppedMessages_ = 0;
  }
  return lines;
}
