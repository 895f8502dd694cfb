/*
 * Tests the base channel on its own and as a member of a group: its saved form, what a copy
 * carries over, who owns children, and how dependencies are collected. Loads run against
 * hand-built streams that leave out or alter one thing, and several tests also check how many
 * bytes remain unread. The engine from the shared fixture supplies the groups, the dependency walk
 * and the render count singleton.
 */
#include "brindle/Zel_Channel.h"

#include <gtest/gtest.h>

#include <string>

#include "brindle/ChannelInternal.h"
#include "brindle/ContextRenderCount.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_DataChannel.h"
#include "brindle/Zel_List.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"

namespace {

using ChannelTest = HostTest;

TEST_F(ChannelTest, SavesBaseDataAndLoadsItBack) {
  Zel_Channel channel;
  channel.SetChannelName("Mixer");
  channel.SetChannelInterfaceType(5);

  const Bytes saved = SaveToBytes(
      [&](ZelFileSaver* saver) { EXPECT_TRUE(channel.SaveChannel(*saver)); });
  // The expected bytes are built apart from SaveChannel, so a mistake made alike in saving and
  // loading cannot cancel out.
  EXPECT_EQ(saved, ChannelBaseData("Mixer", 5)) << DescribeBytes(saved);

  Zel_Channel loaded;
  BytesLoader loader(saved);
  EXPECT_TRUE(loaded.LoadChannel(*loader, nullptr));
  EXPECT_STREQ(loaded.GetChannelName(), "Mixer");
  EXPECT_EQ(loaded.GetChannelInterfaceType(), 5);
  // Nothing may remain unread, since a derived channel's own data can follow the base data in the
  // same block.
  EXPECT_EQ(loader.remaining(), 0u);
}

TEST_F(ChannelTest, LoadNeedsTheBaseVersionTag) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint64_t left;  // bytes the failed load leaves unread
  };
  const Bytes otherTag = StreamBuilder().Int32("ZXYZ", 1).bytes();
  const Bytes badVersionTag = StreamBuilder().Int32("ZCHN", 2).bytes();
  const Bytes badVersion =
      StreamBuilder().Int32("ZCHN", 2).Text("ZCNM", "A", 80).bytes();
  // A foreign tag is left in the stream for another reader, while a version tag with the wrong
  // number is consumed. In the last case only the name field therefore remains.
  const Case cases[] = {
      {"empty stream", Bytes(), 0},
      {"another tag", otherTag, otherTag.size()},
      {"unknown version", badVersion, badVersion.size() - badVersionTag.size()},
  };
  for (const Case& c : cases) {
    Zel_Channel channel;
    channel.SetChannelName("Kept");
    BytesLoader loader(c.bytes);
    EXPECT_FALSE(channel.LoadChannel(*loader, nullptr)) << c.what;
    EXPECT_STREQ(channel.GetChannelName(), "Kept") << c.what;
    EXPECT_EQ(loader.remaining(), c.left) << c.what;
  }
}

// The stream ends right after a valid version, which is enough for a load to succeed.
TEST_F(ChannelTest, LoadKeepsFieldsWhoseTagsAreMissing) {
  Zel_Channel channel;
  channel.SetChannelName("Kept");
  channel.SetChannelInterfaceType(3);
  BytesLoader loader(StreamBuilder().Int32("ZCHN", 1).bytes());
  EXPECT_TRUE(channel.LoadChannel(*loader, nullptr));
  EXPECT_STREQ(channel.GetChannelName(), "Kept");
  EXPECT_EQ(channel.GetChannelInterfaceType(), 3);
}

// The field holds 80 bytes, one of them for the terminator, so 79 of the 100 characters survive.
TEST_F(ChannelTest, NamesAreCutAtSeventyNineCharacters) {
  const std::string longName(100, 'n');
  Zel_Channel channel;
  channel.SetChannelName(longName.c_str());
  EXPECT_EQ(std::string(channel.GetChannelName()), longName.substr(0, 79));
  channel.SetChannelName(nullptr);
  EXPECT_STREQ(channel.GetChannelName(), "");

  // A stored name without a terminator still ends inside the field.
  Zel_Channel loaded;
  // Cutting 100 characters to 80 fills the stored field completely and leaves no room for a
  // terminator; loading has to give up the last character for one.
  BytesLoader loader(StreamBuilder()
                         .Int32("ZCHN", 1)
                         .Text("ZCNM", longName.c_str(), 80)
                         .bytes());
  EXPECT_TRUE(loaded.LoadChannel(*loader, nullptr));
  EXPECT_EQ(std::string(loaded.GetChannelName()), longName.substr(0, 79));
}

TEST_F(ChannelTest, CopyTakesDescriptionButNotPlace) {
  Zel_ChannelGroup* group = AddGroup();
  Zel_DataChannel* source = new Zel_DataChannel();
  source->SetChannelName("Source");
  group->AddChannel(source);
  source->AddChild(new Zel_Channel());

  // Copies only the base part of a data channel. The source has a group, position 0 and one child,
  // so the null, -1 and 0 expected below show that none of these came along.
  Zel_Channel copy(*source);
  EXPECT_STREQ(copy.GetChannelName(), "Source");
  EXPECT_EQ(copy.GetChannelInterfaceType(), 5);
  EXPECT_EQ(copy.GetChannelType().typeGuid, kDataChannelTypeGuid);
  EXPECT_EQ(copy.GetChannelGroup(), nullptr);
  EXPECT_EQ(copy.GetChannelIDIndexNr(), -1);
  EXPECT_EQ(copy.GetChildCount(), 0);

  Zel_Channel assigned;
  assigned = *source;
  EXPECT_STREQ(assigned.GetChannelName(), "Source");
  EXPECT_EQ(assigned.GetChannelGroup(), nullptr);
}

TEST_F(ChannelTest, DestroyedChannelLeavesItsGroup) {
  Zel_ChannelGroup* group = AddGroup();
  Zel_Channel* first = new Zel_Channel();
  Zel_Channel* second = new Zel_Channel();
  group->AddChannel(first);
  group->AddChannel(second);
  // Deleted directly rather than through the group. Its position must become null, or the group
  // would later delete it again.
  delete first;
  EXPECT_EQ(group->GetChannelCount(), 2);
  EXPECT_EQ(group->GetChannel(0), nullptr);
  EXPECT_EQ(group->GetChannel(1), second);
}

TEST_F(ChannelTest, ChildrenAreOwnedAndRemoved) {
  Zel_Channel channel;
  Zel_DataChannel* child = new Zel_DataChannel();
  channel.AddChild(child);
  // A null child is ignored and takes no position, hence the count of 1.
  channel.AddChild(nullptr);
  EXPECT_EQ(channel.GetChildCount(), 1);
  EXPECT_EQ(channel.GetInternalChild(0), child);
  EXPECT_EQ(channel.GetInternalChild(1), nullptr);
  ChildInfo info;
  info.childIndex = 0;
  EXPECT_EQ(channel.GetChannelFromChannel(&channel, &info), child);
  EXPECT_EQ(channel.GetChannelFromChannel(&channel, nullptr), &channel);
  channel.RemoveChildren();
  EXPECT_EQ(channel.GetChildCount(), 0);
  EXPECT_EQ(channel.GetInternalChild(0), nullptr);
}

// Adds the first channel twice, yet it must turn up once in what is collected.
TEST_F(ChannelTest, DependenciesAreAddedOnce) {
  Zel_Channel channel;
  Zel_Channel first;
  Zel_Channel second;
  channel.AddDependency(&first);
  channel.AddDependency(&second);
  channel.AddDependency(&first);

  Zel_List list;
  // With second already in the list, the walk appends the channel itself, then first, and skips
  // second. The order is therefore second, channel, first.
  list.AddItemOrNULL(&second);
  engine()->channelInternal.GetChannelDepenency(&channel, &list);
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItem(0), &second);
  EXPECT_EQ(list.GetItem(1), &channel);
  EXPECT_EQ(list.GetItem(2), &first);

  engine()->channelInternal.GetChannelDepenency(nullptr, &list);
  engine()->channelInternal.GetChannelDepenency(&channel, nullptr);
  EXPECT_EQ(list.GetItemCount(), 3);

  // DoDependencyInit collects the dependencies but not the channel itself, so an empty list ends
  // with two entries.
  Zel_List fromInit;
  channel.DoDependencyInit(&fromInit);
  ASSERT_EQ(fromInit.GetItemCount(), 2);
  EXPECT_EQ(fromInit.GetItem(0), &first);
  EXPECT_EQ(fromInit.GetItem(1), &second);
}

// The GUID is written without a tag or length, so a reader must know where it stands.
TEST_F(ChannelTest, MetaDataIsTheRawTypeGuid) {
  Zel_DataChannel channel;
  const Bytes saved =
      SaveToBytes([&](ZelFileSaver* saver) { channel.AddMetaData(*saver); });
  EXPECT_EQ(saved, StreamBuilder().RawGuid(kDataChannelTypeGuid).bytes());
}

TEST_F(ChannelTest, RenderCountIsMadeOnFirstNaming) {
  Zel_Channel channel;
  EXPECT_EQ(channel.GetContextRenderCountName(), nullptr);
  // A writable array, because the method takes a char* and a string literal would not convert to
  // it.
  char first[] = "First";
  channel.SetContextRenderCountName(first);
  ContextRenderCount* count = channel.GetContextRenderCountName();
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->GetCRCS(), engine()->GetRenderCountSingleton());
  EXPECT_STREQ(count->GetContextRenderCountName(), "First");
  char second[] = "Second";
  channel.SetContextRenderCountName(second);
  // Renaming must keep the same counter, as callers may hold on to the pointer.
  EXPECT_EQ(channel.GetContextRenderCountName(), count);
  EXPECT_STREQ(count->GetContextRenderCountName(), "Second");
}

TEST_F(ChannelTest, TimeStampIsTakenWhenAsked) {
  Zel_Channel channel;
  EXPECT_EQ(channel.GetTimeStamp(), 0u);
  const uint32_t before = GetTickCount();
  channel.SetTimeStamp();
  // Compares distances from the start instead of the stamps, because the 32-bit tick count wraps.
  // From 0xFFFFFFF0 to 0x10 the unsigned difference is still 0x20, while a direct comparison would
  // fail.
  EXPECT_LE(channel.GetTimeStamp() - before, GetTickCount() - before);
}

}  // namespace
