/*
 * Reads the files of two sides, has JudgeCompatibility compare them, and writes its verdicts as
 * text or JSON. ReadSide turns a path into decoded definitions for one side and reports its own
 * errors. RunCompat calls it for OLD and then NEW, counts the verdicts it gets back and derives
 * the summary and the exit code from them. Both output forms share that summary, and nothing goes
 * to the output stream until both sides have been read.
 */
#include "tools/Compat.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "brindle/GuidText.h"
#include "tools/CompatibilityCheck.h"
#include "tools/InputFile.h"
#include "tools/JsonValue.h"
#include "tools/StreamDecoder.h"

namespace {

constexpr int kKept = 0;
constexpr int kLost = 1;
constexpr int kTrouble = 2;

// The files of one side: the file, or the regular files of the folder in
// name order. Saved class instances are data saved with OLD's definitions:
// NEW's are passed over in a folder, and refused when named. False after a
// line on err.
bool ReadSide(const std::string& path, bool isOld,
              std::vector<CompatFile>* files, std::ostream& err) {
  std::vector<std::string> names;
  std::error_code status;
  // Standard input is not looked up as a folder. A path that does not exist also answers false
  // here, so it goes on as a single file and ReadInputFile reports the failure.
  const bool folder =
      path != kStandardInputName && std::filesystem::is_directory(path, status);
  if (folder) {
    for (const auto& entry :
         std::filesystem::directory_iterator(path, status)) {
      // Subfolders are not entered: the iterator stays on one level and only regular files are
      // taken.
      if (entry.is_regular_file(status)) names.push_back(entry.path().string());
    }
    if (status) {
      err << "brindle compat: " << path << ": " << status.message() << "\n";
      return false;
    }
    // The order in which a folder is iterated is unspecified. Sorting keeps the report the same
    // from run to run, and also decides which of two definitions with one GUID is found first.
    std::sort(names.begin(), names.end());
  } else {
    names.push_back(path);
  }
  // Class instances wait here until every channel-group file of the side has been decoded, because
  // an instance file may come before the file that defines its interfaces in name order. As a
  // result they stand after the group files in *files.
  std::vector<std::vector<char>> instanceFiles;
  std::vector<std::string> instanceNames;
  StoredDefinitions definitions;
  for (const std::string& name : names) {
    std::vector<char> bytes;
    std::string error;
    if (!ReadInputFile(name, &bytes, &error)) {
      err << "brindle compat: " << InputDisplayName(name) << ": " << error
          << "\n";
      return false;
    }
    const StreamKind kind = StreamKindOf(bytes);
    if (kind == StreamKind::kOther) {
      // A stray file of another format is expected in a folder but is an error when it was named
      // itself.
      if (folder) continue;
      err << "brindle compat: " << InputDisplayName(name)
          << ": not a channel-group file nor saved class instances; it "
          << DescribeStart(bytes) << "\n";
      return false;
    }
    if (kind == StreamKind::kClassInstances && !isOld) {
      if (folder) continue;
      err << "brindle compat: " << InputDisplayName(name)
          << ": saved class instances are data saved with OLD's definitions; "
             "NEW names the definitions to load them with\n";
      return false;
    }
    if (kind == StreamKind::kClassInstances) {
      instanceFiles.push_back(std::move(bytes));
      instanceNames.push_back(name);
      continue;
    }
    DecodeResult decoded = DecodeDefinitions(bytes);
    // One damaged file fails the whole side, since verdicts drawn from partial definitions could
    // report members as removed that are merely unread.
    if (decoded.damaged) {
      err << "brindle compat: " << InputDisplayName(name)
          << ": damaged (brindle dump shows where)\n";
      return false;
    }
    // Must come before the next statement, which moves the definitions out of decoded.
    AddDefinitions(decoded.definitions, &definitions);
    files->push_back({InputDisplayName(name), std::move(decoded.definitions)});
  }
  // Class instances are read by the definitions of their own side, the
  // ones they were saved with.
  for (size_t i = 0; i < instanceFiles.size(); ++i) {
    DecodeResult decoded = DecodeDefinitions(instanceFiles[i], &definitions);
    if (decoded.damaged) {
      err << "brindle compat: " << InputDisplayName(instanceNames[i])
          << ": damaged (brindle dump --groups shows where)\n";
      return false;
    }
    files->push_back(
        {InputDisplayName(instanceNames[i]), std::move(decoded.definitions)});
  }
  return true;
}

JsonValue FileNames(const std::vector<CompatFile>& files) {
  JsonValue names = JsonValue::Array();
  for (const CompatFile& file : files)
    names.Append(JsonValue::String(file.name));
  return names;
}

// A zero GUID means there is none to show, and gives a default JsonValue instead of a string of
// zeros.
JsonValue Guid(const GUID& guid) {
  return IsZeroGuid(guid) ? JsonValue() : JsonValue::String(GuidToString(guid));
}

// Sets the same keys for every verdict, with a default JsonValue where there is nothing to say, so
// a script need not test whether a key exists. The combination's name depends on its GUID and not
// on the name being empty: an unnamed combination still gives an empty string.
JsonValue VerdictJson(const CompatVerdict& verdict) {
  JsonValue json = JsonValue::Object();
  json.Set("verdict", JsonValue::String(verdict.verdict));
  json.Set("reason", verdict.reason.empty()
                         ? JsonValue()
                         : JsonValue::String(verdict.reason));
  json.Set("source", JsonValue::String(verdict.source));
  json.Set("file", verdict.file.empty() ? JsonValue()
                                        : JsonValue::String(verdict.file));
  json.Set("instance", verdict.instance < 0
                           ? JsonValue()
                           : JsonValue::Integer(verdict.instance));
  json.Set("combination", Guid(verdict.combinationGuid));
  json.Set("combinationName", IsZeroGuid(verdict.combinationGuid)
                                  ? JsonValue()
                                  : JsonValue::String(verdict.combinationName));
  json.Set("position", JsonValue::Integer(verdict.position));
  json.Set("interface", Guid(verdict.interfaceGuid));
  json.Set("interfaceName", JsonValue::String(verdict.interfaceName));
  json.Set("member", JsonValue::Integer(verdict.member));
  json.Set("memberName", JsonValue::String(verdict.memberName));
  json.Set("text", JsonValue::String(verdict.heading + ": " + verdict.line));
  return json;
}

}  // namespace

int RunCompat(const std::string& oldPath, const std::string& newPath, bool json,
              std::ostream& out, std::ostream& err) {
  std::vector<CompatFile> oldFiles;
  std::vector<CompatFile> newFiles;
  // The second call is skipped when the first fails, so at most one side reports trouble.
  if (!ReadSide(oldPath, true, &oldFiles, err) ||
      !ReadSide(newPath, false, &newFiles, err)) {
    return kTrouble;
  }
  const std::vector<CompatVerdict> verdicts =
      JudgeCompatibility(oldFiles, newFiles);
  // The keys are the verdict words that JudgeCompatibility uses. A new word has to be added to the
  // lists in this function too; otherwise it would count in the total but be missing from the
  // breakdown.
  std::map<std::string, int> counts;
  for (const char* verdict : {"kept", "reset", "dropped", "misread"}) {
    counts[verdict] = 0;
  }
  bool lost = false;
  for (const CompatVerdict& verdict : verdicts) {
    ++counts[verdict.verdict];
    lost = lost || verdict.IsLost();
  }
  std::string summary =
      std::to_string(verdicts.size()) +
      (verdicts.size() == 1 ? " stored value" : " stored values");
  // The first count follows ": " and the later ones ", ", with zero counts left out. Three
  // verdicts, two kept and one reset, give "3 stored values: 2 kept, 1 reset"; no verdicts give "0
  // stored values" and the exit code for kept.
  const char* separator = ": ";
  for (const char* verdict : {"kept", "reset", "dropped", "misread"}) {
    if (counts[verdict] == 0) continue;
    summary += separator + std::to_string(counts[verdict]) + " " + verdict;
    separator = ", ";
  }
  if (json) {
    JsonValue document = JsonValue::Object();
    document.Set("compatFormat", JsonValue::Integer(1));
    document.Set("old", FileNames(oldFiles));
    document.Set("new", FileNames(newFiles));
    JsonValue& list = document.Set("verdicts", JsonValue::Array());
    for (const CompatVerdict& verdict : verdicts) {
      list.Append(VerdictJson(verdict));
    }
    JsonValue& total = document.Set("summary", JsonValue::Object());
    total.Set("values",
              JsonValue::Integer(static_cast<int64_t>(verdicts.size())));
    for (const char* verdict : {"kept", "reset", "dropped", "misread"}) {
      total.Set(verdict, JsonValue::Integer(counts[verdict]));
    }
    total.Set("text", JsonValue::String(summary));
    document.Set("lost", JsonValue::Bool(lost));
    out << document.Write(2) << "\n";
  } else {
    std::string heading;
    for (const CompatVerdict& verdict : verdicts) {
      // A heading is printed when it differs from the one before. This relies on verdicts with the
      // same heading arriving next to each other, as Judge produces them; sorting them otherwise
      // would repeat headings.
      if (verdict.heading != heading) {
        heading = verdict.heading;
        out << heading << ":\n";
      }
      out << "  " << verdict.line << "\n";
    }
    out << "summary: " << summary << "\n";
  }
  return lost ? kLost : kKept;
}
