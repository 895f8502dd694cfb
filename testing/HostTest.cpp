#include "testing/HostTest.h"

#include "host/Zel_ChannelGroup.h"

void HostTest::SetUp() { EngineInterface::StartGlobalEngine(); }

void HostTest::TearDown() { EngineInterface::StopGlobalEngine(); }

Zel_ChannelGroup* HostTest::AddGroup(const char* poolName, int poolNr) {
  Zel_ChannelGroup* group = new Zel_ChannelGroup();
  group->SetPoolName(poolName);
  group->SetPoolNr(poolNr);
  globalEngine->AddChannelGroup(group);
  return group;
}

std::vector<std::string> HostTest::Texts(const ShowDebugMessage& facility) {
  std::vector<std::string> texts;
  for (const DebugMessage& message : facility.GetMessages()) {
    texts.push_back(message.text);
  }
  return texts;
}

std::vector<std::string> HostTest::Lines(const ShowDebugMessage& facility) {
  return facility.GetLines();
}
