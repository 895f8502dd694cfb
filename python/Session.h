// The engine a script opened with brindle.Engine(): the host stand-in's
// global engine with the module loaded, the groups the script loaded or
// made, the class instances and cache links it holds, and the Lives of the
// objects it has wrappers for (Lifetimes.h). The host has one global engine,
// so one session is open at a time: opening one closes the one before.
//
// Ownership: the engine owns the groups and everything in them; the session
// owns the class instances and the cache links and ends them with the
// engine, in the order the module requires: the links first (an attached
// link lets go of its interface), then the groups (their combinations
// unregister the class instances), then the class instances. Wrappers hold
// the session by shared pointer, so a closed session stays, closed, until
// the last of them goes. The session keeps the wrappers of shared values
// until it closes; since they hold it in turn, a session that has made one
// stays open until it is closed.
#ifndef BRINDLE_PYTHON_SESSION_H_
#define BRINDLE_PYTHON_SESSION_H_

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "python/HeldClassInstance.h"
#include "python/Lifetimes.h"

class InterfaceCacheLink;
class InterfaceCombination;
class InterfaceMember;
class Zel_ChannelGroup;

class Session {
 public:
  // A group of the engine and the file it was loaded from or last saved to
  // (an absolute path; empty for a group made new and not saved yet).
  struct Group {
    Zel_ChannelGroup* group;
    std::string file;
  };

  // Closes the open session, then starts a fresh engine with the module.
  // Throws FileSystemError when the library cannot be read, ModuleRefused
  // when the host cannot load it.
  static std::shared_ptr<Session> Open(const std::string& modulePath);
  // Closes the open session, if there is one.
  static void CloseOpen(const std::string& why);
  // $BRINDLE_MODULE, else the module library this extension is linked with.
  static std::string DefaultModulePath();

  explicit Session(std::string modulePath);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Ends every wrapper's Life with `why` ("of a closed engine"), then the
  // links, the engine with its groups, and the class instances.
  void Close(const std::string& why);
  bool IsOpen() const { return open_; }
  // Throws ObjectGone once closed.
  void CheckOpen() const;
  const std::string& GetModulePath() const { return modulePath_; }
  Lifetimes& GetLives() { return lives_; }

  const std::vector<Group>& GetGroups() const { return groups_; }
  Group* FindGroup(const Zel_ChannelGroup* group);
  // A group the engine already holds.
  void AddGroup(Zel_ChannelGroup* group, std::string file);

  // A new class instance of the combination, registered; null when the
  // combination refused it.
  HeldClassInstance* NewClassInstance(InterfaceCombination* combination);
  // Takes the class instance out of its combination and ends its Life.
  void RemoveClassInstance(HeldClassInstance* instance, const std::string& why);
  // The same for all the combination's class instances, before the
  // combination goes.
  void ForgetCombination(InterfaceCombination* combination,
                         const std::string& why);
  // The combination's class instances, in the order they were made.
  std::vector<HeldClassInstance*> ClassInstancesOf(
      InterfaceCombination* combination) const;

  // The wrapper kept for a value object that many read: a member's own
  // (key: the member and null) or a combination's per-combination one (the
  // member and the combination); none when there is none yet, or when it
  // was made for a member or combination that is gone (another one may
  // have the address now). KeepSharedValue keeps one.
  pybind11::handle FindSharedValue(const InterfaceMember* member,
                                   const InterfaceCombination* owner) const;
  void KeepSharedValue(const InterfaceMember* member,
                       const InterfaceCombination* owner,
                       pybind11::object wrapper);

  InterfaceCacheLink* NewCacheLink();
  // Destroys the link; nothing once the session is closed.
  void DropCacheLink(InterfaceCacheLink* link);

  // Keeps lines of the engine's messages that a step took, for
  // TakeMessages; beyond kMostKeptMessages it only counts them.
  void KeepMessages(const std::vector<std::string>& lines);
  // The messages kept, then those the engine recorded since, and a line
  // counting those not kept; forgets them.
  std::vector<std::string> TakeMessages();

  static constexpr size_t kMostKeptMessages = 3 * 4096;

 private:
  std::string modulePath_;
  bool open_ = true;
  std::string closedWhy_;
  Lifetimes lives_;
  std::vector<Group> groups_;
  std::unordered_map<InterfaceCombination*,
                     std::vector<std::unique_ptr<HeldClassInstance>>>
      classInstances_;
  std::unordered_map<InterfaceCacheLink*, std::unique_ptr<InterfaceCacheLink>>
      links_;
  struct SharedValue {
    pybind11::object wrapper;
    std::shared_ptr<Life> member;
    std::shared_ptr<Life> owner;  // null for a member's own value
  };
  using Place = std::pair<const void*, const void*>;
  struct PlaceHash {
    size_t operator()(const Place& place) const {
      return std::hash<const void*>()(place.first) * 31 +
             std::hash<const void*>()(place.second);
    }
  };
  std::unordered_map<Place, SharedValue, PlaceHash> sharedValues_;
  std::vector<std::string> messages_;
  size_t droppedMessages_ = 0;
};

#endif  // BRINDLE_PYTHON_SESSION_H_
