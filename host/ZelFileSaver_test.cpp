#include "brindle/ZelFileSaver.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "brindle/System.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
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

// The file tests below need a folder of their own: they check what else
// the folder holds (a temporary file left behind would show there).
namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string error;
    path_ = brindle_system::MakeUniqueDirectory(
        brindle_system::TemporaryDirectory(), "brindle_saver_", &error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }

  bool made() const { return !path_.empty(); }
  std::string Path(const char* name) const { return path_ + "/" + name; }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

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

// The file reaches the disk before its name does: CloseFile syncs it while
// the target still holds its previous bytes, and a sync the disk refuses
// commits nothing.
struct SyncSeen {
  static std::string target;
  static int calls;
  static Bytes targetAtSync;
  static bool answer;
  static bool Sync(std::FILE*) {
    ++calls;
    targetAtSync = ReadFile(target);
    return answer;
  }
};
std::string SyncSeen::target;
int SyncSeen::calls = 0;
Bytes SyncSeen::targetAtSync;
bool SyncSeen::answer = true;

TEST(ZelFileSaverFile, SyncsBeforeTheRenameAndAFailedSyncCommitsNothing) {
  for (bool syncSucceeds : {true, false}) {
    SCOPED_TRACE(syncSucceeds);
    TempFolder folder;
    ASSERT_TRUE(folder.made());
    SyncSeen::target = folder.Path("group.bin");
    SyncSeen::calls = 0;
    SyncSeen::answer = syncSucceeds;
    WriteFile(SyncSeen::target, kPrevious);
    ZelFileSaver::SetDiskSync(&SyncSeen::Sync);

    ZelFileSaver saver;
    ASSERT_TRUE(saver.OpenFile(SyncSeen::target.c_str()));
    SaveSample(&saver);
    EXPECT_EQ(saver.CloseFile(), syncSucceeds);
    ZelFileSaver::SetDiskSync(nullptr);
    EXPECT_EQ(SyncSeen::calls, 1);
    EXPECT_EQ(SyncSeen::targetAtSync, kPrevious);
    EXPECT_EQ(ReadFile(SyncSeen::target),
              syncSucceeds ? SampleBytes() : kPrevious);
    EXPECT_EQ(saver.HasError(), !syncSucceeds);
    EXPECT_EQ(folder.Names(), Names{"group.bin"});
  }
}

TEST(ZelFileSaverFile, AFailedRenameAnswersFalse) {
  TempFolder folder;
  ASSERT_TRUE(folder.made());
  // A folder that holds a file cannot be renamed over.
  const std::string target = folder.Path("group.bin");
  ASSERT_TRUE(fs::create_directory(target));
  WriteFile(target + "/inside", kPrevious);

  ZelFileSaver saver;
  ASSERT_TRUE(saver.OpenFile(target.c_str()));
  SaveSample(&saver);
  EXPECT_FALSE(saver.CloseFile());
  EXPECT_TRUE(saver.HasError());
  EXPECT_EQ(folder.Names(), Names{"group.bin"});
  EXPECT_EQ(ReadFile(target + "/inside"), kPrevious);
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
}

// The child may write only `limit` bytes into any file; beyond that a write
// fails with EFBIG (SIGXFSZ ignored). Whether the stdio buffer hides the
// failure until the flush depends on the size of the write.
TEST(ZelFileSaverFile, AFailedWriteLeavesThePreviousFile) {
  const struct {
    const char* what;
    rlim_t limit;
    size_t size;
    bool writeFails;  // SaveDataToFile already fails, not only CloseFile
  } cases[] = {
      {"a write past the limit", 1024, 64 * 1024, true},
      {"a flush past the limit", 16, 100, false},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    ASSERT_TRUE(folder.made());
    const std::string target = folder.Path("group.bin");
    WriteFile(target, kPrevious);
    const int result = RunInChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {c.limit, c.limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
      ZelFileSaver saver;
      if (!saver.OpenFile(target.c_str())) return 11;
      const std::vector<char> data(c.size, 'x');
      const bool written =
          saver.SaveDataToFile(data.data(), data.size()) == int(c.size);
      if (written == c.writeFails) return 12;
      if (saver.CloseFile()) return 13;
      return saver.HasError() ? 0 : 14;
    });
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(ReadFile(target), kPrevious) << c.what;
    EXPECT_EQ(folder.Names(), Names{"group.bin"}) << c.what;
  }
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
