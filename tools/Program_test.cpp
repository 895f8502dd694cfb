// brindle run in the test's own process, through the same RunProgram its
// main calls, where the test can make an allocation fail or a file
// operation of the demo's saves: how a command ends then, and what it
// leaves behind (files, descriptors, memory).
#include "tools/Program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "testing/AllocationCounter.h"
#include "testing/FailingFileSystem.h"
#include "testing/HostTest.h"
#include "testing/TempFolder.h"
#include "tools/DescriptorOutput.h"

namespace {

using Names = std::vector<std::string>;

const Names kDemoFiles = {"instances.bin", "materials.grp", "shapes.grp"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
  // What the run left: descriptors open and bytes allocated that were not
  // before it.
  int descriptorsLeft = 0;
  int64_t bytesLeft = 0;
  bool allocationFailed = false;
};

// Runs brindle with the module and the arguments, its n-th allocation
// failing (none for 0). Its standard output and error go through descriptor
// outputs into files of `scratch`, as those of the program do.
Ran RunBrindle(const std::vector<std::string>& arguments,
               const TempFolder& scratch, size_t failAllocation = 0) {
  std::vector<std::string> line = {"--module", BRINDLE_MODULE_PATH};
  line.insert(line.end(), arguments.begin(), arguments.end());
  const std::string outPath = scratch.Path("out.txt");
  const std::string errPath = scratch.Path("err.txt");
#if defined(_WIN32)
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY;
#else
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
#endif
  const int outFd = open(outPath.c_str(), kFlags, 0600);
  const int errFd = open(errPath.c_str(), kFlags, 0600);
  Ran ran;
  {
    DescriptorOutput output(outFd);
    DescriptorOutput errors(errFd);
    std::ostream err(&errors);
    const int descriptors = OpenDescriptorCount();
    const size_t bytes = AllocationCounter::Now().liveBytes;
    AllocationCounter::FailAllocation(failAllocation);
    ran.status = RunProgram(line, true, output, err);
    ran.allocationFailed = AllocationCounter::FailureHappened();
    AllocationCounter::FailAllocation(0);
    ran.bytesLeft = static_cast<int64_t>(AllocationCounter::Now().liveBytes) -
                    static_cast<int64_t>(bytes);
    ran.descriptorsLeft = OpenDescriptorCount() - descriptors;
  }
  close(outFd);
  close(errFd);
  ran.out = ReadFile(outPath);
  ran.err = ReadFile(errPath);
  return ran;
}

// The files of a folder: name and bytes.
using Contents = std::vector<std::pair<std::string, std::string>>;

Contents ContentsOf(const TempFolder& folder) {
  Contents contents;
  for (const std::string& name : folder.Names()) {
    contents.emplace_back(name, ReadFile(folder.Path(name)));
  }
  return contents;
}

// Whether every file of `now` differs from the same file `before`.
bool AllReplaced(const Contents& before, const Contents& now) {
  if (before.size() != now.size()) return false;
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].first != before[i].first || now[i].second == before[i].second) {
      return false;
    }
  }
  return true;
}

// Each allocation of a command fails in turn; `check` judges every run.
// Answers how many allocations were failed. Memory the program keeps for
// good (the module loaded once) is taken by a run before the first.
size_t FailEachAllocation(
    const std::function<Ran(size_t n)>& run,
    const std::function<void(const Ran&, size_t)>& check) {
  run(0);
  size_t failures = 0;
  for (size_t n = 1;; ++n) {
    const Ran ran = run(n);
    check(ran, n);
    EXPECT_EQ(ran.descriptorsLeft, 0) << "after failing allocation " << n;
    EXPECT_EQ(ran.bytesLeft, 0) << "leaked after failing allocation " << n;
    if (!ran.allocationFailed || ::testing::Test::HasFailure()) {
      return failures;
    }
    ++failures;
  }
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.made() && project_.made());
    const Ran demo = RunBrindle({"demo", "--out", project_.path()}, scratch_);
    ASSERT_EQ(demo.status, 0) << demo.err;
    ASSERT_EQ(project_.Names(), kDemoFiles);
  }

  TempFolder scratch_;
  TempFolder project_;  // the demo's files
};

// An allocation that fails ends brindle check with one line and status 1,
// unless the module answered it as a channel that could not be made, which
// the report names; whatever it failed at, nothing stays open or allocated.
TEST_F(ProgramTest, CheckEndsCleanlyWhereverMemoryRunsOut) {
  const std::vector<std::string> check = {
      "check", project_.Path("materials.grp"), project_.Path("shapes.grp"),
      project_.Path("instances.bin")};
  const Ran whole = RunBrindle(check, scratch_);
  ASSERT_EQ(whole.status, 0) << whole.err;
  const size_t failures = FailEachAllocation(
      [&](size_t n) { return RunBrindle(check, scratch_, n); },
      [&](const Ran& ran, size_t n) {
        if (ran.status == 0) {
          EXPECT_EQ(ran.out, whole.out) << n;
          EXPECT_EQ(ran.err, "") << n;
          return;
        }
        EXPECT_EQ(ran.status, 1) << n;
        if (ran.out.find("Channel could not be made (out of memory)") ==
            std::string::npos) {
          EXPECT_TRUE(ran.err == "brindle check: out of memory\n" ||
                      ran.err == "brindle: out of memory\n")
              << n << ran.err;
        }
      });
  EXPECT_GT(failures, 100u);
}

// An allocation that fails ends brindle demo with one line and status 1,
// and the folder holds the three files of one run, all old or all new (an
// allocation can fail after they were saved, while they are loaded back),
// and no temporary file; nothing stays open or allocated.
TEST_F(ProgramTest, DemoEndsCleanlyWhereverMemoryRunsOut) {
  const std::vector<std::string> demo = {"demo", "--out", project_.path()};
  Contents before;
  const size_t failures = FailEachAllocation(
      [&](size_t n) {
        before = ContentsOf(project_);
        return RunBrindle(demo, scratch_, n);
      },
      [&](const Ran& ran, size_t n) {
        const Contents now = ContentsOf(project_);
        ASSERT_EQ(project_.Names(), kDemoFiles) << n;
        if (ran.status == 0) {
          EXPECT_TRUE(AllReplaced(before, now)) << n;
          EXPECT_EQ(ran.err, "") << n;
          return;
        }
        EXPECT_EQ(ran.status, 1) << n;
        EXPECT_TRUE(ran.err.rfind("brindle demo: ", 0) == 0 ||
                    ran.err == "brindle: out of memory\n")
            << n << ran.err;
        EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1)
            << n << ran.err;
        EXPECT_TRUE(now == before || AllReplaced(before, now)) << n;
      });
  EXPECT_GT(failures, 100u);
}

// The demo's three files belong together: it writes and syncs all of them
// before it renames any, so a failure until then leaves the folder as it
// was; a rename that fails after another succeeded is named with the files
// that are new and those left from before.
TEST_F(ProgramTest, DemoReplacesItsFilesTogetherOrSaysWhichAreLeftFromBefore) {
  using Step = FailingFileSystem::Step;
  const struct {
    Step step;
    int call;
    const char* file;  // whose save fails
    int replaced;      // how many files are new, in the order of the save
    const char* said;  // after the reason
  } cases[] = {
      {Step::kCreate, 3, "instances.bin", 0, ""},
      {Step::kWrite, 1, "materials.grp", 0, ""},
      {Step::kSync, 2, "shapes.grp", 0, ""},
      {Step::kReplace, 1, "materials.grp", 0, ""},
      {Step::kReplace, 2, "shapes.grp", 1,
       "; materials.grp is new, shapes.grp and instances.bin are left from "
       "before"},
      {Step::kReplace, 3, "instances.bin", 2,
       "; materials.grp and shapes.grp are new, instances.bin is left from "
       "before"},
  };
  const Names saveOrder = {"materials.grp", "shapes.grp", "instances.bin"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said[0] != '\0' ? c.said : c.file);
    std::vector<std::string> before;
    for (const std::string& name : saveOrder) {
      before.push_back(ReadFile(project_.Path(name)));
    }
    Ran ran;
    {
      FailingFileSystem files;
      files.FailCall(c.step, c.call, EIO);
      ran = RunBrindle({"demo", "--out", project_.path()}, scratch_);
    }
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "brindle demo: cannot save " + project_.Path(c.file) +
                           ": " + std::strerror(EIO) + c.said + "\n");
    EXPECT_EQ(project_.Names(), kDemoFiles);
    for (size_t i = 0; i < saveOrder.size(); ++i) {
      EXPECT_EQ(ReadFile(project_.Path(saveOrder[i])) != before[i],
                static_cast<int>(i) < c.replaced)
          << saveOrder[i];
    }
  }
}

}  // namespace
