/*
 * Checks the engine's services, its host channel types, the indexes of its groups and the order of
 * its shutdown, then the plug-in manager and the channel type descriptor on their own. The engine
 * tests work on the global engine through the HostTest fixture, while the plug-in manager tests
 * build a local manager and need no engine. A witness channel type, unknown to the engine until a
 * test registers it, serves both: as an unregistered GUID, as a type to register, and as a probe
 * of what still exists during shutdown.
 */
#include "brindle/EngineInterface.h"
#include "brindle/GuidText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "brindle/HostChannelTypes.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/PluginManager.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_TextChannel.h"
#include "testing/AllocationCounter.h"
#include "testing/HostTest.h"

namespace {

const GUID kWitnessTypeGuid = {
    0x5A17C0DE, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// A channel that notes, when it is destroyed, which engine services were
// still there.
class WitnessChannel : public Zel_Channel {
 public:
  ~WitnessChannel() override {
    // The results go to static members because the channel itself is gone when the test reads
    // them. The registry is only asked for when the engine pointer is set.
    sawEngine = globalEngine != nullptr;
    sawRegistry = sawEngine && globalEngine->GetInterfaceRegistry() != nullptr;
  }
  static Zel_Channel* Create() { return new WitnessChannel(); }
  // A creator may yield no channel; CreateChannel must then answer null.
  static Zel_Channel* CreateNothing() { return nullptr; }

  static bool sawEngine;
  static bool sawRegistry;
};

bool WitnessChannel::sawEngine = false;
bool WitnessChannel::sawRegistry = false;

ChannelType WitnessType() {
  // The constructor zeroes the descriptor, so the fields not set here, such as userCreatable and
  // typeGuid2, stay zero.
  ChannelType type;
  std::strcpy(type.typeName, "Witness");
  type.typeGuid = kWitnessTypeGuid;
  type.saveable = 1;
  return type;
}

using EngineTest = HostTest;

TEST_F(EngineTest, RegistryIsTheServiceOfItsGuidWhateverTheName) {
  InterfaceRegistry* registry = engine()->GetInterfaceRegistry();
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(engine()->GetServiceByGuid(kInterfaceRegistryServiceGuid, nullptr),
            registry);
  EXPECT_EQ(engine()->GetServiceByGuid(kInterfaceRegistryServiceGuid, "any"),
            registry);
  // The GUID of a channel type is not the GUID of a service, so the lookup answers null even
  // though the engine knows that type.
  EXPECT_EQ(engine()->GetServiceByGuid(kTextChannelTypeGuid, nullptr), nullptr);
  EXPECT_EQ(GuidToString(kInterfaceRegistryServiceGuid),
            "{060BCDDB-FC6B-4360-9E37-A7B42C6C4D23}");
}

TEST_F(EngineTest, HostChannelTypesAreRegistered) {
  struct Case {
    const char* name;
    GUID guid;
    int interfaceType;
  };
  // The rows stand in registration order, because row i is compared with type record i. A new or
  // reordered host type needs a change here and in the counts below.
  const Case cases[] = {
      {"Text", kTextChannelTypeGuid, 1},
      {"SkipData", kSkipDataChannelTypeGuid, 0},
      {"SkipMarker", kSkipMarkerChannelTypeGuid, 0},
      {"Data", kDataChannelTypeGuid, 5},
  };
  ChannelTypeList* list = engine()->pluginManager.GetTypeList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetTypeCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    ChannelTypeRecord* record = list->GetTypeRecord(i);
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(record->typeGuid, c.guid) << c.name;
    EXPECT_STREQ(record->type.typeName, c.name);
    EXPECT_EQ(record->type.typeGuid2, c.guid) << c.name;
    EXPECT_EQ(record->type.userCreatable, 1) << c.name;
    EXPECT_EQ(record->type.saveable, 1) << c.name;
    EXPECT_EQ(record->type.deprecated, 0) << c.name;

    Zel_Channel* channel = engine()->CreateChannelOfType(c.guid, 0, 0);
    ASSERT_NE(channel, nullptr) << c.name;
    EXPECT_EQ(channel->GetChannelType().typeGuid, c.guid) << c.name;
    EXPECT_STREQ(channel->GetChannelType().typeName, c.name);
    EXPECT_EQ(channel->GetChannelInterfaceType(), c.interfaceType) << c.name;
    // The channel was never added to a group, so the test has to delete it.
    delete channel;
  }
  // One before the first record and one past the last: both answer null.
  EXPECT_EQ(list->GetTypeRecord(-1), nullptr);
  EXPECT_EQ(list->GetTypeRecord(4), nullptr);
  EXPECT_EQ(engine()->CreateChannelOfType(kWitnessTypeGuid, 0, 0), nullptr);
}

TEST_F(EngineTest, GroupsKeepTheirIndexes) {
  Zel_ChannelGroup* first = AddGroup("First");
  Zel_ChannelGroup* second = AddGroup("Second");
  EXPECT_EQ(first->GetGroupIndex(), 0);
  EXPECT_EQ(second->GetGroupIndex(), 1);
  // Adding a group that is already held answers its present index, 1, and takes no second slot.
  EXPECT_EQ(engine()->AddChannelGroup(second), 1);
  EXPECT_EQ(engine()->AddChannelGroup(nullptr), -1);

  engine()->RemoveChannelGroup(first);
  EXPECT_EQ(first->GetGroupIndex(), -1);
  // Removal empties the slot without closing the gap: the count stays 2 and the second group keeps
  // index 1. Code that walks the groups must therefore expect null entries.
  EXPECT_EQ(engine()->GetChannelGroupCount(), 2);
  EXPECT_EQ(engine()->GetChannelGroupAt(0), nullptr);
  EXPECT_EQ(engine()->GetChannelGroupAt(1), second);
  EXPECT_EQ(engine()->GetChannelGroupAt(2), nullptr);
  EXPECT_EQ(engine()->GetChannelGroupAt(-1), nullptr);
  delete first;  // taken out, so the caller owns it
  EXPECT_EQ(engine()->GetChannelGroupAt(1), second);
}

TEST_F(EngineTest, StoppingDestroysGroupsWhileServicesExist) {
  ASSERT_TRUE(engine()->pluginManager.RegisterType(WitnessType(),
                                                   &WitnessChannel::Create));
  AddGroup()->AddChannel(engine()->CreateChannelOfType(kWitnessTypeGuid, 0, 0));
  // Cleared first, so that true can only come from the destructor run by the stop below, not from
  // an earlier witness channel.
  WitnessChannel::sawEngine = false;
  WitnessChannel::sawRegistry = false;
  // Groups are deleted before the registry, and globalEngine is set to null only after the
  // engine's destructor has finished. Changing either order turns one of the two flags false.
  EngineInterface::StopGlobalEngine();
  EXPECT_EQ(globalEngine, nullptr);
  EXPECT_TRUE(WitnessChannel::sawEngine);
  EXPECT_TRUE(WitnessChannel::sawRegistry);
  EngineInterface::StopGlobalEngine();  // no engine: harmless
}

TEST_F(EngineTest, StartingReplacesTheEngine) {
  AddGroup();
  // Starting stops the running engine first, which destroys the group added above; the new engine
  // begins with no groups.
  EngineInterface* next = EngineInterface::StartGlobalEngine();
  EXPECT_EQ(globalEngine, next);
  EXPECT_EQ(next->GetChannelGroupCount(), 0);
}

TEST_F(EngineTest, SmallServices) {
  EXPECT_NE(engine()->GetRenderCountSingleton(), nullptr);
  EXPECT_EQ(engine()->GetRenderCountSingleton(),
            engine()->GetRenderCountSingleton());
  Zel_TextChannel channel;
  engine()->AboutToReleaseChannel(&channel);
  // The engine counts calls and does not look at the channel, so the same one counts twice.
  engine()->AboutToReleaseChannel(&channel);
  EXPECT_EQ(engine()->GetReleasedChannelCount(), 2);
  const int before = engine()->GetUpdateCount();
  engine()->IncreaseUpdateCount();
  EXPECT_NE(engine()->GetUpdateCount(), before);

  engine()->errorMessage("one");
  engine()->warningMessage("two");
  engine()->traceMessage("three");
  engine()->ClearMessages();
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
  EXPECT_TRUE(engine()->warningMessage.GetMessages().empty());
  EXPECT_TRUE(engine()->traceMessage.GetMessages().empty());
}

TEST(PluginManagerTest, RecordsAndCreation) {
  PluginManager manager;
  // There is no list before the first registration, so callers must check for null.
  EXPECT_EQ(manager.GetTypeList(), nullptr);
  EXPECT_EQ(manager.FindType(kWitnessTypeGuid), nullptr);
  EXPECT_EQ(manager.CreateChannel(nullptr), nullptr);
  EXPECT_EQ(manager.CreateChannel(&WitnessChannel::CreateNothing), nullptr);

  EXPECT_FALSE(manager.RegisterType(WitnessType(), nullptr));
  ASSERT_TRUE(manager.RegisterType(WitnessType(), &WitnessChannel::Create));
  // Registering the same type again is refused and leaves the single record in place.
  EXPECT_FALSE(manager.RegisterType(WitnessType(), &WitnessChannel::Create));
  ASSERT_NE(manager.GetTypeList(), nullptr);
  EXPECT_EQ(manager.GetTypeList()->GetTypeCount(), 1);

  ChannelTypeRecord* record = manager.FindType(kWitnessTypeGuid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->creator, &WitnessChannel::Create);
  Zel_Channel* channel = manager.CreateChannel(record->creator);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->GetChannelType().typeGuid, kWitnessTypeGuid);
  EXPECT_STREQ(channel->GetChannelType().typeName, "Witness");
  delete channel;
}

// Each allocation of registering types fails in turn: a registration either
// holds or throws std::bad_alloc having changed nothing, and the manager
// frees every record it holds.
TEST(PluginManagerTest, ARegistrationThatCannotAllocateLeavesNothing) {
  size_t failures = 0;
  // n names the allocation that fails. The loop ends at the first n beyond the last allocation,
  // when all three registrations go through.
  for (size_t n = 1;; ++n) {
    const size_t liveBefore = AllocationCounter::Now().liveBytes;
    bool failed = false;
    {
      PluginManager manager;
      int registered = 0;
      // Armed after the manager is built, so that n counts from the registrations on.
      AllocationCounter::FailAllocation(n);
      for (uint16_t i = 0; i < 3; ++i) {
        ChannelType type = WitnessType();
        // Data2 takes 0, 1 and 2, giving three distinct GUIDs, so none is refused as a duplicate
        // although the names are equal.
        type.typeGuid.Data2 = i;
        try {
          registered += manager.RegisterType(type, &WitnessChannel::Create);
        } catch (const std::bad_alloc&) {
        }
      }
      failed = AllocationCounter::FailureHappened();
      // Disarmed before the checks, whose own allocations must not be made to fail.
      AllocationCounter::FailAllocation(0);
      ChannelTypeList* list = manager.GetTypeList();
      EXPECT_EQ(list != nullptr ? list->GetTypeCount() : 0, registered) << n;
      // One failed allocation costs exactly one registration: the other two still succeed,
      // whichever type was hit.
      EXPECT_EQ(registered, failed ? 2 : 3) << n;
    }
    // Compared after the inner block, once the manager's destructor has freed its records.
    ASSERT_EQ(AllocationCounter::Now().liveBytes, liveBefore)
        << "leaked after failing allocation " << n;
    if (!failed) break;
    ++failures;
  }
  EXPECT_GE(failures, 4u);  // a record and a growth of the list per type
}

TEST(PluginManagerTest, LoadModuleReportsWhyItFails) {
  PluginManager manager;
  std::string error;
  EXPECT_FALSE(manager.LoadModule("/nonexistent/libNothing.so", &error));
  EXPECT_NE(error.find("libNothing.so"), std::string::npos) << error;
  EXPECT_FALSE(manager.LoadModule(nullptr, &error));
  // The error text is optional: a null pointer must be accepted.
  EXPECT_FALSE(manager.LoadModule("/nonexistent/libNothing.so", nullptr));

  // The host library is a loadable library without the entry points.
  const std::string host = BRINDLE_HOST_LIBRARY_PATH;
  // Emptied so that text left by an earlier failure cannot satisfy the search below.
  error.clear();
  EXPECT_FALSE(manager.LoadModule(host.c_str(), &error));
  EXPECT_NE(error.find("GetType"), std::string::npos) << error;
  EXPECT_EQ(manager.GetTypeList(), nullptr);
}

TEST(ChannelTypeTest, StartsAllZero) {
  ChannelType type;
  // Compares raw bytes instead of fields, so that padding is covered too.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&type);
  for (size_t i = 0; i < sizeof(type); ++i) {
    EXPECT_EQ(bytes[i], 0) << "byte " << i;
  }
}

}  // namespace
