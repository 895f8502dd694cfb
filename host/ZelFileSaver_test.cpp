#include "host/ZelFileSaver.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "host/ZelFileLoader.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"

namespace {

const GUID kGuid = {0x01234567,
                    0x89AB,
                    0xCDEF,
                    {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}};

Bytes BufferOf(ZelFileSaver& saver) {
  const char* buffer = saver.GetBuffer();
  return buffer ? Bytes(buffer, buffer + saver.GetBufferSize()) : Bytes();
}

// Writes a tag, blocks of every typed kind and raw bytes.
void SaveSample(ZelFileSaver* saver) {
  saver->SaveTag("ICIT");
  saver->SaveBlockSize(3);
  saver->SaveDataToFile("abc", 3);
  saver->SaveTaggedInt32("IINR", -7);
  saver->SaveTaggedBool("IIOM", true);
  saver->SaveTaggedGuid("IIGU", kGuid);
  saver->SaveTaggedBlock("IIEM", nullptr, 0);
  saver->SaveDataToFile("raw", 3);
}

Bytes SampleBytes() {
  return StreamBuilder()
      .Tag("ICIT")
      .Block("abc", 3)
      .Int32("IINR", -7)
      .Bool("IIOM", true)
      .Guid("IIGU", kGuid)
      .Tag("IIEM")
      .Block(nullptr, 0)
      .Raw("raw", 3)
      .bytes();
}

TEST(ZelFileSaver, WritesTagsBlocksAndRawBytesInOrder) {
  EXPECT_EQ(SaveToBytes(SaveSample), SampleBytes())
      << DescribeBytes(SaveToBytes(SaveSample));
}

TEST(ZelFileSaver, AnswersTheBytesEachWriteTook) {
  ZelFileSaver saver;
  saver.OpenMemory();
  EXPECT_EQ(saver.SaveTag("ICIT"), 4);
  EXPECT_EQ(saver.SaveBlockSize(5), 8);
  EXPECT_EQ(saver.SaveDataToFile("12345", 5), 5);
  EXPECT_EQ(saver.SaveDataToFile(nullptr, 0), 0);
  EXPECT_EQ(saver.SaveTaggedInt32("IINR", 1), 16);
  EXPECT_EQ(saver.SaveTaggedBool("IIOM", false), 13);
  EXPECT_EQ(saver.SaveTaggedGuid("IIGU", kGuid), 28);
  EXPECT_EQ(saver.GetBufferSize(), 4 + 8 + 5 + 16 + 13 + 28);
  EXPECT_FALSE(saver.HasError());
}

TEST(ZelFileSaver, TagIsExactlyFourBytesPaddedWithZeros) {
  struct Case {
    const char* tag;
    Bytes written;
  } cases[] = {
      {"ICIT", {'I', 'C', 'I', 'T'}},
      {"ICITX", {'I', 'C', 'I', 'T'}},
      {"AB", {'A', 'B', 0, 0}},
      {"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveToBytes([&](ZelFileSaver* s) { s->SaveTag(c.tag); }),
              c.written)
        << c.tag;
  }
}

TEST(ZelFileSaver, BlockSizeIsEightBytesLittleEndian) {
  EXPECT_EQ(SaveToBytes([](ZelFileSaver* s) {
              s->SaveBlockSize(0x0102030405060708ull);
            }),
            (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(SaveToBytes([](ZelFileSaver* s) { s->SaveBlockSize(~0ull); }),
            Bytes(8, static_cast<char>(0xFF)));
}

TEST(ZelFileSaver, MemoryModeStartsEmptyAndOpenMemoryStartsAgain) {
  ZelFileSaver saver;
  saver.OpenMemory();
  EXPECT_EQ(saver.GetBuffer(), nullptr);
  EXPECT_EQ(saver.GetBufferSize(), 0);
  saver.SetifMightBeLargeFile(true);
  saver.SaveTag("OLD_");
  saver.OpenMemory();
  SaveSample(&saver);
  EXPECT_EQ(BufferOf(saver), SampleBytes());

  saver.CloseMemory();
  EXPECT_EQ(saver.GetBuffer(), nullptr);
  EXPECT_EQ(saver.GetBufferSize(), 0);
  // Back in file mode with no file open: nowhere to write.
  EXPECT_EQ(saver.SaveTag("ICIT"), -1);
  EXPECT_TRUE(saver.HasError());
}

TEST(ZelFileSaver, AfterAFailedWriteNothingMoreIsWritten) {
  ZelFileSaver saver;
  saver.OpenMemory();
  saver.SaveTag("ICIT");
  EXPECT_EQ(saver.SaveDataToFile(nullptr, 4), -1);
  EXPECT_TRUE(saver.HasError());
  EXPECT_EQ(saver.SaveTag("IINR"), -1);
  EXPECT_EQ(saver.SaveTaggedInt32("IINR", 3), -1);
  EXPECT_EQ(BufferOf(saver), StreamBuilder().Tag("ICIT").bytes());
}

TEST(ZelFileSaver, RefusesAWriteBeyondTheMemoryLimit) {
  ZelFileSaver saver;
  saver.OpenMemory();
  char byte = 0;
  // The size is refused before any byte is read from the pointer.
  EXPECT_EQ(saver.SaveDataToFile(&byte, uint64_t{INT_MAX} + 1), -1);
  EXPECT_TRUE(saver.HasError());
  EXPECT_EQ(saver.GetBufferSize(), 0);
}

TEST(ZelFileSaver, FileRoundTripsThroughTheLoader) {
  TempFile file;
  {
    ZelFileSaver saver;
    ASSERT_TRUE(saver.OpenFile(file.path()));
    EXPECT_STREQ(saver.GetSaveingFileName(), file.path());
    SaveSample(&saver);
    EXPECT_TRUE(saver.CloseFile());
  }
  ZelFileLoader loader;
  ASSERT_TRUE(loader.LoadFile(file.path()));
  Bytes loaded(loader.GetTagData(),
               loader.GetTagData() + loader.GetRemainingBytes());
  EXPECT_EQ(loaded, SampleBytes()) << DescribeBytes(loaded);
}

TEST(ZelFileSaver, AFileThatCannotBeOpenedIsReported) {
  TempFile file;
  std::string path = std::string(file.path()) + "/no/such/folder/out.bin";
  ZelFileSaver saver;
  EXPECT_FALSE(saver.OpenFile(path.c_str()));
  EXPECT_TRUE(saver.HasError());
  EXPECT_EQ(saver.SaveTag("ICIT"), -1);
  EXPECT_FALSE(saver.CloseFile());
}

TEST(ZelFileSaver, NamesAFileWithoutOpeningIt) {
  ZelFileSaver saver;
  EXPECT_EQ(saver.GetSaveingFileName(), nullptr);
  saver.SetSaveingFileName("group.bin");
  EXPECT_STREQ(saver.GetSaveingFileName(), "group.bin");
  saver.OpenMemory();
  EXPECT_STREQ(saver.GetSaveingFileName(), "group.bin");
  EXPECT_EQ(saver.SaveTag("ICIT"), 4);
  saver.SetSaveingFileName(nullptr);
  EXPECT_EQ(saver.GetSaveingFileName(), nullptr);
}

}  // namespace
