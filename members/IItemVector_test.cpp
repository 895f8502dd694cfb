// The vector member's raw stored form and the tagged alternative its reader
// also takes.
#include "interfacecreation/IItemVector.h"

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

// Raw bytes that start with the tag read back as themselves; raw bytes that
// also carry the tagged form's block size are saved in the tagged form, so
// that they too read back as themselves, with a value after them.
TEST_F(IItemVectorTest, ValuesSpellingTheTaggedFormReadBackAsThemselves) {
  const Bytes spellsTag = StreamBuilder().Tag("IIVE").Raw(Bytes(8, 1)).bytes();
  const Bytes spellsTagAndSize = StreamBuilder().Tag("IIVE").Size(12).bytes();
  for (const Bytes& start : {spellsTag, spellsTagAndSize}) {
    VectorValue stored;
    ASSERT_EQ(start.size(), sizeof(stored));
    std::memcpy(&stored, start.data(), sizeof(stored));
    IItemVector first;
    first.SetVector(stored);
    IItemVector second;
    second.SetVector({1.0f, 2.0f, 3.0f});
    BytesLoader loader(SaveToBytes([&](ZelFileSaver* saver) {
      first.SaveData(saver);
      second.SaveData(saver);
    }));

    IItemVector readFirst;
    IItemVector readSecond;
    readFirst.LoadData(loader.get(), group_);
    readSecond.LoadData(loader.get(), group_);

    const VectorValue loaded = readFirst.GetVector();
    EXPECT_EQ(std::memcmp(&loaded, &stored, sizeof(stored)), 0);
    EXPECT_EQ(readSecond.GetVector().z, 3.0f);
    EXPECT_EQ(loader.remaining(), 0u);
  }
}

}  // namespace
