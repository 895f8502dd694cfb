/*
 * Describes the host's four channel types and registers them with a plugin manager. For each type,
 * RegisterHostChannelTypes has MakeHostChannelType build a descriptor from a name and a GUID
 * constant, and passes it on together with a function that creates such a channel. The types
 * differ only in name, GUID and creator; the descriptor's flags are common to them.
 */
#include "brindle/HostChannelTypes.h"

#include "HostChannelTypeDescriptor.h"
#include "brindle/PluginManager.h"
#include "brindle/TextField.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_SkipDataChannel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "brindle/Zel_TextChannel.h"

// {6E6FB247-4627-4FBE-8973-48344F23881E}
const GUID kTextChannelTypeGuid = {
    0x6E6FB247,
    0x4627,
    0x4FBE,
    {0x89, 0x73, 0x48, 0x34, 0x4F, 0x23, 0x88, 0x1E}};
// {D4670450-ED18-4E4D-9A41-40FF34B30FFE}
const GUID kSkipDataChannelTypeGuid = {
    0xD4670450,
    0xED18,
    0x4E4D,
    {0x9A, 0x41, 0x40, 0xFF, 0x34, 0xB3, 0x0F, 0xFE}};
// {AAD679F4-E753-4392-8E38-AD3AFAD910E6}
const GUID kSkipMarkerChannelTypeGuid = {
    0xAAD679F4,
    0xE753,
    0x4392,
    {0x8E, 0x38, 0xAD, 0x3A, 0xFA, 0xD9, 0x10, 0xE6}};
// {3C5D2A1E-7B4F-4E8A-9C61-0D2E5F8A7B14}
const GUID kDataChannelTypeGuid = {
    0x3C5D2A1E,
    0x7B4F,
    0x4E8A,
    {0x9C, 0x61, 0x0D, 0x2E, 0x5F, 0x8A, 0x7B, 0x14}};

ChannelType MakeHostChannelType(const char* typeName, const GUID& typeGuid) {
  ChannelType type;
  CopyTextField(type.typeName, typeName);
  type.typeGuid = typeGuid;
  type.typeGuid2 = typeGuid;
  type.userCreatable = 1;
  type.saveable = 1;
  type.deprecated = 0;
  return type;
}

namespace {

// Creators are plain functions so that their addresses can be registered. Each returns a new
// object and keeps no pointer to it, so ownership goes to the caller.
Zel_Channel* CreateTextChannel() { return new Zel_TextChannel(); }
Zel_Channel* CreateSkipDataChannel() { return new Zel_SkipDataChannel(); }
Zel_Channel* CreateSkipMarkerChannel() { return new Zel_SkipMarkerChannel(); }
Zel_Channel* CreateDataChannel() { return new Zel_DataChannel(); }

}  // namespace

void RegisterHostChannelTypes(PluginManager& manager) {
  // Name, GUID and creator must belong to the same type. The creators share one signature, so a
  // swapped pair would still compile.
  manager.RegisterType(MakeHostChannelType("Text", kTextChannelTypeGuid),
                       &CreateTextChannel);
  manager.RegisterType(
      MakeHostChannelType("SkipData", kSkipDataChannelTypeGuid),
      &CreateSkipDataChannel);
  manager.RegisterType(
      MakeHostChannelType("SkipMarker", kSkipMarkerChannelTypeGuid),
      &CreateSkipMarkerChannel);
  manager.RegisterType(MakeHostChannelType("Data", kDataChannelTypeGuid),
                       &CreateDataChannel);
}
