// Runs `brindle dump` as a user would, on the demo's files and on files of
// other formats.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "interfacecreation/IItemValue.h"
#include "tools/BrindleRunner.h"

namespace {

using BrindleDumpTest = BrindleRunner;

// The first character that is not an uppercase hex digit must be the ninth, so the line opens with
// exactly eight digits: "0000001C  ..." passes. An indented line gives 0 and a line of digits
// alone gives npos, and both are refused.
bool StartsWithOffset(const std::string& line) {
  return line.size() > 10 && line.find_first_not_of("0123456789ABCDEF") == 8;
}

// Splits at each newline and drops it. Blank lines inside the text stay as empty strings, but a
// final newline adds none: "a\n\nb\n" gives "a", "" and "b". Text that does not end in a newline
// still yields its last piece, because the end is then taken to be the size of the text.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST_F(BrindleDumpTest, DecodesTheDemoFiles) {
  RunResult shapes = Brindle("dump " + Quoted("shapes.grp"));
  EXPECT_EQ(shapes.exitCode, 0) << shapes.err;
  EXPECT_EQ(shapes.err, "");
  // Each piece is searched for by itself, so neither its offset nor its place among the others
  // matters. The pieces leave out the offset column, which would shift with any change to the
  // demo's data.
  for (const char* line : {
           "  channel-group file, ",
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
  // "! " marks damage in the text form, so it may not occur anywhere in the dump of a sound file.
  EXPECT_EQ(shapes.out.find("! "), std::string::npos) << shapes.out;

  RunResult instances = Brindle("dump " + Quoted("instances.bin"));
  EXPECT_EQ(instances.exitCode, 0) << instances.err;
  // The 7 and "steel" are the Size and Name that the demo reports for box-2. Instances are
  // numbered from 0, which makes box-2 instance 1.
  for (const char* line :
       {"class instance 1, position count: 2", "\"IIVE\" value: 7",
        "\"ZTXT\" text: \"steel\"", "\"ENDI\" end of the position"}) {
    EXPECT_NE(instances.out.find(line), std::string::npos)
        << "missing: " << line << "\nin:\n"
        << instances.out;
  }
}

// A file that is not recognized must give exit status 1, nothing on standard output and a single
// line of error, in the text form and with --json alike. A script reading the JSON therefore never
// gets half a document.
TEST_F(BrindleDumpTest, AFileOfAnotherFormatIsOneLine) {
  // 20 MB of random bytes that do not start like a stream.
  std::mt19937 random(16);
  // 20u << 20 is 20 times 1,048,576, or 20,971,520 bytes. At that size, a dump that tried to
  // decode the noise would show up as a flood of output.
  std::vector<char> noise(20u << 20);
  // The generator has a fixed seed, so every run writes the same bytes and a failure can be
  // repeated.
  for (char& byte : noise) byte = static_cast<char>(random() & 0xFF);
  // The first four bytes are overwritten after the fill, so the start quoted in the error is
  // known: 'r', 'n', 'd' and zero appear there as 72 6E 64 00.
  noise[0] = 'r';
  noise[1] = 'n';
  noise[2] = 'd';
  noise[3] = '\x00';
  WriteWholeFile(File("noise.bin"), noise);
  WriteWholeFile(File("empty.grp"), {});
  // The start field holds the words expected after "it " in the message. The first case feeds the
  // program its own executable: 7F 45 4C 46 is the ELF magic and 02 the 64-bit class, so the case
  // expects a 64-bit ELF build.
  struct Case {
    std::string path;
    const char* start;
  } cases[] = {
      {BRINDLE_TOOL_PATH, "starts with 7F 45 4C 46 02 "},
      {File("noise.bin"), "starts with 72 6E 64 00 "},
      {File("empty.grp"), "is empty"},
  };
  for (const Case& c : cases) {
    for (const char* form : {"", "--json "}) {
      RunResult run = Brindle(std::string("dump ") + form + ShellWord(c.path));
      EXPECT_EQ(run.exitCode, 1) << c.path;
      EXPECT_EQ(run.out, "") << c.path;
      EXPECT_EQ(LineCount(run.err), 1) << run.err;
      // Position 0 means that the message must begin with this text; whatever follows the quoted
      // bytes is left open. The path appears as given, without the shell quoting used on the
      // command line.
      EXPECT_EQ(run.err.find("brindle dump: " + c.path +
                             ": not a channel-group file nor saved class "
                             "instances; it " +
                             c.start),
                0u)
          << run.err;
    }
  }
}

TEST_F(BrindleDumpTest, JsonIsTheTreeOfTheTextForm) {
  RunResult text = Brindle("dump " + Quoted("shapes.grp"));
  RunResult json = Brindle("dump --json " + Quoted("shapes.grp"));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  // The text stops just before the number for the size, so the test does not depend on how many
  // bytes the demo writes.
  EXPECT_EQ(json.out.find("{\n  \"dumpFormat\": 2,\n  \"kind\": "
                          "\"channel-group\",\n  \"size\": "),
            0u)
      << json.out.substr(0, 200);
  // The closing brace at the start of a line belongs to the outermost object, so this is the
  // verdict on the whole file and not on one item.
  EXPECT_NE(json.out.find("\n  \"damaged\": false\n}\n"), std::string::npos);
  // One object per line of the text form, less the line of the file itself.
  EXPECT_EQ(CountOf(json.out, "{\"offset\": "), LineCount(text.out) - 1);
  // Values typed; "text" keeps the text form's wording of them.
  for (const char* item : {
           "{\"offset\": 0, \"tag\": \"ZCGF\", \"size\": 4, \"what\": "
           "\"channel-group file, version\", \"value\": 1, \"text\": \"1\", "
           "\"damage\": false, \"children\": []}",
           "\"tag\": \"ININ\", \"size\": 80, \"what\": \"interface name\", "
           "\"value\": \"Shape\", \"text\": \"\\\"Shape\\\"\", \"damage\": "
           "false",
           "\"tag\": null, \"size\": 12, \"what\": \"vector, 12 raw bytes\", "
           "\"value\": [1, 2, 3], \"text\": \"(1, 2, 3)\"",
           "\"what\": \"item type\", \"value\": 1, \"text\": \"1 (value, per "
           "instance)\"",
           "\"what\": \"matrix\", \"value\": [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, "
           "0, 0, 0, 0, 1]",
           "\"what\": \"position 0\", \"value\": {\"channel\": \"{",
       }) {
    // Some items stop before their object ends, which leaves the later keys unchecked. The matrix
    // is one flat list, row after row: [2 0 0 0; 0 2 0 0; ...] in the text form becomes [2, 0, 0,
    // 0, 0, 2, 0, 0, ...] here.
    EXPECT_NE(json.out.find(item), std::string::npos) << item;
  }
}

TEST_F(BrindleDumpTest, NoOffsetsLeavesOnlyWhatTheFileHolds) {
  RunResult text = Brindle("dump --no-offsets " + Quoted("materials.grp"));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  for (const std::string& line : Lines(text.out)) {
    EXPECT_FALSE(StartsWithOffset(line)) << line;
  }
  // The newline followed by two blanks shows that the line starts directly with its indentation,
  // with no empty column left where the offset was.
  EXPECT_NE(text.out.find("\n  \"CGPL\" pool name: \"Materials\"\n"),
            std::string::npos)
      << text.out;
  RunResult json =
      Brindle("dump --json --no-offsets " + Quoted("materials.grp"));
  EXPECT_EQ(json.out.find("\"offset\": 0"), std::string::npos);
  // Equal counts mean that every offset key is followed by null. The key itself stays, so readers
  // of the JSON find the same fields with or without the option.
  EXPECT_EQ(CountOf(json.out, "\"offset\": null"),
            CountOf(json.out, "\"offset\": "));
}

// Commits one materials.grp, copies another over it and reads what git diff prints when it
// converts both sides with dump --no-offsets. Offsets have to go, or one inserted field would
// change every line after it.
TEST_F(BrindleDumpTest, ServesAsTheTextConverterOfGitDiff) {
  if (std::system("git --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "git is not installed";
  }
  // A second project: the same types with new GUIDs.
  RunResult again = Brindle("demo --out " + Quoted("second"));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  std::string repo = File("repo");
  // With -C each git command runs inside the new repository, while the test's own working
  // directory stays as it is.
  std::string git = "git -C " + ShellWord(repo) + " ";
  // As docs/brindle.md sets it up.
  std::string setUp =
      "git init -q " + ShellWord(repo) + " && " + git +
      "config user.email t@example.invalid && " + git +
      "config user.name t && echo '*.grp diff=brindle' > " +
      ShellWord(repo + "/.gitattributes") + " && " + git +
      "config diff.brindle.textconv " +
      ShellWord(ShellWord(BRINDLE_TOOL_PATH) + " dump --no-offsets") +
      " && cp " + Quoted("materials.grp") + " " + ShellWord(repo) + " && " +
      git + "add . && " + git + "commit -q -m one && cp " +
      Quoted("second/materials.grp") + " " + ShellWord(repo) + " && " + git +
      "diff > " + Quoted("diff.txt");
  // The steps are joined by &&, so status 0 means that all of them succeeded; git diff itself
  // returns 0 even when it finds differences. The tool's path is quoted twice because two shells
  // read it: this one, and later the one in which git runs the converter.
  ASSERT_EQ(std::system(setUp.c_str()), 0);
  std::string diff = ReadWholeFile(File("diff.txt"));
  EXPECT_NE(diff.find("\n-  \"CGGU\" unique group GUID: {"), std::string::npos)
      << diff;
  EXPECT_NE(diff.find("\n+  \"CGGU\" unique group GUID: {"), std::string::npos)
      << diff;
  // Git prints "Binary files ... differ" when it compares binary content without a converter, so
  // these words would mean that the setting had no effect.
  EXPECT_EQ(diff.find("Binary files"), std::string::npos) << diff;
  // Only changed lines start with "-". The pool name is equal in both projects, so it may appear
  // as context at most.
  EXPECT_EQ(diff.find("\n-  \"CGPL\""), std::string::npos)
      << "the pool name is the same\n"
      << diff;
}

// A class-instance file the module wrote is never damaged: with signatures
// it reads alone; without, the counts of its entries come from the groups
// that define its interfaces, which --groups names.
TEST_F(BrindleDumpTest, ClassInstanceFilesReadAsTheModuleReadsThem) {
  for (bool signatures : {true, false}) {
    const std::string path = File(signatures ? "signed.bin" : "plain.bin");
    // The callback sets member 0 of the Shape interface, which is Size, to 7 in every instance.
    // The cast relies on that member being a plain value item.
    SaveClassInstances(path, signatures, [](DemoProject& project, int index) {
      static_cast<IItemValue*>(project.box->GetInstanceInterfaceMember(
                                   project.shape->GetUniqueId(), index, 0))
          ->SetValue(7);
    });
    // Covers both spellings of the option, with a blank and with "=", and its use more than once.
    // The blanks at either end are needed because the string is pasted between "dump" and the
    // path.
    const std::string groups = " --groups " + Quoted("materials.grp") +
                               " --groups=" + Quoted("shapes.grp") + " ";
    for (const std::string& options : {std::string(" "), groups}) {
      for (const char* form : {"", "--json "}) {
        RunResult run =
            Brindle("dump " + std::string(form) + options + ShellWord(path));
        EXPECT_EQ(run.exitCode, 0) << options << form << run.err << run.out;
        EXPECT_EQ(run.err, "") << options;
        EXPECT_EQ(run.out.find("! "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("\"damage\": true"), std::string::npos);
      }
      RunResult text = Brindle("dump" + options + ShellWord(path));
      // Three of the four combinations decode: a signed file with or without groups, and a plain
      // file with groups. Only the plain file alone keeps its values unread, yet it too must exit
      // with 0 and show no damage.
      const bool decoded = signatures || options != " ";
      // Comparing with decoded also checks the opposite case: where the values cannot be read, the
      // 7 must not be shown.
      EXPECT_EQ(text.out.find("\"IIVE\" value: 7") != std::string::npos,
                decoded)
          << options << "\n"
          << text.out;
      if (!signatures) {
        // The 7 slots are members 0 to 6 of Shape, from "Size" to "OnDraw".
        EXPECT_NE(text.out.find(decoded ? "read by the definition of "
                                          "interface \"Shape\" (7 member "
                                          "slots)"
                                        : "saved without a signature: its "
                                          "values are read by the definition "
                                          "of interface "),
                  std::string::npos)
            << text.out;
      }
    }
  }
  // Uses plain.bin, which the loop above has written. The error must name the file given to
  // --groups, not the one to be dumped.
  RunResult notAGroup = Brindle("dump --groups " + Quoted("instances.bin") +
                                " " + Quoted("plain.bin"));
  EXPECT_EQ(notAGroup.exitCode, 1);
  EXPECT_EQ(notAGroup.err.find("brindle dump: " + File("instances.bin") +
                               ": not a channel-group file; it starts with "),
            0u)
      << notAGroup.err;
}

}  // namespace
