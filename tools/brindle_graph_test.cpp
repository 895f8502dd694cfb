// Runs `brindle graph` as a user would. Where Graphviz is installed, every
// diagram must also parse with dot.
#include <string>

#include "testing/StreamBuilder.h"
#include "tools/BrindleRunner.h"

namespace {

// Adds what the diagram tests share: running Graphviz where it is installed, and building the node
// names that the tool is expected to write.
class BrindleGraphTest : public BrindleRunner {
 protected:
  static bool HaveDot() { return std::system("dot -V >/dev/null 2>&1") == 0; }

  // Whether dot reads the text as a diagram, and says nothing about it.
  static bool DotParses(const std::string& diagram) {
    // The diagram and dot's messages go to files in the test's folder, where a failing test can
    // read them back to explain itself.
    std::string path = File("diagram.dot");
    WriteWholeFile(path, std::vector<char>(diagram.begin(), diagram.end()));
    std::string command = "dot -Tsvg " + ShellWord(path) + " -o /dev/null 2>" +
                          Quoted("dot-stderr.txt");
    // The order matters: dot must have run before its message file is read. Status 0 alone is not
    // enough, since dot can print a warning and still succeed.
    return std::system(command.c_str()) == 0 &&
           ReadWholeFile(File("dot-stderr.txt")).empty();
  }

  // The kind is part of the quoted name, so "interface" and "missing interface" with the same GUID
  // are two different nodes.
  static std::string Node(const std::string& kind, const std::string& name) {
    return "\"" + kind + " " + InterfaceGuid(name) + "\"";
  }
};

TEST_F(BrindleGraphTest, DrawsTheDemoProjectAcrossItsGroups) {
  RunResult run =
      Brindle("graph " + Quoted("materials.grp") + " " + Quoted("shapes.grp"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& dot = run.out;
  EXPECT_EQ(dot.find("digraph brindle {\n"), 0u) << dot;
  // The :p0 and :p1 pieces are the ends of edges that leave the rows for positions 0 and 1 of the
  // combination, here to Shape and to Material. The two interfaces come from different groups, so
  // both edges need both files.
  for (const std::string& part : {
           Node("interface", "Shape") + " [label=<",
           Node("interface", "Material") + " [label=<",
           std::string("<B>Box</B>"),
           std::string("<TD ALIGN=\"LEFT\">Samples</TD><TD ALIGN=\"LEFT\">"
                       "channel, shared (11)</TD>"),
           ":p0 -> " + Node("interface", "Shape") + ";\n",
           ":p1 -> " + Node("interface", "Material") + ";\n",
           std::string("group &quot;Materials&quot;"),
       }) {
    EXPECT_NE(dot.find(part), std::string::npos) << part << "\n" << dot;
  }
  if (HaveDot()) {
    EXPECT_TRUE(DotParses(dot)) << ReadWholeFile(File("dot-stderr.txt"));
    RunResult svg = Brindle("graph --svg " + Quoted("materials.grp") + " " +
                            Quoted("shapes.grp"));
    EXPECT_EQ(svg.exitCode, 0) << svg.err;
    EXPECT_NE(svg.out.find("<svg"), std::string::npos);
    // Finding the name as a text element of the SVG shows that dot laid the table out as a table,
    // with its cells as separate labels.
    EXPECT_NE(svg.out.find(">Shininess</text>"), std::string::npos);
  }
}

// Box holds Material at position 1, but the group defining it is not given. The command must fail
// with one line and still print the diagram, with a placeholder for what it could not find.
TEST_F(BrindleGraphTest, AnInterfaceNoGroupLoadedIsDrawnDashed) {
  RunResult run = Brindle("graph " + Quoted("shapes.grp"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(LineCount(run.err), 1) << run.err;
  EXPECT_EQ(run.err.find("brindle graph: " + File("shapes.grp") +
                         ": did not load: combination \"Box\" holds "
                         "interface " +
                         InterfaceGuid("Material")),
            0u)
      << run.err;
  EXPECT_NE(run.out.find(":p1 -> " + Node("missing interface", "Material") +
                         " [style=dashed];\n"),
            std::string::npos)
      << run.out;
  // The row for Shininess can be drawn although Material's own definition is absent, because the
  // combination carries its own copy of the members.
  EXPECT_NE(run.out.find("<TD ALIGN=\"LEFT\">Shininess</TD>"),
            std::string::npos)
      << "the members stored with the combination\n"
      << run.out;
  if (HaveDot()) {
    EXPECT_TRUE(DotParses(run.out));
  }
}

TEST_F(BrindleGraphTest, NamesCannotBreakTheDiagram) {
  // A group with one interface whose name holds markup, quotes, a
  // backslash and a byte outside ASCII.
  const char name[] = "<b>&\"x\\ \xE9";
  // The inner stream is finished first, because the group below embeds its bytes as one block.
  Bytes channel =
      StreamBuilder()
          .Raw(ChannelBaseData("InterfaceCreation", 0))
          .Guid("INID", MakeGuid("{0A0A0A0A-0000-4000-8000-000000000001}"))
          .Int32("ICIC", 1)
          .Tag("ICIT")
          .Guid("INID", MakeGuid("{0B0B0B0B-0000-4000-8000-000000000002}"))
          .Bool("INPI", false)
          .Text("ININ", name, 80)
          .Int32("INIC", 0)
          .Int32("ICCC", 0)
          .Int32("ICI2", 1)
          .Tag("ICIT")
          .bytes();
  // A group with a single channel, whose type GUID is the one the demo prints for
  // "InterfaceCreation". The pool name has quotes and markup too, so the group's label is tested
  // along with the interface's.
  Bytes group =
      StreamBuilder()
          .Int32("ZCGF", 1)
          .Guid("CGGU", MakeGuid("{0C0C0C0C-0000-4000-8000-000000000003}"))
          .Int32("CGPN", 0)
          .Text("CGPL", "\"pool\" <&>", 80)
          .Int32("CGCC", 1)
          .Guid("CGCH", MakeGuid("{7E93C628-1E42-44C7-B242-3565000C61D5}"))
          .Tag("CGCD")
          .Block(channel)
          .bytes();
  WriteWholeFile(File("odd names.grp"), group);
  RunResult run = Brindle("graph " + Quoted("odd names.grp"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The markup characters become entities, the backslash is doubled, and the byte E9 is spelled
  // out as the four characters \xE9, which keeps the output plain ASCII.
  EXPECT_NE(run.out.find("<B>&lt;b&gt;&amp;&quot;x\\\\ \\xE9</B>"),
            std::string::npos)
      << run.out;
  // The quotes around the pool name and those inside it are escaped alike, so two &quot; stand
  // together at the start.
  EXPECT_NE(run.out.find("group &quot;&quot;pool&quot; &lt;&amp;&gt;&quot;"),
            std::string::npos)
      << run.out;
  if (HaveDot()) {
    EXPECT_TRUE(DotParses(run.out));
  }
}

// The changed PATH hides dot even where Graphviz is installed, so the outcome is the same on every
// machine.
TEST_F(BrindleGraphTest, SvgWithoutGraphvizFailsInOneLine) {
  RunResult run = Brindle("graph --svg " + Quoted("materials.grp"), "",
                          "PATH=/nonexistent");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "brindle graph: cannot run dot (Graphviz): No such file or "
            "directory\n");
}

}  // namespace
