// Loads the built module library the way the host does, through the
// plug-in manager, from a program that does not link it. The channel and its
// interfaces are then used only through their virtual operations, as another
// module would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brindle/EngineInterface.h"
#include "brindle/PluginManager.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCreation.h"

namespace {

// Written out as text, so a module that registers its channel under another GUID fails the lookups
// below.
const GUID kTypeGuid = MakeGuid("{7E93C628-1E42-44C7-B242-3565000C61D5}");

class ModuleLoadingTest : public ::testing::Test {
 protected:
  // Each test runs with an engine of its own. The tests depend on it: a second load into one
  // engine is refused, yet the first load in each test has to succeed, and the test of the missing
  // library expects no type under the GUID.
  void SetUp() override { EngineInterface::StartGlobalEngine(); }
  void TearDown() override { EngineInterface::StopGlobalEngine(); }

  bool Load(std::string* error) {
    return globalEngine->pluginManager.LoadModule(BRINDLE_MODULE_PATH, error);
  }
};

TEST_F(ModuleLoadingTest, RegistersTheChannelTypeOnce) {
  std::string error;
  ASSERT_TRUE(Load(&error)) << error;
  ChannelTypeRecord* record = globalEngine->pluginManager.FindType(kTypeGuid);
  // The record is read through below, so a missing one has to end the test here.
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->type.typeName, "InterfaceCreation");
  EXPECT_EQ(record->type.typeGuid2, kTypeGuid);

  EXPECT_FALSE(Load(&error)) << "a type GUID already taken is refused";
  EXPECT_FALSE(error.empty());
}

TEST_F(ModuleLoadingTest, MissingLibraryIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(globalEngine->pluginManager.LoadModule(
      "/nonexistent/libInterfaceCreation.so", &error));
  EXPECT_FALSE(error.empty());
  // A refused load must also leave nothing registered behind.
  EXPECT_EQ(globalEngine->pluginManager.FindType(kTypeGuid), nullptr);
}

TEST_F(ModuleLoadingTest, ChannelWorksThroughItsVirtualTableAndSurvivesSave) {
  std::string error;
  ASSERT_TRUE(Load(&error)) << error;
  Zel_Channel* made = globalEngine->CreateChannelOfType(kTypeGuid, 0, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetChannelName(), "InterfaceCreation");
  EXPECT_EQ(made->GetChannelType().typeGuid, kTypeGuid);

  Zel_ChannelGroup* group = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(group);
  group->AddChannel(made);
  // The cast checks nothing at run time; it rests on the type GUID the channel was made with and
  // answered above.
  InterfaceCreation* channel = static_cast<InterfaceCreation*>(made);
  InterfaceDef def = channel->CreateNewInterface();
  EXPECT_EQ(def.interfaceCreationGuid, channel->GetInterfaceCreationGuid());
  ASSERT_EQ(channel->GetInterfaceCount(), 1);
  channel->GetInterface(0)->SetName("Loaded");

  ZelFileSaver metadata;
  metadata.OpenMemory();
  channel->AddMetaData(metadata);
  ASSERT_EQ(metadata.GetBufferSize(), 53);
  // The GUID's text has 36 characters without its braces, so its terminating zero is the 37th of
  // the 53 bytes. The comparison stops there; the 16 bytes after it are covered only by the size.
  EXPECT_STREQ(metadata.GetBuffer(), "7E93C628-1E42-44C7-B242-3565000C61D5");
  metadata.CloseMemory();

  ZelFileSaver saver;
  saver.OpenMemory();
  ASSERT_TRUE(group->Save(saver));
  // Copied before CloseMemory, because the buffer belongs to the saver. The length is given since
  // the stream is binary and may hold zero bytes, at which a copy by pointer alone would end.
  std::string bytes(saver.GetBuffer(),
                    static_cast<size_t>(saver.GetBufferSize()));
  saver.CloseMemory();
  ZelFileLoader loader;
  loader.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), false);
  // The copy loads into a second group while the first is still in the engine, so the channel GUID
  // can be compared with that of the live original at the end.
  Zel_ChannelGroup* copy = new Zel_ChannelGroup();
  globalEngine->AddChannelGroup(copy);
  ASSERT_TRUE(copy->Load(loader));
  ASSERT_EQ(copy->GetChannelCount(), 1);
  InterfaceCreation* loaded =
      static_cast<InterfaceCreation*>(copy->GetChannel(0));
  ASSERT_EQ(loaded->GetInterfaceCount(), 1);
  EXPECT_STREQ(loaded->GetInterface(0)->GetName(), "Loaded");
  EXPECT_EQ(loaded->GetInterfaceCreationGuid(),
            channel->GetInterfaceCreationGuid());
}

}  // namespace
