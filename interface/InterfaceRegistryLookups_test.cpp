// How the registry finds interfaces by GUID: an interface's GUID changes
// when it loads, possibly long after later interfaces were registered.
#include <gtest/gtest.h>

#include "brindle/InterfaceRegistry.h"
#include "interfacecreation/Interface.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

using InterfaceRegistryLookupsTest = ModuleTest;

// Saves an interface's definition to bytes, which the tests load into another interface so that
// its GUID changes after registration. One test removes the source first, so the stored GUID is
// free to take; another keeps it, so the loaded interface must end up with a different one.
// Lookups must then return the right interface, or null once it was removed.
Bytes SavedDefinition(Interface* iface) {
  return SaveToBytes(
      [iface](ZelFileSaver* saver) { iface->SaveInterface(saver); });
}

TEST_F(InterfaceRegistryLookupsTest,
       OlderInterfaceThatLoadsAStoredGuidIsFound) {
  Interface* source = AddInterface();
  const GUID stored = source->GetInterfaceDef().interfaceGuid;
  const Bytes bytes = SavedDefinition(source);
  // Frees the stored GUID; with the source still registered the target would get a new one, as in
  // the clash test.
  channel_->RemoveInterface(0);

  Interface* target = AddInterface();
  AddInterface();  // a later registration: target is no longer the newest
  BytesLoader loader(bytes);
  target->LoadInterface(loader.get(), group_);
  ASSERT_EQ(target->GetInterfaceDef().interfaceGuid, stored);

  InterfaceDef byGuid;
  // Only the interface GUID is filled in here, so this lookup has to succeed without the
  // channel's.
  byGuid.interfaceGuid = stored;
  EXPECT_EQ(registry()->FindLoadedInterface(&byGuid), target);
  InterfaceDef full = target->GetInterfaceDef();
  EXPECT_EQ(registry()->ResolveInterface(&full), target);
}

TEST_F(InterfaceRegistryLookupsTest,
       OlderInterfaceGivenANewGuidOnClashIsFound) {
  Interface* source = AddInterface();
  const Bytes bytes = SavedDefinition(source);
  Interface* target = AddInterface();
  AddInterface();
  BytesLoader loader(bytes);
  target->LoadInterface(loader.get(), group_);

  InterfaceDef loaded = target->GetInterfaceDef();
  InterfaceDef original = source->GetInterfaceDef();
  ASSERT_NE(loaded.interfaceGuid, original.interfaceGuid);
  EXPECT_EQ(registry()->ResolveInterface(&loaded), target);
  EXPECT_EQ(registry()->ResolveInterface(&original), source);
}

TEST_F(InterfaceRegistryLookupsTest, RemovedInterfaceIsNoLongerFound) {
  Interface* iface = AddInterface();
  // Copied before the removal, because both lookups afterwards need it and iface is not read
  // again.
  InterfaceDef def = iface->GetInterfaceDef();
  ASSERT_EQ(registry()->ResolveInterface(&def), iface);

  channel_->RemoveInterface(0);

  EXPECT_EQ(registry()->ResolveInterface(&def), nullptr);
  EXPECT_EQ(registry()->FindLoadedInterface(&def), nullptr);
}

}  // namespace
