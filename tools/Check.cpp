#include "tools/Check.h"

#include <cstdio>

#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "tools/Describe.h"
#include "tools/DumpTextWriter.h"
#include "tools/InputFile.h"
#include "tools/ProjectLoader.h"

namespace {

// Damage lines shown per file; the rest are counted.
constexpr size_t kShownDamage = 20;

std::string OffsetText(uint64_t offset) {
  char text[24];
  std::snprintf(text, sizeof(text), "%08llX",
                static_cast<unsigned long long>(offset));
  return text;
}

const char* Verdict(const LoadedFile& file) {
  if (file.loaded)
    return file.decoded.damaged ? "loaded, but damaged" : "loaded";
  return file.decoded.damaged ? "FAILED, and damaged" : "FAILED";
}

void ReportGroup(const LoadedFile& file, std::ostream& out) {
  Zel_ChannelGroup* group = file.group;
  out << InputDisplayName(file.name) << ": " << Verdict(file) << ", group "
      << QuoteText(group->GetPoolName(), 80)
      << ", channel positions: " << group->GetChannelCount() << "\n";
  for (int i = 0; i < group->GetChannelCount(); ++i) {
    Zel_Channel* channel = group->GetChannel(i);
    if (channel == nullptr) continue;
    out << "  channel " << i << ": "
        << ChannelTypeName(channel->GetChannelType().typeGuid) << " "
        << QuoteText(channel->GetChannelName(), 80) << "\n";
  }
  const std::vector<DumpItem>& damage = file.decoded.firstDamage;
  for (size_t i = 0; i < damage.size() && i < kShownDamage; ++i) {
    DumpItem shown = damage[i];
    shown.damage = false;
    out << "  damage at " << OffsetText(shown.offset) << ": "
        << DumpTextWriter::ItemText(shown) << "\n";
  }
  if (file.decoded.damageCount > kShownDamage) {
    out << "  damage: " << file.decoded.damageCount - kShownDamage
        << " more places (brindle dump shows them all)\n";
  }
  for (const std::string& line : file.messages) out << "  " << line << "\n";
  if (file.messages.empty()) out << "  no messages\n";
}

struct Tally {
  int clean = 0;
  int damaged = 0;  // loaded, but damaged
  int failed = 0;   // did not load
  int other = 0;    // not channel-group files
  int unread = 0;
};

void Summarize(const ProjectLoader& project, const Tally& tally,
               std::ostream& out) {
  const size_t total = project.GetFiles().size();
  out << "summary: " << total << (total == 1 ? " file" : " files");
  if (tally.clean == static_cast<int>(total)) {
    out << ", all loaded\n";
  } else {
    const char* separator = ": ";
    for (auto [count, words] :
         {std::make_pair(tally.clean, "loaded"),
          std::make_pair(tally.damaged, "loaded but damaged"),
          std::make_pair(tally.failed, "failed"),
          std::make_pair(tally.other, tally.other == 1
                                          ? "not a channel-group file"
                                          : "not channel-group files"),
          std::make_pair(tally.unread, "not read")}) {
      if (count == 0) continue;
      out << separator << count << " " << words;
      separator = ", ";
    }
    out << "\n";
  }
  const std::vector<LoadedFile>& files = project.GetFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    for (const MissingInterface& missing : files[i].missing) {
      out << "  " << InputDisplayName(files[i].name) << ": "
          << project.DescribeMissing(i, missing) << "\n";
    }
  }
}

}  // namespace

int RunCheck(const std::string& modulePath,
             const std::vector<std::string>& fileNames, std::ostream& out,
             std::ostream& err) {
  ProjectLoader project;
  std::string error;
  if (!project.Start(modulePath, &error)) {
    err << "brindle check: " << error << "\n";
    return 1;
  }
  project.Load(fileNames);
  Tally tally;
  for (const LoadedFile& file : project.GetFiles()) {
    const std::string name = InputDisplayName(file.name);
    if (!file.read) {
      err << "brindle check: " << name << ": " << file.readError << "\n";
      ++tally.unread;
    } else if (file.decoded.kind == StreamKind::kClassInstances) {
      out << name
          << ": not a channel-group file: it holds saved class instances, "
             "which brindle dump shows\n";
      ++tally.other;
    } else if (file.decoded.kind == StreamKind::kOther) {
      out << name << ": not a channel-group file; it " << file.start << "\n";
      ++tally.other;
    } else {
      ReportGroup(file, out);
      if (file.IsClean()) {
        ++tally.clean;
      } else if (file.loaded) {
        ++tally.damaged;
      } else {
        ++tally.failed;
      }
    }
  }
  Summarize(project, tally, out);
  return tally.clean == static_cast<int>(project.GetFiles().size()) ? 0 : 1;
}
