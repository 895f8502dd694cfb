// A test fixture with a fresh engine for every test: the global engine is
// started before the test and stopped after it, so no test sees another's
// groups, registry entries or messages.
#ifndef BRINDLE_TESTING_HOSTTEST_H_
#define BRINDLE_TESTING_HOSTTEST_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ShowDebugMessage.h"
#include "brindle/Zel_ChannelGroup.h"
#include "brindle/Zel_List.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  EngineInterface* engine() { return globalEngine; }
  InterfaceRegistry* registry() { return globalEngine->GetInterfaceRegistry(); }

  // A new group added to the engine (the engine owns it).
  Zel_ChannelGroup* AddGroup(const char* poolName = "Pool", int poolNr = 0);

  // The first texts of the messages a facility recorded, in order.
  static std::vector<std::string> Texts(const ShowDebugMessage& facility);
  // The messages of a facility as ToString() lines.
  static std::vector<std::string> Lines(const ShowDebugMessage& facility);
};

// Sets, for as long as it lives, whether Zel_List::AddItemOrNULL fills the
// first null position (as a host may) or appends.
class ListReuseMode {
 public:
  explicit ListReuseMode(bool reuse) : saved_(Zel_List::ReusesPositions()) {
    Zel_List::SetReusesPositions(reuse);
  }
  ListReuseMode(const ListReuseMode&) = delete;
  ListReuseMode& operator=(const ListReuseMode&) = delete;
  ~ListReuseMode() { Zel_List::SetReusesPositions(saved_); }

 private:
  bool saved_;
};

// A fresh file name in the test's temporary folder; the file, if one was
// written, is removed when the object goes.
class TempFile {
 public:
  TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// How many descriptors (open files) this process has, for tests that check
// that an operation leaves none open; -1 where the system cannot tell.
int OpenDescriptorCount();

#endif  // BRINDLE_TESTING_HOSTTEST_H_
