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
// the last of them goes.
#ifndef BRINDLE_PYTHON_SESSION_H_
#define BRINDLE_PYTHON_SESSION_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "python/HeldClassInstance.h"
#include "python/Lifetimes.h"

class InterfaceCacheLink;
class InterfaceCombination;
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
  std::vector<std::string> messages_;
  size_t droppedMessages_ = 0;
};

#endif  // BRINDLE_PYTHON_SESSION_H_
