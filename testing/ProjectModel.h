// A plain description of what a project holds, as far as saving and loading
// must keep it: the channel groups and their channels; in InterfaceCreation
// channels the interfaces (members with their numbers, type numbers, names,
// flags and default values), the combinations (their positions and the
// values of their internal instances); and the class instances a holding
// module keeps. A list is described position by position, an empty
// position as an empty optional, so that holes and numbers are compared
// too. These structs are written for the tests, apart from the module's
// classes; Describe reads a running project into them through the public
// API only.
//
// A save keeps nothing else: unique ids, instance numbers, class instance
// numbers and record indexes are given anew on load, dirty flags, function
// bindings, change counts and user data are not saved, and a skip-data
// channel saves nothing of itself.
#ifndef BRINDLE_TESTING_PROJECTMODEL_H_
#define BRINDLE_TESTING_PROJECTMODEL_H_

#include <optional>
#include <string>
#include <vector>

#include "brindle/Platform.h"

class ClassInstance;
class Interface;
class InterfaceCombination;
class MemberInstance;
class Zel_Channel;
class Zel_ChannelGroup;

namespace model {

struct Channel;

struct Parameter {
  std::string name;
  GUID type = {};
};

// A value object: a MemberInstance of one of the six kinds (`kind` is its
// class type code; -1 for another class). Only the fields of its kind are
// set.
struct Value {
  int kind = -1;
  bool overloaded = false;
  float number = 0;
  float vector[3] = {};
  float matrix[16] = {};
  bool hasText = false;  // a text member with a text channel
  std::string text;
  GUID functionGuid = {};
  std::string poolName;
  std::string publicName;
  std::vector<std::optional<Parameter>> parameters;
  GUID channelType = {};
  std::vector<Channel> channel;  // the channel a channel member holds, if any
};

// What one instance has for one member.
struct Entry {
  enum Kind {
    kNone,      // no value object
    kDefault,   // the member's own value object (a shared member)
    kTemplate,  // its template's value object (per combination)
    kOwned,     // a value object of its own
  };
  Kind kind = kNone;
  std::vector<Value> value;  // the object, for kOwned
};

// An instance of an interface: its entry for every member slot.
struct Instance {
  std::vector<Entry> entries;
};

struct Member {
  int number = -1;  // GetMemberIndexNr
  int itemType = -1;
  int envType = -1;
  int classType = -1;
  std::string name;
  bool isPrivate = false;
  std::vector<Value> internal;  // its own value object, if any
};

struct Interface {
  GUID channelGuid = {};
  GUID guid = {};
  std::string name;
  bool isPrivate = false;
  std::vector<std::optional<Member>> members;
};

struct Position {
  GUID channelGuid = {};  // the InterfaceDef of the interface held
  GUID interfaceGuid = {};
  Instance internal;  // the combination's own instance of it
};

struct Combination {
  GUID guid = {};
  std::string name;
  bool isPrivate = false;
  std::vector<std::optional<Position>> positions;
};

// Any channel: its base data and what its type keeps.
struct Channel {
  GUID type = {};
  std::string name;
  int interfaceType = 0;
  std::vector<float> numbers;  // a data channel
  std::string text;            // a text channel
  bool hasPayload = false;     // a skip-marker channel
  int payload = 0;
  GUID guid = {};  // an InterfaceCreation channel
  std::vector<std::optional<Interface>> interfaces;
  std::vector<std::optional<Combination>> combinations;
};

struct Group {
  GUID guid = {};
  int poolNr = 0;
  std::string poolName;
  std::vector<std::optional<Channel>> channels;
};

// A class instance a holding module keeps: its combination (by group,
// channel and combination position of the project, top level) and, per
// position of the combination, its instance of the interface there.
struct ClassInstance {
  int group = -1;
  int channel = -1;
  int combination = -1;
  std::vector<std::optional<Instance>> positions;
};

struct Project {
  std::vector<Group> groups;
  std::vector<ClassInstance> classInstances;
};

// Where a holding module's class instance belongs, for Describe.
struct HeldInstance {
  int group = -1;
  int channel = -1;
  int combination = -1;
  ::ClassInstance* instance = nullptr;
};

// Reads the groups and the class instances through the public API.
Project Describe(const std::vector<Zel_ChannelGroup*>& groups,
                 const std::vector<HeldInstance>& held);
Channel DescribeChannel(Zel_Channel* channel);
Interface DescribeInterface(::Interface* iface);
Value DescribeValue(MemberInstance* object);
// The instance `instanceNr` of the interface, made from the template
// `templateNr` (-1: none).
Instance DescribeInstance(::Interface* iface, int instanceNr, int templateNr);
ClassInstance DescribeClassInstance(
    const std::vector<Zel_ChannelGroup*>& groups, const HeldInstance& held);
// The combination a held class instance belongs to, or null.
InterfaceCombination* CombinationOf(
    const std::vector<Zel_ChannelGroup*>& groups, const HeldInstance& held);

// The project as a load gives it back: the loaders do not restore empty
// positions at the end of a channel's interfaces or combinations, of a
// combination's positions (and so of a class instance's) and of a function
// member's parameters; member lists keep theirs.
Project AsLoaded(Project project);
// Whether AsLoaded changes anything: then a save after the load is shorter.
bool LoadDropsPositions(const Project& project);

// Whether a value stored for the member `stored` (as a signature shows it)
// is loaded into the present member `present`: the rules of the instance
// loaders with a signature.
bool StoredValueFits(const std::optional<Member>& stored,
                     const std::optional<Member>& present);

// Every difference between the two, as "path: expected ..., found ...", at
// most `limit` of them.
std::vector<std::string> Differences(const Project& expected,
                                     const Project& found, size_t limit = 20);
std::vector<std::string> Differences(const ClassInstance& expected,
                                     const ClassInstance& found,
                                     const std::string& path,
                                     size_t limit = 20);

}  // namespace model

#endif  // BRINDLE_TESTING_PROJECTMODEL_H_
