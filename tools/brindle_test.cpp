// Runs the built brindle program as a user would: the demo, the usage, the
// command line, and how errors and failed writes are reported. The
// commands' own output is tested in brindle_dump_test, brindle_check_test
// and brindle_graph_test.
#include <string>

#include "tools/BrindleRunner.h"
#include "tools/CommandLine.h"
#include "tools/ManualPage.h"

namespace {

using BrindleTest = BrindleRunner;

TEST_F(BrindleTest, DemoShowsTheProjectAndWhatCameBack) {
  // Later checks all read this output, so the test stops here if the demo failed.
  ASSERT_EQ(demo_.exitCode, 0) << demo_.err;
  EXPECT_EQ(demo_.err, "") << "the module reported problems";
  const std::string& out = demo_.out;
  // Most of these end in a newline, so nothing may follow on the line. Between them they cover
  // values, vectors, channels and functions, and both shared and own values.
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
  // Expecting exactly 2 shows that the values set on box-2 survive saving and loading: a lost
  // value would give 1, and a line printed once too often 3.
  EXPECT_EQ(CountOf(out, "  box-2: Size 7, Color (1, 0, 0), Name \"steel\"\n"),
            2)
      << out;
  EXPECT_EQ(CountOf(out,
                    "member 0 \"Size\": value, per instance (item type "
                    "1), default 2.5\n"),
            2)
      << out;
}

TEST_F(BrindleTest, HelpShowsTheUsageOnStandardOutput) {
  // An empty command line counts as a request for help, so it exits with 0 and not with the status
  // of a usage error.
  for (const char* arguments : {"--help", "-h", "", "help"}) {
    RunResult run = Brindle(arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments;
    EXPECT_EQ(run.out.find("usage: brindle [--module PATH] COMMAND"), 0u)
        << arguments;
    // Goes through the program's own table of commands, so a command added there is checked
    // without a change here.
    for (const CommandHelp& command : CommandLine::Commands()) {
      EXPECT_NE(run.out.find(std::string("  ") + command.synopsis + "\n"),
                std::string::npos)
          << arguments << ": " << command.name;
    }
    EXPECT_EQ(run.err, "") << arguments;
  }
  // A command's own help, also when the rest of the line is wrong.
  struct Case {
    const char* arguments;
    const char* command;
  } cases[] = {{"dump --help", "dump"},
               {"check --bogus -h", "check"},
               {"--json diff a -h", "diff"},
               {"compat --help", "compat"}};
  for (const Case& c : cases) {
    RunResult run = Brindle(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments;
    // The program's output must equal the text that CommandUsage builds in this process, to the
    // last character.
    EXPECT_EQ(run.out, CommandLine::CommandUsage(c.command)) << c.arguments;
    EXPECT_EQ(run.out.find(std::string("usage: brindle ") + c.command + " "),
              0u)
        << run.out;
    EXPECT_NE(run.out.find("\nexit status: "), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "") << c.arguments;
  }
}

// The usage, each command's help and the manual page are made from one
// table; docs/brindle.md is written by hand and must say the same.
TEST_F(BrindleTest, UsageHelpManualPageAndDocsAgree) {
  // The macro and the file name are adjacent string literals, which the compiler joins, so the
  // macro must expand to a literal.
  const std::string docs = ReadWholeFile(BRINDLE_DOCS_DIR "/brindle.md");
  const std::string manual = ReadWholeFile(BRINDLE_MANUAL_PATH);
  // Without the docs every check below would fail with a message that hides the cause, so the test
  // stops here.
  ASSERT_FALSE(docs.empty());
  ASSERT_EQ(manual.find(".TH BRINDLE 1 "), 0u) << manual.substr(0, 200);
  EXPECT_NE(manual.find("\"brindle " BRINDLE_VERSION "\""), std::string::npos);
  const std::string usage = Brindle("--help").out;
  for (const CommandHelp& command : CommandLine::Commands()) {
    const std::string synopsis = command.synopsis;
    EXPECT_NE(usage.find("  " + synopsis + "\n"), std::string::npos)
        << synopsis;
    EXPECT_NE(docs.find("## " + std::string(command.name) + "\n"),
              std::string::npos)
        << command.name;
    // Four blanks make the line a code block in Markdown. The newlines on both sides require the
    // synopsis to fill the line, so one with extra or fewer words does not match.
    EXPECT_NE(docs.find("\n    brindle " + synopsis + "\n"), std::string::npos)
        << "docs/brindle.md: " << synopsis;
    EXPECT_NE(docs.find("| `" + synopsis + "` |"), std::string::npos)
        << "docs/brindle.md's table of commands: " << synopsis;
    // The page holds text escaped for troff, so the expected text passes through the same
    // TroffText before the search. The description must follow its heading directly.
    EXPECT_NE(manual.find(".SS brindle " + TroffText(synopsis) + "\n" +
                          TroffText(command.description) + "\n"),
              std::string::npos)
        << "brindle.1: " << synopsis;
    EXPECT_NE(manual.find("Exit status: " + TroffText(command.exitStatus)),
              std::string::npos)
        << "brindle.1: " << synopsis;
  }
  for (const OptionHelp& option : CommandLine::Options()) {
    // There is no closing backtick in the search, since the docs may show a value after the
    // option's name.
    EXPECT_NE(docs.find("`" + std::string(option.name)), std::string::npos)
        << "docs/brindle.md: " << option.name;
    EXPECT_NE(manual.find(TroffText(option.text)), std::string::npos)
        << "brindle.1: " << option.name;
  }
}

TEST_F(BrindleTest, HelpAndItsPageNameTheSameDefaultModule) {
  const std::string help = Brindle("--help").out;
  const std::string page = ReadWholeFile(BRINDLE_SOURCE_DIR "/docs/brindle.md");
  ASSERT_FALSE(page.empty());
  // The default module's name comes from the build, so help and docs are both compared with the
  // name that the build really uses.
  EXPECT_NE(help.find("else " BRINDLE_MODULE_FILE_NAME " beside this program"),
            std::string::npos)
      << help;
  EXPECT_NE(page.find("`" BRINDLE_MODULE_FILE_NAME "`"), std::string::npos)
      << "docs/brindle.md does not name " BRINDLE_MODULE_FILE_NAME;
}

TEST_F(BrindleTest, VersionIsTheProjectVersion) {
  RunResult run = Brindle("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "brindle " BRINDLE_VERSION "\n");
  EXPECT_EQ(run.err, "");

  // --version is accepted only by itself. After a command it is a usage error, with status 2 and a
  // single line.
  RunResult withMore = Brindle("dump --version");
  EXPECT_EQ(withMore.exitCode, 2);
  EXPECT_EQ(LineCount(withMore.err), 1) << withMore.err;
}

// Status 2 is kept for a command line that cannot be understood; status 1 means that the command
// was understood but failed.
TEST_F(BrindleTest, UsageErrorsAreOneLineWithAPointerToHelp) {
  // The problem field holds only the middle of the message; the loop adds the program's name
  // before it and the pointer to help after it. The file names need not exist, because each line
  // is refused for its form.
  struct Case {
    const char* arguments;
    const char* problem;
  } cases[] = {
      {"frobnicate", "unknown command frobnicate"},
      {"--bogus demo", "unknown option --bogus"},
      {"-x dump f", "unknown option -x"},
      {"dump", "dump takes one FILE, given 0"},
      {"dump a b", "dump takes one FILE, given 2"},
      {"check", "check takes at least one FILE, given 0"},
      {"graph", "graph takes at least one FILE, given 0"},
      {"demo extra", "demo takes no FILE, given 1"},
      {"demo --out", "--out needs a value"},
      {"demo --out=", "--out needs a value"},
      {"dump --json=yes f", "--json takes no value"},
      {"dump --out x f", "--out is an option of demo, not of dump"},
      {"check --svg f", "--svg is an option of graph, not of check"},
      {"check - -", "standard input (-) can be read only once"},
  };
  for (const Case& c : cases) {
    RunResult run = Brindle(c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.arguments;
    // Compares the whole message, so a second problem reported for the same line would fail the
    // test too.
    EXPECT_EQ(run.err, std::string("brindle: ") + c.problem +
                           " (brindle --help shows the usage)\n")
        << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
}

TEST_F(BrindleTest, OptionValuesAfterEqualsDoubleDashAndStandardInput) {
  std::string materials = File("materials.grp");
  // This output is the yardstick for the runs below. Leaving the offsets out does not matter here,
  // as each run reads the same bytes.
  RunResult plain = Brindle("dump --no-offsets " + Quoted("materials.grp"));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;

  // The third argument goes in front of the program. A shell accepts a redirection there, so the
  // file becomes standard input, which "-" stands for.
  RunResult fromInput =
      Brindle("dump --no-offsets -", "", "<" + ShellWord(materials));
  EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err;
  EXPECT_EQ(fromInput.out, plain.out);

  // A file whose name starts with "-" is an operand after "--".
  std::system(
      ("cp " + ShellWord(materials) + " " + Quoted("-odd.grp")).c_str());
  // Changing to the folder first lets the operand be the bare name -odd.grp. With its full path it
  // would not begin with "-" and the "--" would prove nothing.
  RunResult afterDashes = Brindle("dump --no-offsets -- -odd.grp", "",
                                  "cd " + ShellWord(dir_) + " &&");
  EXPECT_EQ(afterDashes.exitCode, 0) << afterDashes.err;
  EXPECT_EQ(afterDashes.out, plain.out);

  RunResult withEquals = Brindle("--module=" + ShellWord(BRINDLE_MODULE_PATH) +
                                 " check " + Quoted("materials.grp"));
  EXPECT_EQ(withEquals.exitCode, 0) << withEquals.err;
  RunResult checkInput = Brindle("check -", "", "<" + ShellWord(materials));
  EXPECT_EQ(checkInput.exitCode, 0) << checkInput.err;
  // Standard input has no file name, so the report must call it "standard input" and not "-".
  EXPECT_NE(checkInput.out.find("standard input: loaded, group \"Materials\""),
            std::string::npos)
      << checkInput.out;
}

TEST_F(BrindleTest, ErrorsNameTheFileAndTheSystemsReason) {
  // A name of 300 characters is over the 255 that common Linux file systems allow, so the system
  // refuses it before looking for the file.
  std::string longName = "/tmp/" + std::string(300, 'n');
  // The reasons are the system's own words, from opening files and from loading a module. The last
  // case gives a group file as the module: it exists and can be read, but it is not an ELF
  // library.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"dump /nonexistent/a.grp",
       "brindle dump: /nonexistent/a.grp: No such file or directory\n"},
      {"dump " + ShellWord(dir_),
       "brindle dump: " + dir_ + ": Is a directory\n"},
      {"check " + ShellWord(dir_),
       "brindle check: " + dir_ + ": Is a directory\n"},
      {"graph " + ShellWord(longName),
       "brindle graph: " + longName + ": File name too long\n"},
      {"--module /nonexistent/lib.so check " + Quoted("materials.grp"),
       "brindle check: cannot load module /nonexistent/lib.so: No such file "
       "or directory\n"},
      {"--module " + Quoted("materials.grp") + " check " +
           Quoted("materials.grp"),
       "brindle check: cannot load module " + File("materials.grp") +
           ": invalid ELF header\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Brindle(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << c.arguments;
    EXPECT_EQ(run.err, c.message) << c.arguments;
  }
}

TEST_F(BrindleTest, DemoNamesTheFolderItCouldNotMake) {
  // Without --out the demo makes its own folder under TMPDIR. The X's are still in the message
  // because the folder was never made, so they were not replaced.
  RunResult noTemp = Brindle("demo", "", "TMPDIR=/nonexistent");
  EXPECT_EQ(noTemp.exitCode, 1);
  EXPECT_EQ(noTemp.err,
            "brindle demo: cannot make a folder "
            "/nonexistent/brindle-demo-XXXXXX: No such file or directory\n");

  // The path given is an existing file, which cannot serve as a folder.
  RunResult onAFile = Brindle("demo --out " + Quoted("materials.grp"));
  EXPECT_EQ(onAFile.exitCode, 1);
  EXPECT_EQ(onAFile.err, "brindle demo: cannot use " + File("materials.grp") +
                             ": Not a directory\n");
}

TEST_F(BrindleTest, OutputThatCannotBeWrittenFailsTheCommand) {
  std::string files = Quoted("materials.grp") + " " + Quoted("shapes.grp");
  // /dev/full refuses every write as a full disk would, while >&- starts the program with standard
  // output closed.
  struct Redirect {
    const char* output;
    const char* reason;
  } redirects[] = {{">/dev/full", "No space left on device"},
                   {">&-", "Bad file descriptor"}};
  for (const Redirect& redirect : redirects) {
    // The last entry is wrapped in std::string because all elements of the list must have one type
    // for the loop to compile. Six command lines with two redirections make 12 runs.
    for (std::string arguments :
         {"demo --out " + Quoted("again"), "dump " + Quoted("shapes.grp"),
          "dump --json " + Quoted("shapes.grp"), "check " + files,
          "graph " + files, std::string("--help")}) {
      RunResult run = Brindle(arguments, redirect.output);
      EXPECT_EQ(run.exitCode, 1) << arguments << " " << redirect.output;
      // The failure is reported once, however many writes the command would have made.
      EXPECT_EQ(LineCount(run.err), 1) << arguments << "\n" << run.err;
      EXPECT_NE(run.err.find(std::string(": standard output: ") +
                             redirect.reason + "\n"),
                std::string::npos)
          << arguments << "\n"
          << run.err;
    }
  }
}

TEST_F(BrindleTest, AFileTheDemoCannotWriteFailsItWithTheReason) {
  // Files may grow to so many 512-byte blocks. brindle ignores the signal
  // that would end it, whether the shell does or not, so the write fails as
  // on a full disk and the temporary file goes.
  struct Case {
    const char* prefix;
    const char* failedFile;
  } cases[] = {
      {"ulimit -f 1;", "materials.grp"},
      {"trap '' XFSZ; ulimit -f 1;", "materials.grp"},
      {"ulimit -f 4;", "shapes.grp"},
  };
  for (const Case& c : cases) {
    std::string dir = File("limited");
    // The folder is removed before each case, so nothing left by the case before can change the
    // listing.
    std::system(("rm -rf " + ShellWord(dir)).c_str());
    RunResult run =
        Brindle("demo --out " + ShellWord(dir), ">/dev/null", c.prefix);
    EXPECT_EQ(run.exitCode, 1) << c.prefix;
    EXPECT_EQ(run.err, "brindle demo: cannot save " + dir + "/" + c.failedFile +
                           ": File too large\n")
        << c.prefix;
    // The -a lists names beginning with a dot as well, which ls would otherwise leave out.
    std::system(
        ("ls -a " + ShellWord(dir) + " >" + Quoted("listing.txt")).c_str());
    EXPECT_EQ(ReadWholeFile(File("listing.txt")).find(".tmp-"),
              std::string::npos)
        << c.prefix << "\n"
        << ReadWholeFile(File("listing.txt"));
  }
}

}  // namespace
