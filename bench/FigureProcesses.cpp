/*
 * Starts benchmark processes and collects what they measure, over two channels. RunEach names a
 * figures file in each child's environment, and the children's figures gather there for one table.
 * RunSample instead reads the child's standard output, where PrintSample has left one line.
 */
#include "bench/FigureProcesses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/FigureTable.h"
#include "brindle/System.h"

namespace {

// Shared by PrintSample and RunSample, which must agree on the line's form.
constexpr char kSampleWord[] = "sample";

}  // namespace

// Closes the gaps in argv in place: {prog, --figure=a, x} becomes {prog, x} with *argc 2. When the
// option is repeated, the last value wins.
std::string FigureProcesses::TakeOption(const char* name, int* argc,
                                        char** argv) {
  const std::string prefix = std::string("--") + name + "=";
  std::string value;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      value = argv[i] + prefix.size();
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  // Stays within the array: kept is at most the old *argc, whose slot holds main's closing null.
  argv[kept] = nullptr;
  return value;
}

int FigureProcesses::RunEach(const std::string& program,
                             const std::vector<std::string>& figures, int argc,
                             char** argv) {
  // The figures file of bench/run.sh, else one of this run's own.
  std::string figuresFile;
  // Stays empty when the environment names a file; the table and the clean-up at the end are then
  // left to whoever set it.
  std::string ownFolder;
  const char* given = std::getenv(FigureTable::kFileVariable);
  if (given != nullptr && given[0] != '\0') {
    figuresFile = given;
  } else {
    std::string error;
    ownFolder = brindle_system::MakeUniqueDirectory(
        brindle_system::TemporaryDirectory(), "brindle-bench-", &error);
    if (ownFolder.empty()) {
      std::fprintf(stderr, "no folder for the figures: %s\n", error.c_str());
      return 1;
    }
    figuresFile = ownFolder + "/figures";
  }
  int status = 0;
  for (const std::string& figure : figures) {
    std::printf("== %s --figure=%s (a process of its own)\n", program.c_str(),
                figure.c_str());
    // Shows the heading while the child runs, since its output is written only after it has ended.
    std::fflush(stdout);
    std::vector<std::string> arguments = {program, "--figure=" + figure};
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    brindle_system::ProcessResult result;
    std::string error;
    const bool ran = brindle_system::RunProcess(
        arguments,
        {std::string(FigureTable::kFileVariable) + "=" + figuresFile}, "",
        &result, &error);
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    std::fwrite(result.errors.data(), 1, result.errors.size(), stderr);
    std::fflush(stdout);
    // A failed figure sets the exit status but does not stop the loop, so the remaining figures
    // are still measured.
    if (!ran || result.exitStatus != 0) {
      const std::string why =
          ran ? "exit status " + std::to_string(result.exitStatus) : error;
      std::fprintf(stderr, "figure %s: %s\n", figure.c_str(), why.c_str());
      status = 1;
    }
  }
  if (!ownFolder.empty()) {
    FigureTable::Print(FigureTable::ReadFile(figuresFile), true);
    // The file goes first, because a folder can be removed only once it is empty.
    std::remove(figuresFile.c_str());
    std::remove(ownFolder.c_str());
  }
  return status;
}

bool FigureProcesses::RunSample(const std::vector<std::string>& arguments,
                                Sample* sample, std::string* error) {
  brindle_system::ProcessResult result;
  if (!brindle_system::RunProcess(arguments, {}, "", &result, error)) {
    return false;
  }
  if (result.exitStatus != 0) {
    *error = "exit status " + std::to_string(result.exitStatus) + ": " +
             result.errors;
    return false;
  }
  // Takes the last match, so that earlier output containing the word does no harm. The array's
  // size counts its closing null, 6 + 1 = 7, which is also the length of the word and its space,
  // so the scan starts at the first number.
  const size_t at = result.output.rfind(std::string(kSampleWord) + " ");
  if (at == std::string::npos ||
      std::sscanf(result.output.c_str() + at + sizeof(kSampleWord),
                  "%lf %lf %lf", &sample->seconds, &sample->minorFaults,
                  &sample->majorFaults) != 3) {
    *error = "no sample in its output: " + result.output;
    return false;
  }
  return true;
}

// Writes seconds with nine significant digits and the fault counts as whole numbers, in the order
// RunSample scans them.
void FigureProcesses::PrintSample(const Sample& sample) {
  std::printf("%s %.9g %.0f %.0f\n", kSampleWord, sample.seconds,
              sample.minorFaults, sample.majorFaults);
  std::fflush(stdout);
}
