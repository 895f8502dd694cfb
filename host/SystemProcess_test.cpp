// RunProcess, on every system the same: what the program is given (its
// arguments, input and environment) and what it leaves (exit status,
// output, errors), and a program that cannot be started.
#include "brindle/System.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One run of the child program and what it must leave behind. The expectations show its habits:
// the first argument is its exit status, input comes back on output, and further arguments and the
// environment variable appear on errors.
struct RunCase {
  const char* what;
  std::vector<std::string> arguments;  // after the program
  std::vector<std::string> environment;
  std::string input;
  int exitStatus;
  std::string output;
  std::string errors;
};

TEST(RunProcessTest, GivesTheProgramItsWordsAndTakesWhatItLeaves) {
  // The length is given because the null byte would otherwise end the text after five characters.
  // The null, the line end and the byte 0xff would expose a text-mode or string-based copy.
  const std::string binary("bytes\0\r\n\x01\xff end", 14);
  const RunCase cases[] = {
      {"nothing given", {"0"}, {}, "", 0, "", "unset\n"},
      {"exit status", {"3"}, {}, "", 3, "", "unset\n"},
      {"input passed through as bytes",
       {"0"},
       {},
       binary,
       0,
       binary,
       "unset\n"},
      {"arguments as they are, no shell in between",
       {"0", "two words", "", "quote \"inside\"", "back\\slash\\",
        "$HOME * ; |"},
       {},
       "",
       0,
       "",
       "[two words]\n[]\n[quote \"inside\"]\n[back\\slash\\]\n"
       "[$HOME * ; |]\nunset\n"},
      {"an environment entry added",
       {"0"},
       {"BRINDLE_PROCESS_CHILD=given"},
       "",
       0,
       "",
       "given\n"},
      {"the last entry of a name wins",
       {"0"},
       {"BRINDLE_PROCESS_CHILD=first", "BRINDLE_PROCESS_CHILD=second"},
       "",
       0,
       "",
       "second\n"},
  };
  for (const RunCase& c : cases) {
    // Names the case in any failure reported inside this pass of the loop.
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {BRINDLE_PROCESS_CHILD_PATH};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Fresh for each case, so nothing from an earlier run can satisfy a check.
    brindle_system::ProcessResult result;
    std::string error;
    ASSERT_TRUE(brindle_system::RunProcess(arguments, c.environment, c.input,
                                           &result, &error))
        << error;
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
  }
}

TEST(RunProcessTest, SaysWhyNothingRan) {
  brindle_system::ProcessResult result;
  std::string error;
  EXPECT_FALSE(brindle_system::RunProcess({}, {}, "", &result, &error));
  EXPECT_EQ(error, "no program given");

  // Cleared so that the text checked below must come from the second call.
  error.clear();
  EXPECT_FALSE(brindle_system::RunProcess({"brindle-no-such-program-anywhere"},
                                          {}, "input", &result, &error));
  EXPECT_FALSE(error.empty());
  // RunProcess sets the status only after a successful start, so this is the value the result
  // began with.
  EXPECT_EQ(result.exitStatus, -1);
}

}  // namespace
