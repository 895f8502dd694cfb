/*
 * Builds the module's objects through the engine; the interface and combination helpers create at
 * the end of the channel's list, then fetch the last entry.
 */
#include "testing/ModuleTest.h"

#include "brindle/Zel_Channel.h"
#include "interfacecreation/ModuleEntry.h"

void ModuleTest::SetUp() {
  HostTest::SetUp();
  // Registration comes before AddChannel, which asks the engine for this type by its GUID.
  globalEngine->pluginManager.RegisterType(*GetType(), &InitDLL);
  group_ = AddGroup();
  channel_ = AddChannel(group_);
}

InterfaceCreation* ModuleTest::AddChannel(Zel_ChannelGroup* group) {
  if (group == nullptr) group = group_;
  Zel_Channel* channel =
      globalEngine->CreateChannelOfType(kInterfaceCreationTypeGuid, 0, 0);
  group->AddChannel(channel);
  return static_cast<InterfaceCreation*>(channel);
}

Interface* ModuleTest::AddInterface(InterfaceCreation* channel) {
  if (channel == nullptr) channel = channel_;
  channel->CreateNewInterface();
  return channel->GetInterface(channel->GetInterfaceCount() - 1);
}

InterfaceCombination* ModuleTest::AddCombinationHolding(Interface* iface) {
  channel_->CreateNewInterfaceComb();
  InterfaceCombination* combination =
      channel_->GetInterfaceComb(channel_->GetInterfaceClassCount() - 1);
  InterfaceDef def = iface->GetInterfaceDef();
  // A refused interface fails the test but does not end it, and the combination is still returned.
  EXPECT_TRUE(combination->AddInterface(&def, -1));
  return combination;
}
