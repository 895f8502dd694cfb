#include "brindle/ZelFileSaver.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "brindle/ZelFileLoader.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "testing/AllocationCounter.h"
#include "testing/FailingFileSystem.h"
#include "testing/HostTest.h"
#include "testing/StreamBuilder.h"
#include "testing/TagSpellings.h"
#include "testing/TempFolder.h"

namespace {

const GUID kGuid = {0x01234567,
                    0x89AB,
                    0xCDEF,
                    {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}};

Bytes BufferOf(ZelFileSaver& saver) {
  const char* buffer = saver.GetBuffer();
  return buffer ? Bytes(buffer, buffer + saver.GetBufferSize()) : Bytes();
}

// Writes a tag, blocks of every typed kind and raw bytes, with the tags
// spelled as Tags spells them.
template <typename Tags = TextTags>
void SaveSample(ZelFileSaver* saver) {
  saver->SaveTag(Tags::Of("ICIT"));
  saver->SaveBlockSize(3);
  saver->SaveDataToFile("abc", 3);
  saver->SaveTaggedInt32(Tags::Of("IINR"), -7);
  saver->SaveTaggedBool(Tags::Of("IIOM"), true);
  saver->SaveTaggedGuid(Tags::Of("IIGU"), kGuid);
  saver->SaveTaggedBlock(Tags::Of("IIEM"), nullptr, 0);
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

// The tests of writes that take a tag run through both its spellings.
template <typename Tags>
class ZelFileSaverTags : public ::testing::Test {};
TYPED_TEST_SUITE(ZelFileSaverTags, TagSpellings);

TYPED_TEST(ZelFileSaverTags, WritesTagsBlocksAndRawBytesInOrder) {
  const Bytes saved = SaveToBytes(SaveSample<TypeParam>);
  EXPECT_EQ(saved, SampleBytes()) << DescribeBytes(saved);
}

TYPED_TEST(ZelFileSaverTags, AnswersTheBytesEachWriteTook) {
  ZelFileSaver saver;
  saver.OpenMemory();
  EXPECT_EQ(saver.SaveTag(TypeParam::Of("ICIT")), 4);
  EXPECT_EQ(saver.SaveBlockSize(5), 8);
  EXPECT_EQ(saver.SaveDataToFile("12345", 5), 5);
  EXPECT_EQ(saver.SaveDataToFile(nullptr, 0), 0);
  EXPECT_EQ(saver.SaveBytes("678", 3), 3);
  EXPECT_EQ(saver.SaveBytes(nullptr, 0), 0);
  EXPECT_EQ(saver.SaveTaggedInt32(TypeParam::Of("IINR"), 1), 16);
  EXPECT_EQ(saver.SaveTaggedBool(TypeParam::Of("IIOM"), false), 13);
  EXPECT_EQ(saver.SaveTaggedGuid(TypeParam::Of("IIGU"), kGuid), 28);
  EXPECT_EQ(saver.SaveTaggedBlock(TypeParam::Of("IIEM"), "xy", 2), 14);
  EXPECT_EQ(saver.SaveRawDataOrTaggedBlock(TypeParam::Of("IIVE"), "z", 1), 1);
  EXPECT_EQ(saver.GetBufferSize(), 4 + 8 + 5 + 3 + 16 + 13 + 28 + 14 + 1);
  EXPECT_FALSE(saver.HasError());
}

TYPED_TEST(ZelFileSaverTags, TagIsExactlyFourBytesPaddedWithZeros) {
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
    EXPECT_EQ(
        SaveToBytes([&](ZelFileSaver* s) { s->SaveTag(TypeParam::Of(c.tag)); }),
        c.written)
        << c.tag;
    EXPECT_EQ(SaveToBytes([&](ZelFileSaver* s) {
                s->SaveTaggedInt32(TypeParam::Of(c.tag), 5);
              }),
              StreamBuilder().Raw(c.written).Int32Block(5).bytes())
        << c.tag;
  }
}

// Writes that do not fit in the room the memory buffer has grow it, and
// write the same bytes as those that fit.
TYPED_TEST(ZelFileSaverTags, WritesBeyondTheRoomGrowTheBuffer) {
  const Bytes large(3000, 'L');
  const Bytes saved = SaveToBytes([&](ZelFileSaver* s) {
    SaveSample<TypeParam>(s);
    s->SaveTaggedBlock(TypeParam::Of("IIBL"), large.data(), large.size());
    SaveSample<TypeParam>(s);
    s->SaveBytes(large.data(), large.size());
    for (int i = 0; i < 200; ++i) s->SaveTaggedInt32(TypeParam::Of("IINR"), i);
  });
  StreamBuilder expected;
  expected.Raw(SampleBytes())
      .Tag("IIBL")
      .Block(large)
      .Raw(SampleBytes())
      .Raw(large);
  for (int i = 0; i < 200; ++i) expected.Int32("IINR", i);
  EXPECT_EQ(saved, expected.bytes()) << DescribeBytes(saved);
}

// A value stored as raw bytes is written tagged only when its bytes would
// read as the tag with a block of their own size.
TYPED_TEST(ZelFileSaverTags, RawBytesThatReadAsTheTaggedFormAreWrittenTagged) {
  // 16 bytes that begin with the tag and the block size 16.
  const Bytes lookalike =
      StreamBuilder().Tag("IIVE").Size(16).Raw("abcd", 4).bytes();
  const Bytes otherSize =
      StreamBuilder().Tag("IIVE").Size(4).Raw("abcd", 4).bytes();
  const Bytes otherTag =
      StreamBuilder().Tag("IIVX").Size(16).Raw("abcd", 4).bytes();
  const Bytes sixteen(16, 'v');
  struct Case {
    const char* name;
    Bytes value;
    bool tagged;
  } cases[] = {
      {"plain value", sixteen, false},
      {"tag and its own size", lookalike, true},
      {"tag and another size", otherSize, false},
      {"another tag", otherTag, false},
      {"shorter than a tag and size",
       Bytes(lookalike.begin(), lookalike.begin() + 11), false},
  };
  for (const Case& c : cases) {
    const Bytes saved = SaveToBytes([&](ZelFileSaver* s) {
      s->SaveRawDataOrTaggedBlock(TypeParam::Of("IIVE"), c.value.data(),
                                  c.value.size());
    });
    const Bytes expected =
        c.tagged ? StreamBuilder().Tag("IIVE").Block(c.value).bytes() : c.value;
    EXPECT_EQ(saved, expected) << c.name << ": " << DescribeBytes(saved);
  }
}

TYPED_TEST(ZelFileSaverTags, MemoryModeStartsEmptyAndOpenMemoryStartsAgain) {
  ZelFileSaver saver;
  saver.OpenMemory();
  EXPECT_EQ(saver.GetBuffer(), nullptr);
  EXPECT_EQ(saver.GetBufferSize(), 0);
  saver.SetifMightBeLargeFile(true);
  saver.SaveTag(TypeParam::Of("OLD_"));
  saver.OpenMemory();
  SaveSample<TypeParam>(&saver);
  EXPECT_EQ(BufferOf(saver), SampleBytes());

  saver.CloseMemory();
  EXPECT_EQ(saver.GetBuffer(), nullptr);
  EXPECT_EQ(saver.GetBufferSize(), 0);
  // Back in file mode with no file open: nowhere to write.
  EXPECT_EQ(saver.SaveTag(TypeParam::Of("ICIT")), -1);
  EXPECT_TRUE(saver.HasError());
}

TYPED_TEST(ZelFileSaverTags, AfterAFailedWriteNothingMoreIsWritten) {
  ZelFileSaver saver;
  saver.OpenMemory();
  saver.SaveTag(TypeParam::Of("ICIT"));
  EXPECT_EQ(saver.SaveDataToFile(nullptr, 4), -1);
  EXPECT_TRUE(saver.HasError());
  EXPECT_EQ(saver.SaveTag(TypeParam::Of("IINR")), -1);
  EXPECT_EQ(saver.SaveTaggedInt32(TypeParam::Of("IINR"), 3), -1);
  EXPECT_EQ(saver.SaveTaggedBlock(TypeParam::Of("IIEM"), "xy", 2), -1);
  EXPECT_EQ(saver.SaveBytes("xy", 2), -1);
  EXPECT_EQ(saver.SaveRawDataOrTaggedBlock(TypeParam::Of("IIVE"), "xy", 2), -1);
  EXPECT_EQ(BufferOf(saver), StreamBuilder().Tag("ICIT").bytes());
}

TEST(ZelFileSaver, BlockSizeIsEightBytesLittleEndian) {
  EXPECT_EQ(SaveToBytes([](ZelFileSaver* s) {
              s->SaveBlockSize(0x0102030405060708ull);
            }),
            (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(SaveToBytes([](ZelFileSaver* s) { s->SaveBlockSize(~0ull); }),
            Bytes(8, static_cast<char>(0xFF)));
}

TEST(ZelFileSaver, ANullTagIsAFailedWrite) {
  const std::function<int(ZelFileSaver*)> writes[] = {
      [](ZelFileSaver* s) { return s->SaveTag(nullptr); },
      [](ZelFileSaver* s) { return s->SaveTaggedBlock(nullptr, "xy", 2); },
      [](ZelFileSaver* s) { return s->SaveTaggedInt32(nullptr, 1); },
      [](ZelFileSaver* s) { return s->SaveTaggedBool(nullptr, true); },
      [](ZelFileSaver* s) { return s->SaveTaggedGuid(nullptr, kGuid); },
  };
  for (const auto& write : writes) {
    ZelFileSaver saver;
    saver.OpenMemory();
    saver.SaveTag("ICIT");
    EXPECT_EQ(write(&saver), -1);
    EXPECT_TRUE(saver.HasError());
    EXPECT_EQ(BufferOf(saver), StreamBuilder().Tag("ICIT").bytes());
  }
  // A value stored as raw bytes has no tagged form to tell apart.
  EXPECT_EQ(SaveToBytes([](ZelFileSaver* s) {
              s->SaveRawDataOrTaggedBlock(nullptr, "xy", 2);
            }),
            (Bytes{'x', 'y'}));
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

// A block whose size is set after its bytes reads as if it had been written
// whole, nested blocks too; where it cannot be set (a file, a saver that
// failed) nothing is written for it.
TEST(ZelFileSaver, ABlockSizedAfterItsBytesReadsAsAWholeBlock) {
  ZelFileSaver saver;
  saver.OpenMemory();
  saver.SaveTag("HEAD");
  const int64_t outer = saver.BeginTaggedBlock(StreamTag("OUTR"));
  ASSERT_GE(outer, 0);
  saver.SaveTaggedInt32("IINR", 5);
  const int64_t inner = saver.BeginTaggedBlock(StreamTag("INNR"));
  saver.EndTaggedBlock(inner);
  const std::string large(3u << 20, 'x');
  saver.SaveDataToFile(large.data(), large.size());
  saver.EndTaggedBlock(outer);
  saver.SaveTag("TAIL");
  const Bytes content = StreamBuilder()
                            .Int32("IINR", 5)
                            .Tag("INNR")
                            .Block(nullptr, 0)
                            .Raw(large.data(), large.size())
                            .bytes();
  EXPECT_EQ(BufferOf(saver), StreamBuilder()
                                 .Tag("HEAD")
                                 .Tag("OUTR")
                                 .Block(content)
                                 .Tag("TAIL")
                                 .bytes());

  ZelFileSaver inFile;
  EXPECT_EQ(inFile.BeginTaggedBlock(StreamTag("OUTR")), -1);
  ZelFileSaver failed;
  failed.OpenMemory();
  failed.SaveDataToFile(nullptr, 1);
  EXPECT_EQ(failed.BeginTaggedBlock(StreamTag("OUTR")), -1);
  failed.EndTaggedBlock(-1);
  EXPECT_EQ(failed.GetBufferSize(), 0);
}

// A file is written by the same writes, none of them into memory.
TYPED_TEST(ZelFileSaverTags, FileRoundTripsThroughTheLoader) {
  TempFile file;
  {
    ZelFileSaver saver;
    ASSERT_TRUE(saver.OpenFile(file.path()));
    EXPECT_STREQ(saver.GetSaveingFileName(), file.path());
    SaveSample<TypeParam>(&saver);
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

// The file tests below need a folder of their own (TempFolder): they check
// what else the folder holds (a temporary file left behind would show
// there).
namespace fs = std::filesystem;

using Names = std::vector<std::string>;

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in),
               std::istreambuf_iterator<char>());
}

// What a target holds before a save: longer than the sample, so that a
// leftover tail of it would show.
Bytes PreviousBytes() {
  Bytes bytes(200);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7 + 1);
  }
  return bytes;
}

const Bytes kPrevious = PreviousBytes();

// What a save killed before its end leaves: "<target>.tmp-<writer>-<suffix>".
std::string TemporaryName(const std::string& target, unsigned long writer,
                          const std::string& suffix) {
  return target + ".tmp-" + std::to_string(writer) + "-" + suffix;
}

unsigned long OwnProcessId() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// No process has this id: it is above every Linux pid_max, and Windows ids
// are multiples of 4.
constexpr unsigned long kNoProcess = 1073741823;

#if !defined(_WIN32)
mode_t ModeOf(const std::string& path) {
  struct stat info = {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}
#endif

TEST(ZelFileSaverFile, ReplacesTheTargetOnlyWhenClosed) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);
#if !defined(_WIN32)
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
#endif

  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(target.c_str()));
  EXPECT_STREQ(saver.GetSaveingFileName(), target.c_str());
  SaveSample(&saver);
  // While it is written the target is untouched; the stream goes to one
  // temporary file beside it.
  EXPECT_EQ(ReadFile(target), kPrevious);
  const Names writing = folder.Names();
  ASSERT_EQ(writing.size(), 2u);
  EXPECT_EQ(writing[0], "group.bin");
  EXPECT_EQ(writing[1].rfind("group.bin.tmp-", 0), 0u) << writing[1];

  EXPECT_TRUE(saver.CloseFile());
  EXPECT_FALSE(saver.HasError());
  EXPECT_EQ(ReadFile(target), SampleBytes());
  EXPECT_EQ(folder.Names(), Names{"group.bin"});
#if !defined(_WIN32)
  EXPECT_EQ(ModeOf(target), mode_t{0640});  // the target's permissions stay
#endif
}

// Each file operation of a save fails in turn: a failure before the rename
// leaves the target exactly as it was and no file beside it, and the saver
// says why; the owner and the removal of stale files are best effort. The
// target changes at the rename and nowhere else.
TEST(ZelFileSaverFile, EachFailedStepLeavesTheTargetAndNoFileBehind) {
  using Step = FailingFileSystem::Step;
  for (Step step : FailingFileSystem::kSteps) {
    SCOPED_TRACE(FailingFileSystem::StepName(step));
    TempFolder folder;
    ASSERT_TRUE(folder.made());
    const std::string target = folder.Path("group.bin");
    WriteFile(target, kPrevious);
    FailingFileSystem files;
    files.FailCall(step, 1, ENOSPC);
    bool targetChangedEarly = false;
    files.beforeStep = [&](Step now) {
      if (now != Step::kReplace && ReadFile(target) != kPrevious) {
        targetChangedEarly = true;
      }
    };

    ZelFileSaver saver;
    const bool opened = saver.OpenFile(target.c_str());
    SaveSample(&saver);
    const bool committed = saver.CloseFile();
    const bool bestEffort = step == Step::kRemoveStale ||
                            step == Step::kTakeOwnership ||
                            step == Step::kRemove;
    EXPECT_EQ(opened, step != Step::kInspect && step != Step::kCreate);
    EXPECT_EQ(committed, bestEffort);
    EXPECT_EQ(saver.HasError(), !bestEffort);
    EXPECT_STREQ(saver.GetFileError(), bestEffort ? "" : std::strerror(ENOSPC));
    EXPECT_FALSE(targetChangedEarly);
    EXPECT_EQ(ReadFile(target), bestEffort ? SampleBytes() : kPrevious);
    EXPECT_EQ(folder.Names(), Names{"group.bin"});
    EXPECT_EQ(files.Calls(Step::kReplace),
              committed || step == Step::kReplace ? 1 : 0);
  }
}

// A temporary file that cannot be removed is what a failed save leaves, and
// nothing else: the target stays.
TEST(ZelFileSaverFile, AFailedSaveWhoseFileCannotBeRemovedLeavesOnlyThat) {
  using Step = FailingFileSystem::Step;
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);
  FailingFileSystem files;
  files.FailCall(Step::kRemove, 1, EACCES);
  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(target.c_str()));
  SaveSample(&saver);
  saver.DiscardFile();
  EXPECT_EQ(files.Calls(Step::kRemove), 1);
  EXPECT_EQ(ReadFile(target), kPrevious);
  const Names left = folder.Names();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1].rfind("group.bin.tmp-", 0), 0u) << left[1];
}

// Every allocation of a save fails in turn, with a stale temporary file of
// the target waiting to be removed: the save either commits or throws
// std::bad_alloc, and then the target is the old or the new file whole, no
// temporary file of this save is left, no descriptor stays open and nothing
// leaked.
TEST(ZelFileSaverFile, AnAllocationThatFailsLeavesNoFileAndNoHandle) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  const std::string stale = TemporaryName("group.bin", kNoProcess, "a1B2c3");
  size_t failures = 0;
  for (size_t n = 1;; ++n) {
    WriteFile(target, kPrevious);
    WriteFile(folder.Path(stale), kPrevious);
    const int descriptors = OpenDescriptorCount();
    const size_t liveBefore = AllocationCounter::Now().liveBytes;
    bool committed = false;
    bool failed = false;
    {
      ZelFileSaver saver;
      AllocationCounter::FailAllocation(n);
      try {
        if (saver.OpenFile(target.c_str())) {
          SaveSample(&saver);
          committed = saver.CloseFile();
        }
      } catch (const std::bad_alloc&) {
      }
      failed = AllocationCounter::FailureHappened();
      AllocationCounter::FailAllocation(0);
    }
    EXPECT_EQ(ReadFile(target), committed ? SampleBytes() : kPrevious) << n;
    for (const std::string& name : folder.Names()) {
      EXPECT_TRUE(name == "group.bin" || name == stale) << n << ": " << name;
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptors) << n;
    ASSERT_EQ(AllocationCounter::Now().liveBytes, liveBefore)
        << "leaked after failing allocation " << n;
    if (!failed) {
      EXPECT_TRUE(committed);
      break;
    }
    ++failures;
  }
  EXPECT_GT(failures, 3u);
}

// A name whose target is not a regular file is refused before anything is
// written: the thing at the name stays, no file is made beside it, and the
// saver says what stands there.
TEST(ZelFileSaverFile, ATargetThatIsNotARegularFileIsRefused) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string inFolder = folder.Path("group.bin");
  ASSERT_TRUE(fs::create_directory(inFolder));
  WriteFile(inFolder + "/inside", kPrevious);
  const char* const kDevice = "a device, not a regular file: not replaced";
  struct Case {
    std::string name;
    const char* error;
  };
  std::vector<Case> cases = {
    {inFolder, std::strerror(EISDIR)},
    {folder.Path("missing/"), std::strerror(EISDIR)},
#if defined(_WIN32)
    {"NUL", kDevice},
    {folder.Path("con.txt"), kDevice},
#else
    {"/dev/null", kDevice},
    {folder.Path("fifo"), "a FIFO, not a regular file: not replaced"},
    {folder.Path("socket"), "a socket, not a regular file: not replaced"},
#endif
  };
  Names names = {"group.bin"};
#if !defined(_WIN32)
  ASSERT_EQ(mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.Path("socket");
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(
      bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)),
      0);
  names = {"fifo", "group.bin", "socket"};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZelFileSaver saver;
    EXPECT_FALSE(saver.OpenFile(c.name.c_str()));
    EXPECT_TRUE(saver.HasError());
    EXPECT_STREQ(saver.GetFileError(), c.error);
    EXPECT_EQ(saver.SaveTag("ICIT"), -1);
    EXPECT_FALSE(saver.CloseFile());
    EXPECT_EQ(folder.Names(), names);
    EXPECT_EQ(ReadFile(inFolder + "/inside"), kPrevious);
  }
#if !defined(_WIN32)
  close(socketFd);
  EXPECT_TRUE(fs::is_fifo(folder.Path("fifo")));
  EXPECT_TRUE(fs::is_socket(socketPath));
#endif
}

TEST(ZelFileSaverFile, ASaverDestroyedBeforeCloseFileSavesNothingAndSaysSo) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);
  auto saver = std::make_unique<ZelFileSaver>();
  ASSERT_TRUE(saver->OpenFile(target.c_str()));
  SaveSample(saver.get());

  ::testing::internal::CaptureStderr();
  saver.reset();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(target + " was not saved"), std::string::npos) << said;
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
  EXPECT_EQ(ReadFile(target), kPrevious);
  EXPECT_EQ(folder.Names(), Names{"group.bin"});
}

// A file opened while the saver writes to memory starts a new stream: what
// follows goes to the file, and the memory stream ends.
TEST(ZelFileSaverFile, OpeningAFileEndsTheMemoryStream) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);

  ZelFileSaver saver;
  saver.OpenMemory();
  saver.SaveTag("OLD_");
  ASSERT_TRUE(saver.OpenFile(target.c_str()));
  EXPECT_EQ(saver.GetBufferSize(), 0);
  SaveSample(&saver);
  EXPECT_TRUE(saver.CloseFile());
  EXPECT_EQ(ReadFile(target), SampleBytes());
}

TEST(ZelFileSaverFile, DiscardingOrOpeningAnotherFileNeverCommits) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string first = folder.Path("first.bin");
  const std::string second = folder.Path("second.bin");
  WriteFile(first, kPrevious);

  ::testing::internal::CaptureStderr();
  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(first.c_str()));
  saver.SaveTag("ICIT");
  saver.DiscardFile();
  EXPECT_FALSE(saver.CloseFile());  // nothing open any more
  ASSERT_TRUE(saver.OpenFile(first.c_str()));
  saver.SaveTag("ICIT");
  ASSERT_TRUE(saver.OpenFile(second.c_str()));
  SaveSample(&saver);
  EXPECT_TRUE(saver.CloseFile());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReadFile(first), kPrevious);
  EXPECT_EQ(ReadFile(second), SampleBytes());
  EXPECT_EQ(folder.Names(), (Names{"first.bin", "second.bin"}));
}

TEST(ZelFileSaverFile, NamesThatCannotBeWrittenAreRefused) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  WriteFile(folder.Path("plain.bin"), kPrevious);
  const std::string missing = folder.Path("missing/group.bin");
  const std::string underAFile = folder.Path("plain.bin/group.bin");
  const std::string aFolder = folder.Path("");
  const char* names[] = {missing.c_str(), underAFile.c_str(), aFolder.c_str(),
                         "", nullptr};
  for (const char* name : names) {
    ZelFileSaver saver;
    // A file still open is given up, not committed, when another is opened.
    ASSERT_TRUE(saver.OpenFile(folder.Path("plain.bin").c_str()));
    saver.SaveTag("ICIT");
    EXPECT_FALSE(saver.OpenFile(name)) << (name ? name : "null");
    EXPECT_TRUE(saver.HasError());
    EXPECT_EQ(saver.SaveTag("ICIT"), -1);
    EXPECT_FALSE(saver.CloseFile());
    EXPECT_EQ(folder.Names(), Names{"plain.bin"});
    EXPECT_EQ(ReadFile(folder.Path("plain.bin")), kPrevious);
  }
}

// A save removes the temporary files of its own target whose writer is gone,
// and nothing else: not those of a live writer (this process), of another
// target, of another pattern, or what is not a regular file.
TEST(ZelFileSaverFile, ASaveRemovesTheStaleTemporaryFilesOfItsTarget) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  WriteFile(folder.Path("group.bin"), kPrevious);
  const Names stale = {TemporaryName("group.bin", kNoProcess, "a1B2c3"),
                       TemporaryName("group.bin", kNoProcess, "zzzzzz")};
  const Names kept = {
      TemporaryName("group.bin", OwnProcessId(), "a1B2c3"),
      TemporaryName("other.bin", kNoProcess, "a1B2c3"),
      TemporaryName("group", kNoProcess, "a1B2c3"),
      "group.bin.tmp-a1B2c3",
      TemporaryName("group.bin", kNoProcess, "a1B2c"),
      TemporaryName("group.bin", kNoProcess, "a1B2c3.bak"),
      TemporaryName("group.bin", kNoProcess, "a1_2c3"),
  };
  for (const Names* names : {&stale, &kept}) {
    for (const std::string& name : *names) {
      WriteFile(folder.Path(name), kPrevious);
    }
  }
  const std::string aFolder = TemporaryName("group.bin", kNoProcess, "folder");
  ASSERT_TRUE(fs::create_directory(folder.Path(aFolder)));

  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(folder.Path("group.bin").c_str()));
  SaveSample(&saver);
  ASSERT_TRUE(saver.CloseFile());
  Names expected = kept;
  expected.push_back("group.bin");
  expected.push_back(aFolder);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.Names(), expected);
}

#if defined(_WIN32)
// A file open in a live process cannot be deleted there; its name says
// nothing about who holds it.
TEST(ZelFileSaverFile, AStaleNameThatALiveProcessHoldsOpenStays) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string held = TemporaryName("group.bin", kNoProcess, "a1B2c3");
  std::FILE* open = std::fopen(folder.Path(held).c_str(), "wb");
  ASSERT_NE(open, nullptr);
  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(folder.Path("group.bin").c_str()));
  ASSERT_TRUE(saver.CloseFile());
  std::fclose(open);
  EXPECT_EQ(folder.Names(), (Names{"group.bin", held}));
}
#endif

// The host's own file save: a group one of whose channels fails to save is
// not committed, since the file would lack that channel's data.
class FailingChannel : public Zel_Channel {
 public:
  bool SaveChannel(ZelFileSaver& saver) override {
    Zel_Channel::SaveChannel(saver);
    return false;
  }
};

TEST(ZelFileSaverFile, AGroupThatFailsToSaveKeepsItsPreviousFile) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.zcg");
  WriteFile(target, kPrevious);
  Zel_ChannelGroup group;
  group.AddChannel(new FailingChannel());
  EXPECT_FALSE(group.SaveToFile(target.c_str()));
  EXPECT_EQ(ReadFile(target), kPrevious);
  EXPECT_EQ(folder.Names(), Names{"group.zcg"});
}

// Permissions, symbolic links, file-size limits and other users: POSIX
// only.
#if !defined(_WIN32)

// Runs body in a child process and answers its exit code (-1 when it did
// not exit). Used where the test must change limits or identity that the
// rest of the test program must not inherit.
int RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child process that runs `hold` (which opens or locks something) and
// then waits, holding it, until it is released or killed.
class HoldingChild {
 public:
  explicit HoldingChild(const std::function<void()>& hold) {
    int ready[2];
    int release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      hold();
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      _exit(read(release[0], &byte, 1) >= 0 ? 0 : 1);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char byte = 0;
    if (pid_ < 0 || read(ready[0], &byte, 1) != 1) pid_ = -1;
    close(ready[0]);
  }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;
  ~HoldingChild() { End(0); }

  pid_t pid() const { return pid_; }
  // Ends it as a crash does: what it held is given up, nothing cleaned.
  void Kill() { End(SIGKILL); }

 private:
  void End(int signalNumber) {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (pid_ <= 0) return;
    if (signalNumber != 0) kill(pid_, signalNumber);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int release_ = -1;
};

// A save killed halfway leaves its temporary file; the next save of the
// target removes it, but not that of a save still being written in a live
// process, nor a file with a stale name that a live process holds a lock on
// (a writer on another machine sharing the folder).
TEST(ZelFileSaverFile, AKilledSaveIsCleanedUpByTheNextSaveAndALiveOneIsNot) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);
  auto writeHalfway = [&] {
    static ZelFileSaver saver;  // never destroyed: the child is killed
    if (saver.OpenFile(target.c_str())) SaveSample(&saver);
  };
  HoldingChild killed(writeHalfway);
  HoldingChild writing(writeHalfway);
  const std::string locked = TemporaryName("group.bin", kNoProcess, "a1B2c3");
  WriteFile(folder.Path(locked), kPrevious);
  HoldingChild locking([&] {
    static int fd = open(folder.Path(locked).c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &lock);
  });
  ASSERT_GT(killed.pid(), 0);
  ASSERT_GT(writing.pid(), 0);
  ASSERT_GT(locking.pid(), 0);
  killed.Kill();
  const std::string writingPrefix =
      TemporaryName("group.bin", static_cast<unsigned long>(writing.pid()), "");
  ASSERT_EQ(folder.Names().size(), 4u);

  for (int save = 0; save < 2; ++save) {
    ZelFileSaver saver;
    ASSERT_TRUE(saver.OpenFile(target.c_str()));
    SaveSample(&saver);
    ASSERT_TRUE(saver.CloseFile());
    // The target, the locked file, and the live writer's while it lives.
    Names names = folder.Names();
    const auto written =
        std::find_if(names.begin(), names.end(), [&](const std::string& name) {
          return name.rfind(writingPrefix, 0) == 0;
        });
    EXPECT_EQ(written != names.end(), save == 0);
    if (written != names.end()) names.erase(written);
    EXPECT_EQ(names, (Names{"group.bin", locked}));
    writing.Kill();
  }
  EXPECT_EQ(ReadFile(target), SampleBytes());
}

TEST(ZelFileSaverFile, ANewFileGetsThePermissionsTheUmaskAllows) {
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {027, 0640}};
  for (const auto& c : cases) {
    TempFolder folder;
    ASSERT_TRUE(folder.made());
    const std::string target = folder.Path("new.bin");
    const mode_t previous = umask(c.umask);
    ZelFileSaver saver;
    const bool saved = saver.OpenFile(target.c_str()) && saver.CloseFile();
    umask(previous);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ModeOf(target), c.mode) << std::oct << c.umask;
  }
}

TEST(ZelFileSaverFile, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
  TempFolder real;
  TempFolder links;
  ASSERT_TRUE(real.made() && links.made());
  const std::string file = real.Path("group.bin");
  const std::string link = links.Path("link.bin");
  WriteFile(file, kPrevious);
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);

  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(link.c_str()));
  EXPECT_STREQ(saver.GetSaveingFileName(), link.c_str());
  SaveSample(&saver);
  ASSERT_TRUE(saver.CloseFile());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(file), SampleBytes());
  EXPECT_EQ(real.Names(), Names{"group.bin"});
  EXPECT_EQ(links.Names(), Names{"link.bin"});

  // Links that lead to each other name no file: refused, and they stay.
  ASSERT_EQ(symlink(links.Path("b").c_str(), links.Path("a").c_str()), 0);
  ASSERT_EQ(symlink(links.Path("a").c_str(), links.Path("b").c_str()), 0);
  EXPECT_FALSE(saver.OpenFile(links.Path("a").c_str()));
  EXPECT_STREQ(saver.GetFileError(), std::strerror(ELOOP));
  EXPECT_EQ(links.Names(), (Names{"a", "b", "link.bin"}));
  EXPECT_TRUE(fs::is_symlink(links.Path("a")));
}

// The child may write only `limit` bytes into any file. A save that would
// go past it fails with "File too large" and leaves the previous file,
// whether the file-size signal is ignored or at its default (the saver
// never writes past the limit, so the signal never comes); a save of
// exactly the limit commits.
TEST(ZelFileSaverFile,
     ASaveCutByTheFileSizeLimitFailsAndLeavesThePreviousFile) {
  const struct {
    rlim_t limit;
    size_t size;
    bool commits;
  } cases[] = {{1024, 64 * 1024, false}, {16, 100, false}, {100, 100, true}};
  for (const auto& c : cases) {
    for (bool ignoreSignal : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << c.size << " bytes, limit " << c.limit
                   << (ignoreSignal ? ", signal ignored" : ", signal default"));
      TempFolder folder;
      ASSERT_TRUE(folder.made());
      const std::string target = folder.Path("group.bin");
      WriteFile(target, kPrevious);
      const int result = RunInChild([&] {
        signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
        const rlimit limit = {c.limit, c.limit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        ZelFileSaver saver;
        if (!saver.OpenFile(target.c_str())) return 11;
        const std::vector<char> data(c.size, 'x');
        const bool written =
            saver.SaveDataToFile(data.data(), data.size()) == int(c.size);
        if (written != c.commits) return 12;
        if (saver.CloseFile() != c.commits) return 13;
        if (c.commits) return 0;
        return std::strcmp(saver.GetFileError(), std::strerror(EFBIG)) == 0
                   ? 0
                   : 14;
      });
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ReadFile(target), c.commits ? Bytes(c.size, 'x') : kPrevious);
      EXPECT_EQ(folder.Names(), Names{"group.bin"});
    }
  }
}

// Replacing a file of another user keeps it theirs, with its group and mode,
// where the process may give files away (the superuser).
TEST(ZelFileSaverFile, TheReplacedFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser gives files away";
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);
  ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(target.c_str()));
  SaveSample(&saver);
  ASSERT_TRUE(saver.CloseFile());
  struct stat info = {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(target), SampleBytes());
}

TEST(ZelFileSaverFile, AFileTheUserMayNotWriteIsRefused) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  const std::string target = folder.Path("group.bin");
  WriteFile(target, kPrevious);
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  // The folder lets anyone create files, so only the target's own
  // permissions stand in the way; root does not heed them, so the child
  // drops to an ordinary user first.
  ASSERT_EQ(chmod(folder.Path("").c_str(), 0777), 0);
  constexpr int kStillRoot = 10;
  const int result = RunInChild([&] {
    if (geteuid() == 0 && setuid(65534) != 0) return kStillRoot;
    ZelFileSaver saver;
    if (saver.OpenFile(target.c_str())) return 11;
    return saver.HasError() ? 0 : 12;
  });
  if (result == kStillRoot) GTEST_SKIP() << "cannot drop root here";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(target), kPrevious);
  EXPECT_EQ(folder.Names(), Names{"group.bin"});
}

#endif  // !_WIN32

}  // namespace
