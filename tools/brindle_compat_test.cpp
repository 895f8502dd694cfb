// Runs `brindle compat` as a user would: the demo's files against versions
// of them the module wrote after an interface changed, as a CI gate would.
#include <string>

#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "tools/BrindleRunner.h"

namespace {

class BrindleCompatTest : public BrindleRunner {
 protected:
  static void SetUpTestSuite() {
    BrindleRunner::SetUpTestSuite();
    // The next release of the materials group: "Color" becomes a value.
    std::system(("mkdir -p " + Quoted("next")).c_str());
    WithDemoProject([](DemoProject& project) {
      project.material->GetMember(1)->SetClassType(kClassTypeValue);
      project.material->UpdateInstances(1, kEveryOwner);
      ASSERT_TRUE(
          project.materials->SaveToFile(File("next/materials.grp").c_str()));
    });
  }
};

TEST_F(BrindleCompatTest, AnUnchangedProjectKeepsEveryValue) {
  RunResult run = Brindle("compat " + ShellWord(dir_) + " " + ShellWord(dir_));
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(File("instances.bin") +
                         ", class instance 1 (combination \"Box\" {"),
            std::string::npos)
      << run.out;
  EXPECT_NE(
      run.out.find("  position 1 \"Material\", member 0 \"Name\": kept\n"),
      std::string::npos)
      << run.out;
  // The class instances of instances.bin; NEW replaces both groups, so no
  // template is loaded again.
  EXPECT_NE(run.out.find("summary: 10 stored values: 10 kept\n"),
            std::string::npos)
      << run.out;
}

TEST_F(BrindleCompatTest, AChangedInterfaceFailsTheGateAndSaysWhy) {
  const std::string reset =
      "position 1 \"Material\", member 1 \"Color\": reset (class type "
      "changed: 3 (vector) -> 2 (value))\n";
  RunResult run = Brindle("compat " + ShellWord(dir_) + " " + Quoted("next"));
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  // In both class instances, and in the template of "Box", whose group is
  // not replaced and so loads against the new "Material".
  EXPECT_EQ(CountOf(run.out, reset), 3) << run.out;
  EXPECT_NE(run.out.find("template of combination \"Box\" {"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("summary: 17 stored values: 14 kept, 3 reset\n"),
            std::string::npos)
      << run.out;

  // Without class-instance files: what any class instance stores.
  RunResult definitions = Brindle("compat " + Quoted("shapes.grp") + " " +
                                  Quoted("next/materials.grp"));
  EXPECT_EQ(definitions.exitCode, 1) << definitions.out;
  EXPECT_EQ(definitions.out.find("class instances of combination \"Box\" {"),
            0u)
      << definitions.out;
  EXPECT_EQ(CountOf(definitions.out, reset), 2) << definitions.out;
  // An interface no file given defines is outside the change.
  RunResult outside =
      Brindle("compat " + Quoted("shapes.grp") + " " + Quoted("shapes.grp"));
  EXPECT_EQ(outside.exitCode, 0) << outside.out;
  EXPECT_NE(outside.out.find("position 1 " + InterfaceGuid("Material") +
                             ", member 1 \"Color\": kept (no file given "
                             "defines the interface; taken as unchanged)\n"),
            std::string::npos)
      << outside.out;
  RunResult none = Brindle("compat " + Quoted("materials.grp") + " " +
                           Quoted("next/materials.grp"));
  EXPECT_EQ(none.exitCode, 0) << none.out;
  EXPECT_EQ(none.out, "summary: 0 stored values\n");

  RunResult json =
      Brindle("compat --json " + ShellWord(dir_) + " " + Quoted("next"));
  EXPECT_EQ(json.exitCode, 1);
  for (const char* part :
       {"\"compatFormat\": 1", "\"verdict\": \"reset\"", "\"lost\": true",
        "\"reason\": \"class type changed: 3 (vector) -> 2 (value)\""}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part;
  }
}

TEST_F(BrindleCompatTest, TroubleIsStatusTwo) {
  RunResult data =
      Brindle("compat " + ShellWord(dir_) + " " + Quoted("instances.bin"));
  EXPECT_EQ(data.exitCode, 2);
  EXPECT_EQ(LineCount(data.err), 1) << data.err;
  RunResult missing = Brindle("compat /nonexistent " + ShellWord(dir_));
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err,
            "brindle compat: /nonexistent: No such file or directory\n");
  RunResult other =
      Brindle("compat " + ShellWord(BRINDLE_TOOL_PATH) + " " + ShellWord(dir_));
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_EQ(LineCount(other.err), 1) << other.err;
}

}  // namespace
