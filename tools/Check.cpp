/*
 * Loads files through a ProjectLoader and reports how each one fared, as text or as a single JSON
 * document, with a summary and an exit status. RunCheck drives it: it starts the project, loads
 * the groups and files together, then goes through the results in order. Context groups only
 * produce errors; other files are sorted into an Outcome, counted in a Tally and handed to
 * FileJson or the Report functions. Text is written as the loop runs, while JSON is gathered and
 * written once at the end.
 */
#include "tools/Check.h"

#include <cstdio>

#include "brindle/GuidText.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "tools/Describe.h"
#include "tools/DumpTextWriter.h"
#include "tools/InputFile.h"
#include "tools/JsonValue.h"
#include "tools/ProjectLoader.h"

namespace {

// Damage lines shown per file; the rest are counted.
constexpr size_t kShownDamage = 20;

// Pads to at least eight hex digits, so 4660 gives 00001234. Larger offsets grow to at most 16
// digits, which fit the buffer with the final zero.
std::string OffsetText(uint64_t offset) {
  char text[24];
  std::snprintf(text, sizeof(text), "%08llX",
                static_cast<unsigned long long>(offset));
  return text;
}

// Loading and decoding are judged separately, so a file can load although the decoder found
// damage, or fail without any.
const char* Verdict(const LoadedFile& file) {
  if (file.loaded)
    return file.decoded.damaged ? "loaded, but damaged" : "loaded";
  return file.decoded.damaged ? "FAILED, and damaged" : "FAILED";
}

// Needs file.group to be set, as it is used without a test.
void ReportGroup(const LoadedFile& file, std::ostream& out) {
  Zel_ChannelGroup* group = file.group;
  out << InputDisplayName(file.name) << ": " << Verdict(file) << ", group "
      << QuoteText(group->GetPoolName(), 80)
      << ", channel positions: " << group->GetChannelCount() << "\n";
  for (int i = 0; i < group->GetChannelCount(); ++i) {
    Zel_Channel* channel = group->GetChannel(i);
    // Empty positions are included in the count printed above but get no line, so the listed
    // channel numbers can have gaps.
    if (channel == nullptr) continue;
    out << "  channel " << i << ": "
        << ChannelTypeName(channel->GetChannelType().typeGuid) << " "
        << QuoteText(channel->GetChannelName(), 80) << "\n";
  }
}

// The notSaved test comes first so that an instance with nothing stored is not reported as a
// failure when its combination GUID is zero.
const char* ClassInstanceVerdict(const LoadedClassInstance& instance) {
  if (instance.notSaved) return "not saved (\"ICNS\"), nothing to load";
  if (IsZeroGuid(instance.combinationGuid)) {
    return "FAILED: no combination loaded holds the interfaces it names at "
           "its positions (give the groups with --groups)";
  }
  return instance.loaded ? "loaded" : "FAILED";
}

void ReportClassInstances(const LoadedFile& file, std::ostream& out) {
  out << InputDisplayName(file.name) << ": " << Verdict(file)
      << ", class instances: " << file.classInstances.size() << "\n";
  for (const LoadedClassInstance& instance : file.classInstances) {
    out << "  class instance " << instance.index << ": ";
    // A zero GUID means that no combination was found, so there is no name to print and the
    // verdict explains why instead.
    if (!IsZeroGuid(instance.combinationGuid)) {
      out << "combination "
          << QuoteText(instance.combinationName.c_str(),
                       instance.combinationName.size())
          << " " << GuidToString(instance.combinationGuid) << ", ";
    }
    out << ClassInstanceVerdict(instance) << "\n";
  }
}

void ReportDamageAndMessages(const LoadedFile& file, std::ostream& out) {
  const std::vector<DumpItem>& damage = file.decoded.firstDamage;
  for (size_t i = 0; i < damage.size() && i < kShownDamage; ++i) {
    // The flag is cleared on a copy, as the line already starts with "damage at"; the stored item
    // keeps it.
    DumpItem shown = damage[i];
    shown.damage = false;
    out << "  damage at " << OffsetText(shown.offset) << ": "
        << DumpTextWriter::ItemText(shown) << "\n";
  }
  // damageCount is the full number of places, while firstDamage holds only the items kept: with a
  // count of 25, 20 are shown and 5 are reported as more. This relies on firstDamage keeping at
  // least kShownDamage items.
  if (file.decoded.damageCount > kShownDamage) {
    out << "  damage: " << file.decoded.damageCount - kShownDamage
        << " more places (brindle dump shows them all)\n";
  }
  for (const std::string& line : file.messages) out << "  " << line << "\n";
  if (file.messages.empty()) out << "  no messages\n";
}

// What a file is, for the summary.
enum class Outcome { kClean, kDamaged, kFailed, kOther, kUnread };

// The order of the tests decides the outcome: an unread file is kUnread whatever its decoded part
// holds, and another format is never counted as failed. kDamaged takes whatever loaded but is not
// clean.
Outcome OutcomeOf(const LoadedFile& file) {
  if (!file.read) return Outcome::kUnread;
  if (file.decoded.kind == StreamKind::kOther) return Outcome::kOther;
  if (file.IsClean()) return Outcome::kClean;
  return file.loaded ? Outcome::kDamaged : Outcome::kFailed;
}

// These words are also the "outcome" values in the JSON, so changing one changes the output
// format.
const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kClean:
      return "loaded";
    case Outcome::kDamaged:
      return "loaded, but damaged";
    case Outcome::kFailed:
      return "failed";
    case Outcome::kOther:
      return "other format";
    case Outcome::kUnread:
      break;
  }
  return "not read";
}

// How many files had each outcome, and the summary line's words for them.
struct Tally {
  // Indexed by the value of Outcome, so a new enumerator needs a larger array here, and an entry
  // in Text to be named in the summary.
  int counts[5] = {};

  void Count(Outcome outcome) { ++counts[static_cast<int>(outcome)]; }
  int Of(Outcome outcome) const { return counts[static_cast<int>(outcome)]; }

  // With 3 files, 2 clean and 1 failed, this gives "3 files: 2 loaded, 1 failed". When the clean
  // count equals the total it stops early, so no files at all gives "0 files, all loaded".
  std::string Text(size_t total) const {
    std::string text =
        std::to_string(total) + (total == 1 ? " file" : " files");
    if (Of(Outcome::kClean) == static_cast<int>(total)) {
      return text + ", all loaded";
    }
    const int other = Of(Outcome::kOther);
    const char* separator = ": ";
    // make_pair turns the literals into const char*, so that the entries share one type, as a
    // braced list in a range-for needs. Outcomes with a zero count are left out, and the separator
    // changes to a comma after the first one printed.
    for (auto [outcome, words] :
         {std::make_pair(Outcome::kClean, "loaded"),
          std::make_pair(Outcome::kDamaged, "loaded but damaged"),
          std::make_pair(Outcome::kFailed, "failed"),
          std::make_pair(Outcome::kOther, other == 1
                                              ? "not a channel-group file"
                                              : "not channel-group files"),
          std::make_pair(Outcome::kUnread, "not read")}) {
      if (Of(outcome) == 0) continue;
      text += separator + std::to_string(Of(outcome)) + " " + words;
      separator = ", ";
    }
    return text;
  }
};

const char* KindName(const LoadedFile& file) {
  return file.read ? StreamKindName(file.decoded.kind) : "unread";
}

// Takes the index rather than the file because DescribeMissing needs it too.
JsonValue FileJson(const ProjectLoader& project, size_t index) {
  const LoadedFile& file = project.GetFiles()[index];
  JsonValue json = JsonValue::Object();
  json.Set("name", JsonValue::String(InputDisplayName(file.name)));
  json.Set("kind", JsonValue::String(KindName(file)));
  json.Set("outcome", JsonValue::String(OutcomeName(OutcomeOf(file))));
  // The read error comes first, then the note on a foreign format; any other file, even a failed
  // one, gets an empty JsonValue, and its trouble shows under "damage", "messages" and "missing".
  json.Set("error",
           !file.read ? JsonValue::String(file.readError)
           : file.decoded.kind == StreamKind::kOther
               ? JsonValue::String("not a channel-group file; it " + file.start)
               : JsonValue());
  // Stays an empty value when there is no group, so the "group" key is present either way.
  JsonValue group;
  if (file.group != nullptr) {
    group = JsonValue::Object();
    group.Set("poolName", JsonValue::String(file.group->GetPoolName()));
    group.Set("channelPositions",
              JsonValue::Integer(file.group->GetChannelCount()));
    // Set and Append return references to the stored value, which is then filled in place. This
    // one points into `group`, so the channels must be complete before `group` is moved into
    // `json`.
    JsonValue& channels = group.Set("channels", JsonValue::Array());
    for (int i = 0; i < file.group->GetChannelCount(); ++i) {
      Zel_Channel* channel = file.group->GetChannel(i);
      if (channel == nullptr) continue;
      JsonValue& entry = channels.Append(JsonValue::Object());
      const GUID type = channel->GetChannelType().typeGuid;
      entry.Set("position", JsonValue::Integer(i));
      entry.Set("type", JsonValue::String(GuidToString(type)));
      entry.Set("typeName", JsonValue::String(ChannelTypeName(type)));
      entry.Set("name", JsonValue::String(channel->GetChannelName()));
    }
  }
  json.Set("group", std::move(group));
  JsonValue& instances = json.Set("classInstances", JsonValue::Array());
  for (const LoadedClassInstance& instance : file.classInstances) {
    JsonValue& entry = instances.Append(JsonValue::Object());
    entry.Set("index", JsonValue::Integer(instance.index));
    JsonValue combination;
    if (!IsZeroGuid(instance.combinationGuid)) {
      combination = JsonValue::Object();
      combination.Set("name", JsonValue::String(instance.combinationName));
      combination.Set(
          "guid", JsonValue::String(GuidToString(instance.combinationGuid)));
    }
    entry.Set("combination", std::move(combination));
    entry.Set("notSaved", JsonValue::Bool(instance.notSaved));
    entry.Set("loaded", JsonValue::Bool(instance.loaded));
  }
  JsonValue& damage = json.Set("damage", JsonValue::Array());
  for (const DumpItem& item : file.decoded.firstDamage) {
    DumpItem shown = item;
    shown.damage = false;
    JsonValue& entry = damage.Append(JsonValue::Object());
    entry.Set("offset", JsonValue::Integer(static_cast<int64_t>(item.offset)));
    entry.Set("text", JsonValue::String(DumpTextWriter::ItemText(shown)));
  }
  // Can be larger than the "damage" array, which lists only firstDamage. An unread file reports 0.
  json.Set("damageCount", JsonValue::Integer(static_cast<int64_t>(
                              file.read ? file.decoded.damageCount : 0)));
  JsonValue& messages = json.Set("messages", JsonValue::Array());
  for (const std::string& line : file.messages) {
    // Splits at the first ": " only: "A: b: c" gives facility "A" and text "b: c". A line without
    // the separator becomes the facility whole, with an empty text.
    const size_t colon = line.find(": ");
    JsonValue& entry = messages.Append(JsonValue::Object());
    entry.Set("facility", JsonValue::String(line.substr(0, colon)));
    entry.Set("text", JsonValue::String(colon == std::string::npos
                                            ? ""
                                            : line.substr(colon + 2)));
  }
  JsonValue& missing = json.Set("missing", JsonValue::Array());
  for (const MissingInterface& lack : file.missing) {
    JsonValue& entry = missing.Append(JsonValue::Object());
    entry.Set("combination", JsonValue::String(lack.combinationName));
    entry.Set("combinationGuid",
              JsonValue::String(GuidToString(lack.combinationGuid)));
    entry.Set("position", JsonValue::Integer(lack.position));
    entry.Set("interfaceGuid",
              JsonValue::String(GuidToString(lack.interfaceGuid)));
    // definedIn is an index into the project's files, negative when none of them defines the
    // interface; the name is given only when one does.
    entry.Set("interfaceName", lack.definedIn >= 0
                                   ? JsonValue::String(lack.interfaceName)
                                   : JsonValue());
    entry.Set(
        "definedIn",
        lack.definedIn >= 0
            ? JsonValue::String(InputDisplayName(
                  project.GetFiles()[static_cast<size_t>(lack.definedIn)].name))
            : JsonValue());
    entry.Set("text", JsonValue::String(project.DescribeMissing(index, lack)));
  }
  return json;
}

}  // namespace

// Returns 0 when every context group is usable and the number of clean files equals the number of
// names given, otherwise 1.
int RunCheck(const std::string& modulePath,
             const std::vector<std::string>& groupFiles,
             const std::vector<std::string>& fileNames, bool json,
             std::ostream& out, std::ostream& err) {
  ProjectLoader project;
  std::string error;
  // A failed start ends the run before anything goes to `out`, so with `json` set there is no
  // document either.
  if (!project.Start(modulePath, &error)) {
    err << "brindle check: " << error << "\n";
    return 1;
  }
  project.Load(groupFiles, fileNames);
  const std::vector<LoadedFile>& files = project.GetFiles();
  Tally tally;
  bool groupsUsable = true;
  JsonValue document = JsonValue::Object();
  document.Set("checkFormat", JsonValue::Integer(1));
  // `reported` points into `document`, so no other key is set on `document` until the loop has
  // finished with it.
  JsonValue& reported = document.Set("files", JsonValue::Array());
  for (size_t i = 0; i < files.size(); ++i) {
    const LoadedFile& file = files[i];
    const std::string name = InputDisplayName(file.name);
    if (file.context) {
      // A group to read the other files by: named only when it cannot be.
      if (!file.read) {
        err << "brindle check: " << name << ": " << file.readError << "\n";
      } else if (file.decoded.kind != StreamKind::kChannelGroup) {
        err << "brindle check: " << name << ": not a channel-group file; it "
            << file.start << "\n";
      } else if (!file.IsClean()) {
        err << "brindle check: " << name
            << ": the group given with --groups did not load whole "
               "(brindle check "
            << name << " shows why)\n";
      } else {
        // A usable context group leaves here without a word; the three branches above fall through
        // to clear groupsUsable. Context groups are not tallied, so they affect the exit status
        // but not the summary.
        continue;
      }
      groupsUsable = false;
      continue;
    }
    tally.Count(OutcomeOf(file));
    // Goes to `err` in both modes, which keeps `out` a single document under `json`. In text mode
    // the file then appears on `out` only through the summary's count.
    if (!file.read) {
      err << "brindle check: " << name << ": " << file.readError << "\n";
    }
    if (json) {
      reported.Append(FileJson(project, i));
      continue;
    }
    if (!file.read) continue;
    if (file.decoded.kind == StreamKind::kOther) {
      out << name << ": not a channel-group file; it " << file.start << "\n";
    } else if (file.decoded.kind == StreamKind::kClassInstances) {
      ReportClassInstances(file, out);
      ReportDamageAndMessages(file, out);
    } else {
      ReportGroup(file, out);
      ReportDamageAndMessages(file, out);
    }
  }
  // The total comes from the names asked for, not from `files`, which also holds the context
  // groups.
  const size_t total = fileNames.size();
  const std::string summary = tally.Text(total);
  if (json) {
    JsonValue& counts = document.Set("summary", JsonValue::Object());
    counts.Set("files", JsonValue::Integer(static_cast<int64_t>(total)));
    counts.Set("loaded", JsonValue::Integer(tally.Of(Outcome::kClean)));
    counts.Set("damaged", JsonValue::Integer(tally.Of(Outcome::kDamaged)));
    counts.Set("failed", JsonValue::Integer(tally.Of(Outcome::kFailed)));
    counts.Set("other", JsonValue::Integer(tally.Of(Outcome::kOther)));
    counts.Set("unread", JsonValue::Integer(tally.Of(Outcome::kUnread)));
    counts.Set("text", JsonValue::String(summary));
    out << document.Write(2) << "\n";
  } else {
    out << "summary: " << summary << "\n";
    // Repeated after the summary so that the interfaces to be supplied stand together at the end;
    // the JSON has the same texts under each file's "missing".
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].context) continue;
      for (const MissingInterface& missing : files[i].missing) {
        out << "  " << InputDisplayName(files[i].name) << ": "
            << project.DescribeMissing(i, missing) << "\n";
      }
    }
  }
  return groupsUsable && tally.Of(Outcome::kClean) == static_cast<int>(total)
             ? 0
             : 1;
}
