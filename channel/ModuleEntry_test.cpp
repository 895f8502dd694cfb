/*
 * Tests the module's two entry points. GetType must hand out one shared descriptor and rewrite the
 * module's fields on each call without touching the host's, which is checked byte by byte. InitDLL
 * must make a separate channel per call, each with its own guid, which the caller then owns.
 */
#include "interfacecreation/ModuleEntry.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "brindle/ChannelType.h"
#include "interfacecreation/InterfaceCreation.h"
#include "testing/ModuleTest.h"

namespace {

using ModuleEntryTest = ModuleTest;

// The descriptor bytes up to and including the third flag (the rest is
// padding).
constexpr size_t kDescriptorBytes = offsetof(ChannelType, deprecated) + 4;

// Copies the raw bytes so that field order and the zeros after the name are compared too, not just
// the values.
Bytes DescriptorBytes(const ChannelType& type) {
  const char* bytes = reinterpret_cast<const char*>(&type);
  return Bytes(bytes, bytes + kDescriptorBytes);
}

TEST_F(ModuleEntryTest, GetTypeFillsTheSameDescriptorEveryTime) {
  ChannelType* type = GetType();
  const GUID typeGuid = MakeGuid("{7E93C628-1E42-44C7-B242-3565000C61D5}");
  ASSERT_EQ(kInterfaceCreationTypeGuid, typeGuid);
  // The module doesn't set this field, so the expected bytes take whatever it holds now.
  const uint64_t hostData = type->hostData;
  const int32_t flags[] = {1, 1, 0};
  std::string name(80, '\0');
  // The name fills 17 of 80 bytes and the other 63 must be zero. With two guids, the 8 host bytes
  // and three 4-byte flags, the expected descriptor has 132 bytes.
  name.replace(0, 17, "InterfaceCreation");
  Bytes expected = StreamBuilder()
                       .Raw(name.data(), name.size())
                       .RawGuid(typeGuid)
                       .RawGuid(typeGuid)
                       .Raw(&hostData, sizeof(hostData))
                       .Raw(flags, sizeof(flags))
                       .bytes();
  EXPECT_EQ(DescriptorBytes(*type), expected);

  // Every call writes the module's fields again and leaves the host's.
  std::memset(type->typeName, 'x', sizeof(type->typeName));
  type->typeGuid = GUID{};
  type->typeGuid2 = GUID{};
  type->hostData = 0x1122334455667788ull;
  type->userCreatable = 7;
  type->saveable = 7;
  type->deprecated = 7;
  ChannelType* again = GetType();

  EXPECT_EQ(again, type);
  EXPECT_EQ(type->hostData, 0x1122334455667788ull);
  // Put back first, because the expected bytes were built with the original host value.
  type->hostData = hostData;
  EXPECT_EQ(DescriptorBytes(*again), expected);
}

TEST_F(ModuleEntryTest, InitDLLMakesANewChannelEachCall) {
  // The caller owns what InitDLL returns, so the pointers delete both channels, even when an
  // assertion ends the test early.
  std::unique_ptr<Zel_Channel> first(InitDLL());
  std::unique_ptr<Zel_Channel> second(InitDLL());

  auto* firstChannel = dynamic_cast<InterfaceCreation*>(first.get());
  auto* secondChannel = dynamic_cast<InterfaceCreation*>(second.get());
  ASSERT_NE(firstChannel, nullptr);
  ASSERT_NE(secondChannel, nullptr);
  EXPECT_NE(firstChannel, secondChannel);
  EXPECT_NE(firstChannel->GetInterfaceCreationGuid(),
            secondChannel->GetInterfaceCreationGuid());
  EXPECT_STREQ(firstChannel->GetChannelName(), "InterfaceCreation");
  ChannelType type = first->GetChannelType();
  EXPECT_STREQ(type.typeName, "InterfaceCreation");
  EXPECT_EQ(type.typeGuid, kInterfaceCreationTypeGuid);
}

}  // namespace
