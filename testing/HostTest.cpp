/*
 * Starts and stops the global engine around a test and supplies groups, message texts, temporary
 * names and descriptor counts; AddGroup needs the engine that SetUp starts.
 */
#include "testing/HostTest.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "brindle/Zel_ChannelGroup.h"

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

TempFile::TempFile() {
  // The process number keeps test programs that run at once apart.
  static int counter = 0;
  // Just a name is made here, no file; the next object in the same process takes the next counter
  // value, so a name ending in "_0.bin" is followed by one ending in "_1.bin".
  path_ = ::testing::TempDir() + "brindle_test_" + std::to_string(getpid()) +
          "_" + std::to_string(counter++) + ".bin";
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

int OpenDescriptorCount() {
#if defined(__linux__)
  // The folder listing has a descriptor of its own open while it runs and counts it too, which
  // cancels out when two counts are compared.
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
#else
  return -1;
#endif
}
