// The vector member's raw stored form and the tagged alternative its reader
// also takes.
#include "members/IItemVector.h"

#include <cstring>

#include "testing/ModuleTest.h"

namespace {

using IItemVectorTest = ModuleTest;

TEST_F(IItemVectorTest, ReadsRawOrTaggedComponentsAndStopsAfterThem) {
  VectorValue stored{1.0f, 2.0f, 3.0f};
  const Bytes next = StreamBuilder().Tag("NEXT").bytes();
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"raw", StreamBuilder()
                  .Bool("IIOM", false)
                  .Raw(&stored, sizeof(stored))
                  .Raw(next)
                  .bytes()},
      {"tagged", StreamBuilder()
                     .Bool("IIOM", false)
                     .Tag("IIVE")
                     .Block(&stored, sizeof(stored))
                     .Raw(next)
                     .bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IItemVector vector;
    BytesLoader loader(c.bytes);
    vector.LoadData(loader.get(), group_);
    VectorValue read = vector.GetVector();
    EXPECT_EQ(read.x, 1.0f);
    EXPECT_EQ(read.y, 2.0f);
    EXPECT_EQ(read.z, 3.0f);
    EXPECT_TRUE(loader->GetInfoIfTag("NEXT"));
  }
}

TEST_F(IItemVectorTest, FewerThanTwelveBytesLeaveTheVector) {
  const float partial[2] = {9.0f, 9.0f};
  IItemVector vector;
  vector.SetVector({4.0f, 5.0f, 6.0f});
  BytesLoader loader(StreamBuilder()
                         .Bool("IIOM", false)
                         .Raw(partial, sizeof(partial))
                         .bytes());
  vector.LoadData(loader.get(), group_);
  EXPECT_EQ(vector.GetVector().x, 4.0f);
  EXPECT_EQ(vector.GetVector().z, 6.0f);
  EXPECT_EQ(loader.remaining(), sizeof(partial));
}

TEST_F(IItemVectorTest, RawXSpellingTheTagStillReadsAsANumber) {
  VectorValue stored;
  std::memcpy(&stored.x, "IIVE", 4);
  stored.y = 2.0f;
  stored.z = 3.0f;
  IItemVector source;
  source.SetVector(stored);
  BytesLoader loader(
      SaveToBytes([&](ZelFileSaver* saver) { source.SaveData(saver); }));

  IItemVector read;
  read.LoadData(loader.get(), group_);

  const VectorValue loaded = read.GetVector();
  EXPECT_EQ(std::memcmp(&loaded.x, "IIVE", 4), 0);
  EXPECT_EQ(loaded.y, 2.0f);
  EXPECT_EQ(loaded.z, 3.0f);
  EXPECT_EQ(loader.remaining(), 0u);
}

}  // namespace
