// Runs `brindle check` as a user would: loading the demo's files in either
// order, files of other formats, and damaged files, which `dump` and
// `check` must judge alike.
#include <string>
#include <vector>

#include "interfacecreation/InterfaceMember.h"
#include "tools/BrindleRunner.h"

namespace {

using BrindleCheckTest = BrindleRunner;

// Runs the `check` command on the demo's files and compares exit status, standard output and
// standard error with what those files must give. The loading tests rest on one dependency:
// combination "Box" in shapes.grp holds interface "Material" from materials.grp, so the order of
// the arguments decides whether shapes.grp loads. The damage test gets a file's bytes through
// DemoFile, alters copies of them and puts `dump` and `check` to work on the same result. Reports
// are searched for fragments, so text around the expected parts may change without failing a test.
std::vector<char> DemoFile(const std::string& path) {
  std::string text = ReadWholeFile(path);
  return std::vector<char>(text.begin(), text.end());
}

TEST_F(BrindleCheckTest, LoadsTheGroupsInOrder) {
  RunResult run =
      Brindle("check " + Quoted("materials.grp") + " " + Quoted("shapes.grp"));
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  // The literals are wrapped in std::string because a braced list in a range-for needs one element
  // type. Each fragment is searched from the start, so the loop does not check the order in which
  // they appear.
  for (const std::string& line : {
           File("materials.grp") + ": loaded, group \"Materials\"",
           File("shapes.grp") + ": loaded, group \"Shapes\"",
           std::string("  channel 0: InterfaceCreation \"InterfaceCreation\"\n"
                       "  no messages\n"),
           std::string("summary: 2 files, all loaded\n"),
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// A failed file does not end the run: materials.grp still loads after shapes.grp, which gives 1
// loaded and 1 failed. The advice can name materials.grp although it comes later on the command
// line, so the summary has to draw on all the files given.
TEST_F(BrindleCheckTest, WrongOrderNamesTheInterfaceAndTheFileToLoadFirst) {
  RunResult run =
      Brindle("check " + Quoted("shapes.grp") + " " + Quoted("materials.grp"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "") << "the whole report is on standard output";
  for (const std::string& line : {
           File("shapes.grp") + ": FAILED, group \"Shapes\"",
           std::string("  trace: Error interface not found! Box\n"),
           "summary: 2 files: 1 loaded, 1 failed\n  " + File("shapes.grp") +
               ": combination \"Box\" holds interface \"Material\" " +
               InterfaceGuid("Material") +
               " at position 1, which no group loaded before it holds: load " +
               File("materials.grp") + " (which defines it) before " +
               File("shapes.grp") + "\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  // The report comes last, after every file's part.
  EXPECT_GT(run.out.find("summary: "), run.out.find("materials.grp: loaded"));
}

// With shapes.grp alone there is no definition to take the name "Material" from. The report falls
// back on the GUID and on the member names found in shapes.grp itself, and it cannot say which
// file to load first.
TEST_F(BrindleCheckTest, AnInterfaceNoFileDefinesIsNamedByItsStoredMembers) {
  RunResult run = Brindle("check " + Quoted("shapes.grp"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("combination \"Box\" holds interface " +
                         InterfaceGuid("Material") +
                         " at position 1 (members \"Name\", \"Color\", "
                         "\"Shininess\"), which no group loaded before it "
                         "holds and no file given defines: load the group "
                         "that defines it before " +
                         File("shapes.grp") + "\n"),
            std::string::npos)
      << run.out;
}

// Four files meet four different ends, and the last still loads after three that did not. The
// tool's own executable stands in for a file of another format; the bytes expected from it are the
// ELF magic, so this case needs a platform with ELF executables.
TEST_F(BrindleCheckTest, FilesThatCannotBeLoadedAreToldApart) {
  RunResult run = Brindle("check " + Quoted("instances.bin") + " " +
                          ShellWord(BRINDLE_TOOL_PATH) + " /nonexistent.grp " +
                          Quoted("materials.grp"));
  EXPECT_EQ(run.exitCode, 1);
  // Only the file that could not be read is named on standard error. The failed file and the one
  // of another format are reported on standard output.
  EXPECT_EQ(run.err,
            "brindle check: /nonexistent.grp: No such file or directory\n");
  for (const std::string& line : {
           File("instances.bin") +
               ": FAILED, class instances: 2\n  class instance 0: FAILED: no "
               "combination loaded holds the interfaces it names at its "
               "positions (give the groups with --groups)\n",
           std::string(BRINDLE_TOOL_PATH) +
               ": not a channel-group file; it starts with 7F 45 4C 46 ",
           File("materials.grp") + ": loaded",
           std::string("summary: 4 files: 1 loaded, 1 failed, 1 not a "
                       "channel-group file, 1 not read\n"),
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
}

// One rule: whatever dump marks as damage, check reports for the same file,
// and a file dump decodes whole, check loads cleanly (when it is loaded on
// its own).
TEST_F(BrindleCheckTest, DumpAndCheckJudgeDamageAlike) {
  std::vector<char> bytes = DemoFile(File("materials.grp"));
  // The edits below reach into the head, which takes 16 + 28 + 16 + 92 = 152 bytes, so a shorter
  // file would put their iterators out of range.
  ASSERT_GT(bytes.size(), 200u);
  // The head: "ZCGF" (16 bytes), "CGGU" (28), "CGPN" (16), "CGPL" (92).
  std::vector<char> withoutOptional(bytes.begin(), bytes.begin() + 16);
  // Keeps the first 16 bytes and goes on at offset 152, which drops the three optional blocks (136
  // bytes) and leaves every later block whole.
  withoutOptional.insert(withoutOptional.end(),
                         bytes.begin() + 16 + 28 + 16 + 92, bytes.end());
  std::vector<char> version2 = bytes;
  // Byte 12 begins the last four bytes of the 16-byte "ZCGF" block, so the tag before it stays
  // intact and only the version is refused.
  version2[12] = 2;
  std::vector<char> trailing = bytes;
  // Three bytes are too few for a 4-byte tag. They follow a complete group, which is why this is
  // the one damaged case whose verdict is still "loaded".
  trailing.insert(trailing.end(), {'\x01', '\x02', '\x03'});
  std::vector<char> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  std::vector<char> brokenBase = bytes;
  std::string text(bytes.begin(), bytes.end());
  // The string holds the same bytes at the same offsets, so a position found in it is valid in the
  // vector too. Only the first "ZCHN" becomes "XCHN"; the file keeps its length.
  brokenBase[text.find("ZCHN")] = 'X';
  struct Case {
    const char* name;
    std::vector<char> bytes;
    // Decides both the exit status expected of the two commands and whether `dump` must show a
    // mark.
    bool damaged;
    const char* verdict;
  } cases[] = {
      {"as saved", bytes, false, ": loaded, group"},
      {"optional group fields left out", withoutOptional, false,
       ": loaded, group"},
      {"version 2", version2, true, ": FAILED, and damaged, group"},
      {"bytes after the last entry", trailing, true,
       ": loaded, but damaged, group"},
      {"cut in half", cut, true, ": FAILED, and damaged, group"},
      {"channel base tag broken", brokenBase, true,
       ": FAILED, and damaged, group"},
  };
  for (const Case& c : cases) {
    // All cases share one path, so the file has to be written anew before the two commands of each
    // case run.
    std::string path = File("case.grp");
    WriteWholeFile(path, c.bytes);
    RunResult dump = Brindle("dump " + ShellWord(path));
    RunResult check = Brindle("check " + ShellWord(path));
    EXPECT_EQ(dump.exitCode, c.damaged ? 1 : 0) << c.name << "\n" << dump.err;
    EXPECT_EQ(check.exitCode, dump.exitCode) << c.name << "\n" << check.out;
    // A mark stands at the start of a line for an item at the top of the tree and after
    // indentation for a deeper one, hence the two searches.
    EXPECT_EQ(dump.out.find("\n! ") != std::string::npos ||
                  dump.out.find("  ! ") != std::string::npos,
              c.damaged)
        << c.name << "\n"
        << dump.out;
    EXPECT_NE(check.out.find(c.verdict), std::string::npos) << c.name << "\n"
                                                            << check.out;
    // Compares the number of findings, not just their presence: each "! " in the dump needs its
    // own "damage at" line in the check report.
    EXPECT_EQ(CountOf(check.out, "  damage at "), CountOf(dump.out, "! "))
        << c.name << "\n"
        << check.out << dump.out;
  }
}

// Class instances load through the module into the combination they belong
// to, among the groups of --groups and the files before them.
TEST_F(BrindleCheckTest, ClassInstanceFilesLoadThroughTheModule) {
  // The callback is empty, so nothing is altered before these class instances are saved.
  SaveClassInstances(File("plain.bin"), false, [](DemoProject&, int) {});
  const std::string groups = "--groups " + Quoted("materials.grp") +
                             " --groups " + Quoted("shapes.grp");
  // The first two cases give the groups through --groups, the third as ordinary files ahead of the
  // instances. All three must lead to the same report for the instance file.
  struct Case {
    std::string arguments;
    std::string file;
  } cases[] = {
      {groups + " " + Quoted("instances.bin"), "instances.bin"},
      {groups + " " + Quoted("plain.bin"), "plain.bin"},
      {Quoted("materials.grp") + " " + Quoted("shapes.grp") + " " +
           Quoted("instances.bin"),
       "instances.bin"},
  };
  for (const Case& c : cases) {
    RunResult run = Brindle("check " + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments << "\n" << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(File(c.file) +
                           ": loaded, class instances: 2\n  class instance 0: "
                           "combination \"Box\" {"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("}, loaded\n  no messages\n"), std::string::npos)
        << run.out;
    // The same arguments again with --json, so that both forms of the report agree on success.
    RunResult json = Brindle("check --json " + c.arguments);
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("\"loaded\": true"), std::string::npos);
  }
  // Loaded against a group whose interface changed since, the module loads
  // what fits and says that the rest does not; check passes its messages
  // on (brindle compat tells which values are lost).
  WithDemoProject([&](DemoProject& project) {
    // Member 1 is "Color". Its name and item type change while instances.bin, saved earlier, still
    // holds values written for the old interface. A failed ASSERT_TRUE leaves only the lambda, not
    // the test.
    project.material->GetMember(1)->SetName("Colour");
    project.material->GetMember(1)->SetItemType(10);
    ASSERT_TRUE(project.materials->SaveToFile(File("changed.grp").c_str()));
  });
  // changed.grp takes the place of materials.grp and so must come before shapes.grp, whose "Box"
  // needs the interface.
  RunResult changed =
      Brindle("check --json " + Quoted("changed.grp") + " " +
              Quoted("shapes.grp") + " " + Quoted("instances.bin"));
  // A message from the module about a value that does not fit is passed on but does not count as a
  // failure, so the status stays 0.
  EXPECT_EQ(changed.exitCode, 0);
  EXPECT_NE(changed.out.find("its item type is different then old instance "
                             "from disk"),
            std::string::npos)
      << changed.out;
}

// Putting shapes.grp first makes it fail, so the JSON has a failure to describe. The unreadable
// file is named on standard error here too, and counted in the summary text.
TEST_F(BrindleCheckTest, JsonReportsWhatTheTextDoes) {
  RunResult run = Brindle("check --json " + Quoted("shapes.grp") + " " +
                          Quoted("materials.grp") + " /nonexistent.grp");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "brindle check: /nonexistent.grp: No such file or directory\n");
  for (const std::string& part : {
           std::string("\"checkFormat\": 1"),
           std::string("\"outcome\": \"failed\""),
           std::string("\"facility\": \"trace\",\n"),
           std::string("\"interfaceName\": \"Material\""),
           std::string("\"text\": \"3 files: 1 loaded, 1 failed, 1 not "
                       "read\""),
       }) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  }
}

}  // namespace
