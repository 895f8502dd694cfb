// Runs `brindle diff` as a user would: on the demo's files, on versions of
// them the module wrote after a change, and as git's external diff driver
// in a real repository.
#include <string>

#include "interfacecreation/IItemValue.h"
#include "interfacecreation/InterfaceMember.h"
#include "tools/BrindleRunner.h"

namespace {

// Compares two versions of a group file with the `diff` command and checks the report, its JSON
// form and the exit status: 0 for equal files, 1 for differences, 2 for trouble. The suite's setup
// writes changed.grp once, and both the direct comparison and the git test set it against the
// untouched shapes.grp. The expected lines therefore follow from the edits made in the setup and
// have to change with them.
class BrindleDiffTest : public BrindleRunner {
 protected:
  static void SetUpTestSuite() {
    // Has to run first: it prepares the demo's files that the tests compare with changed.grp.
    BrindleRunner::SetUpTestSuite();
    // The demo's shapes group, changed by the module: a member renamed, a
    // default and a template value set, a member added.
    WithDemoProject([](DemoProject& project) {
      project.shape->GetMember(0)->SetName("Length");
      // The casts are unchecked, so the members they are used on must hold plain values. This one
      // moves the default of "Scale" from 1.5 to 3; the next moves the template value of "Box" at
      // position 0, member 0, from 2.5 to 9.
      static_cast<IItemValue*>(
          project.shape->GetMember(1)->GetInternalInstance())
          ->SetValue(3);
      static_cast<IItemValue*>(project.shape->GetInstanceInterfaceMember(
                                   project.box->GetInternalInstanceNr(0), 0))
          ->SetValue(9);
      // The new member goes after the existing ones, so the report calls it member 7 and the
      // numbers of the others stay as they were.
      project.shape->AddNewMember(1)->SetName("Depth");
      ASSERT_TRUE(project.shapes->SaveToFile(File("changed.grp").c_str()));
    });
  }

  // The GUID is looked up because each run of `demo` gives its interfaces new ones, so a literal
  // heading would not match.
  static std::string ShapeHeading() {
    return "interface \"Shape\" " + InterfaceGuid("Shape");
  }
};

TEST_F(BrindleDiffTest, TellsWhatChangedAndExitsAsDiffDoes) {
  RunResult same =
      Brindle("diff " + Quoted("shapes.grp") + " " + Quoted("shapes.grp"));
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(same.out, "");

  RunResult changed =
      Brindle("diff " + Quoted("shapes.grp") + " " + Quoted("changed.grp"));
  EXPECT_EQ(changed.exitCode, 1) << changed.err;
  EXPECT_EQ(changed.err, "");
  // A renamed member is listed under its new name, with the old one only in the change itself:
  // member 0 appears as "Length" although it was "Size".
  const std::string expected =
      ShapeHeading() +
      ": changed\n"
      "  member 0 \"Length\": name: \"Size\" -> \"Length\"\n"
      "  member 1 \"Scale\": default: 1.5 -> 3\n"
      "  member 7 \"Depth\": added: value, per instance (item type 1), "
      "default 0\n";
  // Offset 0 means that the report opens with this interface, with no heading before it.
  EXPECT_EQ(changed.out.find(expected), 0u) << changed.out;
  EXPECT_NE(changed.out.find(": changed\n  template, position 0, member 0 "
                             "\"Length\": value: 2.5 -> 9\n"),
            std::string::npos)
      << changed.out;

  RunResult json = Brindle("diff --json " + Quoted("shapes.grp") + " " +
                           Quoted("changed.grp"));
  EXPECT_EQ(json.exitCode, 1);
  for (const char* part :
       {"\"diffFormat\": 1", "\"equal\": false", "\"field\": \"default\"",
        "\"old\": 1.5,", "\"new\": 3,", "\"change\": \"added\""}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part << json.out;
  }

  // Two projects: the same names under other GUIDs are other interfaces.
  RunResult again = Brindle("demo --out " + Quoted("other"));
  // Fatal on failure, since the comparison below needs the second project's file.
  ASSERT_EQ(again.exitCode, 0);
  RunResult other = Brindle("diff " + Quoted("materials.grp") + " " +
                            Quoted("other/materials.grp"));
  EXPECT_EQ(other.exitCode, 1);
  EXPECT_NE(other.out.find("interface \"Material\" " +
                           InterfaceGuid("Material") + ": removed\n"),
            std::string::npos)
      << other.out;
}

TEST_F(BrindleDiffTest, TroubleIsStatusTwo) {
  // One case each for a file that cannot be read, two files of different kinds and a missing
  // argument. Messages are compared whole, so any extra line on standard error fails the case.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {Quoted("shapes.grp") + " /nonexistent.grp",
       "brindle diff: /nonexistent.grp: No such file or directory\n"},
      {Quoted("shapes.grp") + " " + Quoted("instances.bin"),
       "brindle diff: " + File("shapes.grp") + " is a channel-group file, " +
           File("instances.bin") + " holds saved class instances\n"},
      {Quoted("shapes.grp"),
       "brindle: diff takes two FILEs, given 1 (brindle --help shows the "
       "usage)\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Brindle("diff " + c.arguments);
    // Status 2 keeps trouble apart from status 1, which a script reads as "the files differ".
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    EXPECT_EQ(run.err, c.message);
  }
}

TEST_F(BrindleDiffTest, ServesAsGitsExternalDiffDriver) {
  if (std::system("git --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "git is not installed";
  }
  std::string repo = File("driven");
  // The driver's command below is quoted twice: the inner ShellWord is for the shell git starts to
  // run the driver, the outer one for the shell that runs this set-up.
  std::string git = "git -C " + ShellWord(repo) + " ";
  // As docs/brindle.md sets it up.
  std::string setUp =
      "rm -rf " + ShellWord(repo) + " && git init -q " + ShellWord(repo) +
      " && " + git + "config user.email t@example.invalid && " + git +
      "config user.name t && echo '*.grp diff=brindle' > " +
      ShellWord(repo + "/.gitattributes") + " && " + git +
      "config diff.brindle.command " +
      ShellWord(ShellWord(BRINDLE_TOOL_PATH) + " diff --git") + " && cp " +
      Quoted("shapes.grp") + " " + ShellWord(repo) + " && " + git +
      "add . && " + git + "commit -q -m one && cp " + Quoted("changed.grp") +
      " " + ShellWord(repo + "/shapes.grp") + " && " + git + "diff > " +
      Quoted("git-diff.txt") + " && cp " + Quoted("materials.grp") + " " +
      ShellWord(repo) + " && " + git + "add materials.grp && " + git +
      "diff --cached > " + Quoted("git-added.txt");
  // The steps are joined with &&, so the first that fails stops the rest and the outputs are not
  // read. Git takes a nonzero status from an external diff driver as fatal, so this also shows
  // that `diff --git` answers 0 even when the files differ.
  ASSERT_EQ(std::system(("BRINDLE_MODULE= " + setUp).c_str()), 0);
  // Holds the working tree against the index: shapes.grp was committed as it was and then
  // overwritten with changed.grp.
  std::string diff = ReadWholeFile(File("git-diff.txt"));
  EXPECT_EQ(diff.find("brindle diff a/shapes.grp b/shapes.grp\n" +
                      ShapeHeading() + ": changed\n"),
            0u)
      << diff;
  EXPECT_NE(diff.find("  member 1 \"Scale\": default: 1.5 -> 3\n"),
            std::string::npos)
      << diff;
  // Holds the index against the commit. Only materials.grp was staged since, and as it has no
  // earlier version its interface must be reported as added.
  std::string added = ReadWholeFile(File("git-added.txt"));
  EXPECT_NE(added.find("brindle diff a/materials.grp b/materials.grp\n"),
            std::string::npos)
      << added;
  EXPECT_NE(added.find("interface \"Material\" " + InterfaceGuid("Material") +
                       ": added\n"),
            std::string::npos)
      << added;
}

}  // namespace
