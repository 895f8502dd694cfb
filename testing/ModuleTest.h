// The fixture of the module's tests: a fresh engine with the module's
// channel type registered, a channel group in the engine and an
// InterfaceCreation channel in that group. Helper verbs make further
// groups, channels and interfaces, save and load.
#ifndef BRINDLE_TESTING_MODULETEST_H_
#define BRINDLE_TESTING_MODULETEST_H_

#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "testing/HeldClassInstance.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"

class ModuleTest : public HostTest {
 protected:
  void SetUp() override;

  // A new InterfaceCreation channel, made through the plug-in manager and
  // added to the group (default: the fixture's group).
  InterfaceCreation* AddChannel(Zel_ChannelGroup* group = nullptr);
  // A new interface of the channel (default: the fixture's channel).
  Interface* AddInterface(InterfaceCreation* channel = nullptr);
  // A new combination of the fixture's channel holding the interface at its
  // first position.
  InterfaceCombination* AddCombinationHolding(Interface* iface);

  Zel_ChannelGroup* group_ = nullptr;
  InterfaceCreation* channel_ = nullptr;
};

// The tests' name for a class instance a holding module keeps.
using TestClassInstance = HeldClassInstance;

#endif  // BRINDLE_TESTING_MODULETEST_H_
