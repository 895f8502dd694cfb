/*
 * Keeps the account of the current load in one shared record. The first Scope opened either
 * resumes that record or starts a fresh one; nested scopes only raise its count. Charge and
 * StopOutOfStep set the stop flags while a scope is open, Stopped reports them, and Enclosed and
 * Outcome settle which losses a reader answers for.
 */
#include "core/LoadBudget.h"

#include <cassert>

#include "brindle/EngineInterface.h"
#include "brindle/ZelFileLoader.h"

namespace {

struct RunningLoad {
  int scopes = 0;
  uint64_t limit = 0;
  uint64_t charged = 0;
  bool exhausted = false;
  bool outOfStep = false;
  // Enclosed reads of stored data that were cut short.
  uint64_t losses = 0;
  // The outermost loader's stream, and where the load ended in it.
  ZelFileLoader* loader = nullptr;
  const char* buffer = nullptr;
  uint64_t size = 0;
  uint64_t end = 0;
};

// The load running now, or, between loads, the last one.
RunningLoad running;

const char* BufferOf(ZelFileLoader* loader) {
  return loader->GetTagData() - loader->GetBufferPosition();
}

}  // namespace

LoadBudget::Scope::Scope(ZelFileLoader* loader) : loader_(loader) {
  if (running.scopes++ > 0) return;
  // Resuming keeps the charge and the stop flags, so a stopped load stays stopped. A position
  // before the earlier end means a reread, which gets a new budget.
  const bool readsOn = loader != nullptr && loader == running.loader &&
                       BufferOf(loader) == running.buffer &&
                       loader->GetBufferLength() == running.size &&
                       loader->GetBufferPosition() >= running.end;
  if (readsOn) return;
  // This overwrites the count raised above, so the new record must start at one scope.
  running = RunningLoad{1};
  const uint64_t bytes = loader != nullptr ? loader->GetRemainingBytes() : 0;
  // The budget saturates instead of wrapping for absurd sizes.
  const uint64_t most = (UINT64_MAX - kCopyBytesBase) / kCopyBytesPerByte;
  // With 1000 bytes left the limit is 65536 + 64 * 1000 = 129536.
  running.limit =
      kCopyBytesBase + kCopyBytesPerByte * (bytes < most ? bytes : most);
  if (loader == nullptr) return;
  running.loader = loader;
  running.buffer = BufferOf(loader);
  running.size = loader->GetBufferLength();
}

LoadBudget::Scope::~Scope() {
  assert(running.scopes > 0);
  if (--running.scopes > 0) return;
  if (loader_ != nullptr && loader_ == running.loader) {
    running.end = loader_->GetBufferPosition();
  }
}

bool LoadBudget::Charge(uint64_t bytes) {
  if (running.scopes == 0) return true;
  if (running.exhausted) return false;
  // charged never exceeds limit, so the subtraction cannot wrap, as charged + bytes could. With
  // 536 left, a charge of 600 is refused and forfeits the rest.
  if (bytes > running.limit - running.charged) {
    running.charged = running.limit;
    running.exhausted = true;
    if (globalEngine != nullptr) {
      globalEngine->errorMessage(
          "Load stopped: the data asks for more copies than its size allows");
    }
    return false;
  }
  running.charged += bytes;
  return true;
}

void LoadBudget::StopOutOfStep() {
  if (running.scopes == 0 || running.outOfStep) return;
  running.outOfStep = true;
  if (globalEngine != nullptr) {
    globalEngine->errorMessage(
        "Load stopped: a channel held in a channel member did not load, and "
        "its plain data has no length to pass it over by");
  }
}

bool LoadBudget::Stopped() {
  return running.scopes > 0 && (running.exhausted || running.outOfStep);
}

LoadBudget::Enclosed::Enclosed(bool storedData)
    : storedData_(storedData), outOfStepBefore_(running.outOfStep) {}

LoadBudget::Enclosed::~Enclosed() {
  // A stop that began before this read stays, and an exhausted budget is not lifted.
  if (outOfStepBefore_ || !running.outOfStep) return;
  running.outOfStep = false;
  if (storedData_) ++running.losses;
}

// A fresh outermost Scope resets losses, so the starting count is only valid when taken after it.
LoadBudget::Outcome::Outcome() : lossesBefore_(running.losses) {}

bool LoadBudget::Outcome::Failed() const {
  return Stopped() || running.losses != lossesBefore_;
}
