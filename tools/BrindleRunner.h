// Test support for the tests that run the built brindle program as a user
// would: a fixture that runs `brindle demo` once into a fresh folder (the
// other commands read the files it wrote) and runs brindle through the
// shell with the module given in the environment, catching its exit status,
// standard output and standard error, and checking every JSON document a
// command prints against its schema in docs/. Header-only, for the tools'
// tests.
#ifndef BRINDLE_TOOLS_BRINDLERUNNER_H_
#define BRINDLE_TOOLS_BRINDLERUNNER_H_

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "testing/ModuleTest.h"
#include "tools/Host.h"
#include "tools/JsonSchemaCheck.h"

struct RunResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)),
                     std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path,
                           const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Lines of standard error: a message that is one line has exactly one.
inline int LineCount(const std::string& text) { return CountOf(text, "\n"); }

// A word for the shell: single-quoted.
inline std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The command of a brindle command line whose output is JSON, or "".
inline std::string JsonCommand(const std::string& arguments) {
  std::istringstream words(arguments);
  std::string word;
  std::string command;
  bool json = false;
  while (words >> word) {
    if (word == "--json") json = true;
    if (word == "--help" || word == "-h") return "";
    for (const char* name : {"dump", "check", "diff", "compat"}) {
      if (command.empty() && word == name) command = name;
    }
  }
  return json ? command : "";
}

// Every JSON document a command prints must conform to the schema that
// docs/ publishes for its output.
inline void ExpectConformsToSchema(const std::string& command,
                                   const std::string& json) {
  JsonSchemaCheck schema;
  std::string error;
  ASSERT_TRUE(schema.Load(
      ReadWholeFile(BRINDLE_DOCS_DIR "/" + command + ".schema.json"), &error))
      << command << ": " << error;
  JsonValue document;
  ASSERT_TRUE(JsonValue::Parse(json, &document, &error))
      << command << ": " << error << "\n"
      << json.substr(0, 2000);
  std::vector<std::string> problems = schema.Validate(document);
  EXPECT_TRUE(problems.empty())
      << command << " --json breaks its schema: " << problems[0];
}

// The demo's project loaded into an engine of the test's own process, with
// the module loaded as brindle loads it, so that a test can change it and
// save what the module then writes.
struct DemoProject {
  Zel_ChannelGroup* materials = nullptr;
  Zel_ChannelGroup* shapes = nullptr;
  Interface* material = nullptr;
  Interface* shape = nullptr;
  InterfaceCombination* box = nullptr;
};

class BrindleRunner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/brindle-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    demo_ = Brindle("demo --out " + ShellWord(dir_));
  }

  static void TearDownTestSuite() {
    std::system(("rm -rf " + ShellWord(dir_)).c_str());
  }

  // Runs `brindle ARGUMENTS` (a shell word list) with the module given
  // through the environment, as a user's setup would. `output` is the
  // redirection of standard output (default: a file that is read back);
  // `prefix` runs in the same shell first (variables, ulimit, cd).
  static RunResult Brindle(const std::string& arguments,
                           const std::string& output = "",
                           const std::string& prefix = "") {
    std::string outFile = dir_ + "/stdout.txt";
    std::string errFile = dir_ + "/stderr.txt";
    std::remove(outFile.c_str());
    std::string command = prefix + (prefix.empty() ? "" : " ") +
                          "BRINDLE_MODULE=" + ShellWord(BRINDLE_MODULE_PATH) +
                          " " + ShellWord(BRINDLE_TOOL_PATH) + " " + arguments +
                          " " +
                          (output.empty() ? ">" + ShellWord(outFile) : output) +
                          " 2>" + ShellWord(errFile);
    int status = std::system(command.c_str());
    RunResult run;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadWholeFile(outFile);
    run.err = ReadWholeFile(errFile);
    const std::string jsonCommand = JsonCommand(arguments);
    if (!jsonCommand.empty() && !run.out.empty() && output.empty()) {
      ExpectConformsToSchema(jsonCommand, run.out);
    }
    return run;
  }

  static std::string File(const std::string& name) { return dir_ + "/" + name; }

  // Loads the demo's groups (from `dir`, default the suite's folder) and
  // runs `use` on them.
  static void WithDemoProject(const std::function<void(DemoProject&)>& use,
                              const std::string& dir = "") {
    const std::string from = dir.empty() ? dir_ : dir;
    std::string error;
    ASSERT_TRUE(StartHost(BRINDLE_MODULE_PATH, &error)) << error;
    DemoProject project;
    project.materials = new Zel_ChannelGroup();
    project.shapes = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(project.materials);
    globalEngine->AddChannelGroup(project.shapes);
    const bool loaded =
        project.materials->LoadFromFile((from + "/materials.grp").c_str()) &&
        project.shapes->LoadFromFile((from + "/shapes.grp").c_str());
    EXPECT_TRUE(loaded);
    if (loaded) {
      auto creation = [](Zel_ChannelGroup* group) {
        return static_cast<InterfaceCreation*>(group->GetChannel(0));
      };
      project.material = creation(project.materials)->GetInterface(0);
      project.shape = creation(project.shapes)->GetInterface(0);
      project.box = creation(project.shapes)->GetInterfaceComb(0);
      use(project);
    }
    StopHost();
  }

  // Saves class instances of the demo's combination, as a holding module
  // keeps them in a file of its own, with or without signatures; the values
  // of the second are set by `values`.
  static void SaveClassInstances(
      const std::string& path, bool signatures,
      const std::function<void(DemoProject&, int index)>& values) {
    WithDemoProject([&](DemoProject& project) {
      TestClassInstance first;
      TestClassInstance second;
      ZelFileSaver saver;
      ASSERT_TRUE(saver.OpenFile(path.c_str()));
      for (TestClassInstance* instance : {&first, &second}) {
        instance->SetInstanceNr(project.box->CreateInstance(instance));
        const int index =
            globalEngine->GetInterfaceRegistry()
                ->GetClassInstanceEntry(instance->GetInstanceNr(0))
                ->instanceIndex;
        if (instance == &second) values(project, index);
        if (signatures) {
          project.box->SaveInstanceWithSignatures(&saver, index);
        } else {
          project.box->SaveInstance(&saver, index);
        }
      }
      ASSERT_TRUE(saver.CloseFile());
    });
  }
  static std::string Quoted(const std::string& name) {
    return ShellWord(File(name));
  }

  // The GUID the demo printed for an interface ("Interface "Shape" {...}").
  static std::string InterfaceGuid(const std::string& name) {
    std::string head = "Interface \"" + name + "\" ";
    size_t at = demo_.out.find(head);
    if (at == std::string::npos) return "";
    return demo_.out.substr(at + head.size(), 38);
  }

  static inline std::string dir_;
  static inline RunResult demo_;
};

#endif  // BRINDLE_TOOLS_BRINDLERUNNER_H_
