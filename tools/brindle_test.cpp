// Runs the built brindle program as a user would and checks its output and
// exit status. The demo runs once; the dump and check cases read the files
// it wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/StreamBuilder.h"

namespace {

struct RunResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)),
                     std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

size_t Find(const Bytes& bytes, const char* tag) {
  std::string text(bytes.begin(), bytes.end());
  return text.find(tag);
}

class BrindleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/brindle-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = new std::string(pattern);
    demo_ = new RunResult(Brindle("demo --out " + *dir_));
  }

  static void TearDownTestSuite() {
    std::system(("rm -rf '" + *dir_ + "'").c_str());
    delete demo_;
    delete dir_;
  }

  // Runs brindle with the arguments (a shell word list) and the module
  // given through the environment, as a user's setup would.
  static RunResult Brindle(const std::string& arguments) {
    std::string outFile = *dir_ + "/stdout.txt";
    std::string errFile = *dir_ + "/stderr.txt";
    std::string command = std::string("BRINDLE_MODULE='") +
                          BRINDLE_MODULE_PATH + "' '" + BRINDLE_TOOL_PATH +
                          "' " + arguments + " >'" + outFile + "' 2>'" +
                          errFile + "'";
    int status = std::system(command.c_str());
    RunResult run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
  }

  static std::string File(const char* name) { return *dir_ + "/" + name; }

  static std::string* dir_;
  static RunResult* demo_;
};

std::string* BrindleTest::dir_ = nullptr;
RunResult* BrindleTest::demo_ = nullptr;

TEST_F(BrindleTest, DemoShowsTheProjectAndWhatCameBack) {
  ASSERT_EQ(demo_->exitCode, 0) << demo_->err;
  EXPECT_EQ(demo_->err, "") << "the module reported problems";
  const std::string& out = demo_->out;
  for (const char* line : {
           "Channel type: \"InterfaceCreation\" "
           "{7E93C628-1E42-44C7-B242-3565000C61D5}\n",
           "member 1 \"Scale\": value, shared (item type 2), default 1\n",
           "member 2 \"Position\": vector, per instance (item type 9), "
           "default (1, 2, 3)\n",
           "member 5 \"Samples\": channel, shared (item type 11), default a "
           "Data channel holding (0.5, 1, 1.5)\n",
           "member 6 \"OnDraw\": function, per combination (item type 0), "
           "default calls \"Draw\" in pool \"Shapes\" with \"radius\"\n",
           "instance 1: Size 4 (own), Scale 1.5 (shared), Label \"unnamed\" "
           "(own)\n",
           "position 1: \"Material\" from group \"Materials\"\n",
           "box-1 (number 0): Size 2.5 (own), Scale 1.5 (shared), Label "
           "\"box\" (own), Name \"plain\" (own), Color (1, 0, 0) (own)\n",
           "Loaded combination \"Box\" with 2 positions, template Label "
           "\"box\"\n",
       }) {
    EXPECT_NE(out.find(line), std::string::npos)
        << "missing: " << line << "in:\n"
        << out;
  }
  // Once as built, once after loading into a fresh engine.
  EXPECT_EQ(CountOf(out, "  default: Size 2.5\n"), 2) << out;
  EXPECT_EQ(CountOf(out, "  box-2: Size 7, Color (1, 0, 0), Name \"steel\"\n"),
            2)
      << out;
  EXPECT_EQ(CountOf(out,
                    "member 0 \"Size\": value, per instance (item type "
                    "1), default 2.5\n"),
            2)
      << out;
}

TEST_F(BrindleTest, HelpAndNoArgumentsShowUsage) {
  for (const char* arguments : {"--help", "", "help"}) {
    RunResult run = Brindle(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments;
    EXPECT_NE(run.out.find("usage: brindle"), std::string::npos) << arguments;
    EXPECT_NE(run.out.find("dump FILE"), std::string::npos) << arguments;
  }
}

TEST_F(BrindleTest, BadUsageGoesToStandardErrorWithStatusTwo) {
  for (const char* arguments :
       {"frobnicate", "--bogus demo", "dump", "dump a b", "check", "demo --out",
        "demo extra"}) {
    RunResult run = Brindle(arguments);
    EXPECT_EQ(run.exitCode, 2) << arguments;
    EXPECT_NE(run.err.find("usage: brindle"), std::string::npos) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
  }
}

TEST_F(BrindleTest, MissingModuleIsAnErrorNotACrash) {
  RunResult run =
      Brindle("--module /nonexistent/lib.so check " + File("materials.grp"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("cannot load module"), std::string::npos) << run.err;
}

TEST_F(BrindleTest, DumpDecodesTheDemoFiles) {
  RunResult shapes = Brindle("dump " + File("shapes.grp"));
  EXPECT_EQ(shapes.exitCode, 0) << shapes.out;
  for (const char* line : {
           "\"ZCGF\" channel-group file, version: 1",
           "\"CGPL\" pool name: \"Shapes\"",
           "\"CGCD\" channel data, ",
           "\"ICIT\" interface 0: definition",
           "\"ININ\" interface name: \"Shape\"",
           "\"IIIT\" item type: 1 (value, per instance)",
           "\"IIIN\" member name: \"Position\"",
           "vector, 12 raw bytes: (1, 2, 3)",
           "\"IIVE\" value: 2.5",
           "\"IIMA\" matrix: [2 0 0 0; 0 2 0 0; 0 0 2 0; 0 0 0 1]",
           "\"IIPN\" public name: \"Draw\"",
           "\"ICI2\" combination 0: definition",
           "\"IIIN\" combination name: \"Box\"",
           "\"ICI2\" interface count of the channel-data pass: 1",
           "\"SAPR\" scrambled channel data",
           "\"ZDNV\" numbers: 0.5 1 1.5",
       }) {
    EXPECT_NE(shapes.out.find(line), std::string::npos)
        << "missing: " << line << "\nin:\n"
        << shapes.out;
  }
  EXPECT_EQ(shapes.out.find("! "), std::string::npos) << shapes.out;

  RunResult instances = Brindle("dump " + File("instances.bin"));
  EXPECT_EQ(instances.exitCode, 0) << instances.out;
  for (const char* line :
       {"class instance 1, position count: 2", "\"IIVE\" value: 7",
        "\"ZTXT\" text: \"steel\"", "\"ENDI\" end of the position"}) {
    EXPECT_NE(instances.out.find(line), std::string::npos)
        << "missing: " << line << "\nin:\n"
        << instances.out;
  }
}

TEST_F(BrindleTest, CheckLoadsTheGroupsInOrder) {
  RunResult run =
      Brindle("check " + File("materials.grp") + " " + File("shapes.grp"));
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("materials.grp: loaded, group \"Materials\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("shapes.grp: loaded, group \"Shapes\""),
            std::string::npos)
      << run.out;
}

TEST_F(BrindleTest, CheckReportsTheMessagesOfAFailedLoad) {
  // Alone, the shapes group names an interface of a group not loaded.
  RunResult run = Brindle("check " + File("shapes.grp"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("shapes.grp: FAILED"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  trace: Error interface not found! Box\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find("did not load"), std::string::npos) << run.err;
}

TEST_F(BrindleTest, DamagedFilesFailCleanly) {
  std::string original = ReadFile(File("materials.grp"));
  Bytes bytes(original.begin(), original.end());
  ASSERT_GT(bytes.size(), 64u);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"cut in half", Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2)},
      {"cut before the last byte", Bytes(bytes.begin(), bytes.end() - 1)},
      {"first tag broken", CorruptByte(bytes, 0)},
      {"channel base tag broken", CorruptByte(bytes, Find(bytes, "ZCHN"))},
      {"empty", Bytes()},
  };
  for (const Case& c : cases) {
    std::string path = File("damaged.grp");
    WriteFile(path, c.bytes);
    RunResult check = Brindle("check " + path);
    EXPECT_EQ(check.exitCode, 1) << c.name << "\n" << check.out << check.err;
    RunResult dump = Brindle("dump " + path);
    EXPECT_EQ(dump.exitCode, 1) << c.name << "\n" << dump.out << dump.err;
    EXPECT_NE(dump.out.find("! "), std::string::npos) << c.name << dump.out;
  }
}

}  // namespace
