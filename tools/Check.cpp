#include "tools/Check.h"

#include "brindle/EngineInterface.h"
#include "brindle/ShowDebugMessage.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "tools/Describe.h"
#include "tools/Host.h"

namespace {

// Prints what the three facilities recorded, then forgets it, so that each
// file shows only its own messages.
int PrintMessages(std::ostream& out) {
  int count = 0;
  for (ShowDebugMessage* facility :
       {&globalEngine->traceMessage, &globalEngine->errorMessage,
        &globalEngine->warningMessage}) {
    for (const std::string& line : facility->GetLines()) {
      out << "  " << facility->GetFacilityName() << ": " << line << "\n";
      ++count;
    }
    if (facility->GetDroppedCount() > 0) {
      out << "  " << facility->GetFacilityName() << ": ("
          << facility->GetDroppedCount() << " more messages not kept)\n";
      ++count;
    }
  }
  globalEngine->ClearMessages();
  return count;
}

}  // namespace

int RunCheck(const std::string& modulePath,
             const std::vector<std::string>& fileNames, std::ostream& out,
             std::ostream& err) {
  std::string error;
  if (!StartHost(modulePath, &error)) {
    err << "brindle check: " << error << "\n";
    return 1;
  }
  globalEngine->ClearMessages();
  bool allLoaded = true;
  for (const std::string& fileName : fileNames) {
    Zel_ChannelGroup* group = new Zel_ChannelGroup();
    globalEngine->AddChannelGroup(group);
    bool loaded = group->LoadFromFile(fileName.c_str());
    out << fileName << ": " << (loaded ? "loaded" : "FAILED") << ", group "
        << QuoteText(group->GetPoolName(), 80)
        << ", channel positions: " << group->GetChannelCount() << "\n";
    for (int i = 0; i < group->GetChannelCount(); ++i) {
      Zel_Channel* channel = group->GetChannel(i);
      if (channel == nullptr) continue;
      out << "  channel " << i << ": "
          << ChannelTypeName(channel->GetChannelType().typeGuid) << " "
          << QuoteText(channel->GetChannelName(), 80) << "\n";
    }
    if (PrintMessages(out) == 0) out << "  no messages\n";
    if (!loaded) {
      err << "brindle check: " << fileName << " did not load\n";
      allLoaded = false;
    }
  }
  StopHost();
  return allLoaded ? 0 : 1;
}
