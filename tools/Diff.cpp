/*
 * Compares the definitions held by two inputs and prints the changes as text or as JSON. Each side
 * is read, checked for a known format and decoded, and the two formats must match before
 * DiffDefinitions turns the pair into one list of changes. PrintText or ChangeJson then renders
 * that list. Damage does not stop the comparison, but it is reported on err and, outside git,
 * decides the exit code.
 */
#include "tools/Diff.h"

#include "brindle/GuidText.h"
#include "tools/DefinitionDiff.h"
#include "tools/InputFile.h"
#include "tools/JsonValue.h"
#include "tools/StreamDecoder.h"

namespace {

constexpr int kEqual = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// git's name for a side that is not there (an added or a deleted file).
const char kNoFile[] = "/dev/null";

// When absent is set, decoded stays as constructed, so its kind says nothing about a file.
struct Side {
  std::string name;
  bool absent = false;
  DecodeResult decoded;
};

// Reads and decodes one side; false after a line on err.
bool ReadSide(const std::string& name, bool git, Side* side,
              std::ostream& err) {
  side->name = name;
  // The special name counts in git mode; otherwise /dev/null goes through ReadInputFile like other
  // names.
  if (git && name == kNoFile) {
    side->absent = true;
    return true;
  }
  std::vector<char> bytes;
  std::string error;
  if (!ReadInputFile(name, &bytes, &error)) {
    err << "brindle diff: " << InputDisplayName(name) << ": " << error << "\n";
    return false;
  }
  if (StreamKindOf(bytes) == StreamKind::kOther) {
    err << "brindle diff: " << InputDisplayName(name)
        << ": not a channel-group file nor saved class instances; it "
        << DescribeStart(bytes) << "\n";
    return false;
  }
  side->decoded = DecodeDefinitions(bytes);
  return true;
}

const char* KindWords(StreamKind kind) {
  return kind == StreamKind::kChannelGroup ? "a channel-group file"
                                           : "saved class instances";
}

// Negative means that the number does not apply and gives a default JsonValue; 0 is a real index
// and is kept.
JsonValue Optional(int number) {
  return number < 0 ? JsonValue() : JsonValue::Integer(number);
}

JsonValue ChangeJson(const DefinitionChange& change) {
  JsonValue json = JsonValue::Object();
  json.Set("change", JsonValue::String(change.change));
  json.Set("object", JsonValue::String(change.object));
  json.Set("guid", IsZeroGuid(change.guid)
                       ? JsonValue()
                       : JsonValue::String(GuidToString(change.guid)));
  // Only interfaces and combinations, which have GUIDs, have names.
  json.Set("name", IsZeroGuid(change.guid) ? JsonValue()
                                           : JsonValue::String(change.name));
  json.Set("position", Optional(change.position));
  json.Set("member", Optional(change.member));
  json.Set("instance", Optional(change.instance));
  json.Set("field", change.field.empty() ? JsonValue()
                                         : JsonValue::String(change.field));
  json.Set("old", change.oldValue);
  json.Set("new", change.newValue);
  // Uses the heading and change word for a change without a line, as PrintText does, but repeats
  // the heading for each detail line, so that every entry can be read alone.
  json.Set("text",
           JsonValue::String(change.line.empty()
                                 ? change.heading + ": " + change.change
                                 : change.heading + ": " + change.line));
  return json;
}

// Puts neighbouring changes with the same heading under one "changed" line. The order of the list
// matters: details headed A, A, B, A print the heading A twice.
void PrintText(const std::vector<DefinitionChange>& changes,
               std::ostream& out) {
  std::string heading;
  for (const DefinitionChange& change : changes) {
    if (change.line.empty()) {
      out << change.heading << ": " << change.change << "\n";
      // Forgets the last heading, so that a detail following this line prints its own heading even
      // if the text is the same.
      heading.clear();
      continue;
    }
    if (change.heading != heading) {
      heading = change.heading;
      out << heading << ": changed\n";
    }
    out << "  " << change.line << "\n";
  }
}

}  // namespace

int RunDiff(const std::vector<std::string>& operands, bool git, bool json,
            std::ostream& out, std::ostream& err) {
  std::string path;
  Side before;
  Side after;
  if (git) {
    // git passes the path, then file, hash and mode of the old side, then the same three for the
    // new side, which puts the files at 1 and 4. An unmerged path comes alone. The operand count
    // is not checked here: the caller must give two without git, and one or at least five with it.
    path = operands[0];
    if (operands.size() == 1) {
      out << "brindle diff: " << path << " is unmerged\n";
      return kEqual;
    }
    if (!ReadSide(operands[1], true, &before, err) ||
        !ReadSide(operands[4], true, &after, err)) {
      return kTrouble;
    }
  } else if (!ReadSide(operands[0], false, &before, err) ||
             !ReadSide(operands[1], false, &after, err)) {
    return kTrouble;
  }
  // An absent side has no format to compare, so an added or deleted file of either kind passes.
  if (!before.absent && !after.absent &&
      before.decoded.kind != after.decoded.kind) {
    err << "brindle diff: " << InputDisplayName(before.name) << " is "
        << KindWords(before.decoded.kind) << ", "
        << InputDisplayName(after.name) << " "
        << (after.decoded.kind == StreamKind::kChannelGroup ? "is " : "holds ")
        << KindWords(after.decoded.kind) << "\n";
    return kTrouble;
  }
  bool damaged = false;
  for (const Side* side : {&before, &after}) {
    if (side->absent || !side->decoded.damaged) continue;
    damaged = true;
    err << "brindle diff: " << InputDisplayName(side->name) << ": damaged in "
        << side->decoded.damageCount
        << (side->decoded.damageCount == 1 ? " place" : " places")
        << " (brindle dump shows where); what decoded is compared\n";
  }
  const std::vector<DefinitionChange> changes =
      DiffDefinitions(before.decoded.definitions, after.decoded.definitions);
  if (json) {
    JsonValue document = JsonValue::Object();
    document.Set("diffFormat", JsonValue::Integer(1));
    document.Set("old", JsonValue::String(InputDisplayName(before.name)));
    document.Set("new", JsonValue::String(InputDisplayName(after.name)));
    document.Set("path", git ? JsonValue::String(path) : JsonValue());
    document.Set("equal", JsonValue::Bool(changes.empty()));
    document.Set("damaged", JsonValue::Bool(damaged));
    // Set hands back a reference to the stored array, so the changes are appended in place inside
    // document.
    JsonValue& list = document.Set("changes", JsonValue::Array());
    for (const DefinitionChange& change : changes) {
      list.Append(ChangeJson(change));
    }
    out << document.Write(2) << "\n";
  } else {
    if (git) {
      // For a rename or copy git adds two operands, nine in all, and the new path is at 7;
      // otherwise both header names are the same path.
      const std::string newPath = operands.size() == 9 ? operands[7] : path;
      out << "brindle diff a/" << path << " b/" << newPath << "\n";
      if (changes.empty()) {
        out << "(the bytes differ; what the files hold does not)\n";
      }
    }
    PrintText(changes, out);
  }
  // Damage is tested before the changes, so a damaged pair without differences answers 2 and not
  // 0. In git mode damage shows on err alone, because git stops the whole diff when a driver
  // answers nonzero.
  if (damaged && !git) return kTrouble;
  if (git) return kEqual;
  return changes.empty() ? kEqual : kDiffer;
}
