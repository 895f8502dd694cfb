/*
 * Keeps the shared account of one load: how much memory its data may claim, whether it has to
 * stop, what was lost and where the first damage lay. Readers put a Reading on the stack, which
 * makes their load the running one, so code without a loader at hand can still charge it or ask
 * whether it stopped. Charges, damage and losses then change the load's fields, and Enclosed and
 * Outcome compare those fields with what they saw when they were made.
 */
#include "brindle/ZelLoadState.h"

#include <cassert>

#include "brindle/EngineInterface.h"
#include "brindle/ZelFileLoader.h"

namespace {

// The load whose reader runs now (ZelLoadState::Reading), or null.
ZelLoadState* runningLoad = nullptr;

// With no engine the text is dropped, but callers have recorded the damage or loss by then.
void SendError(const char* text) {
  if (globalEngine != nullptr) globalEngine->errorMessage(text);
}

}  // namespace

ZelLoadState::ZelLoadState(uint64_t fileBytes) { Restart(fileBytes); }

ZelLoadState::~ZelLoadState() {
  // A load is never given up while one of its readers runs.
  assert(reader_ == nullptr);
}

void ZelLoadState::Restart(uint64_t fileBytes) {
  assert(reader_ == nullptr);
  // The allowance saturates instead of wrapping for absurd sizes.
  const uint64_t most = (UINT64_MAX - kBaseBytes) / kBytesPerFileByte;
  // A file of 1000 bytes gets 64 * 1000 + 65536 = 129536 bytes.
  allowance_ =
      kBaseBytes + kBytesPerFileByte * (fileBytes < most ? fileBytes : most);
  charged_ = 0;
  exhausted_ = false;
  outOfStep_ = false;
  losses_ = 0;
  depth_ = 0;
  hasDamage_ = false;
  firstDamage_ = Damage();
}

ZelLoadState::Reading::Reading(const ZelFileLoader* loader)
    : outerLoad_(runningLoad),
      outerReader_(nullptr),
      load_(loader != nullptr ? &loader->GetLoadState() : nullptr) {
  if (load_ == nullptr) return;
  // Both the load's previous reader and the previous running load are kept, since a nested reading
  // may be for the same load or for another.
  outerReader_ = load_->reader_;
  load_->reader_ = loader;
  runningLoad = load_;
}

ZelLoadState::Reading::~Reading() {
  if (load_ == nullptr) return;
  // Readings nest: the one that ends is the one that began last.
  assert(runningLoad == load_ && "a reading ended out of order");
  load_->reader_ = outerReader_;
  runningLoad = outerLoad_;
}

ZelLoadState* ZelLoadState::Running() { return runningLoad; }

const ZelFileLoader* ZelLoadState::RunningReader() {
  return runningLoad != nullptr ? runningLoad->reader_ : nullptr;
}

bool ZelLoadState::Charge(uint64_t bytes) {
  if (exhausted_) return false;
  // Comparing with what is left cannot wrap, as charged_ + bytes could, because charged_ stays at
  // or below allowance_. With 10 bytes left, a charge of 10 passes and the next charge of 1 stops
  // the load.
  if (bytes > allowance_ - charged_) {
    charged_ = allowance_;
    exhausted_ = true;
    NoteDamage(reader_, "data whose objects fit its allowance");
    SendError(
        "Load stopped: the data asks for more memory than its size allows");
    return false;
  }
  charged_ += bytes;
  return true;
}

bool ZelLoadState::ChargeRunning(uint64_t bytes) {
  return runningLoad == nullptr || runningLoad->Charge(bytes);
}

ZelLoadState::Level::Level(ZelLoadState* load) : load_(load) {
  ++load_->depth_;
}

ZelLoadState::Level::~Level() {
  assert(load_->depth_ > 0 && "a level ended that never began");
  --load_->depth_;
}

void ZelLoadState::NoteDamage(const ZelFileLoader* at, const char* expected) {
  // Later damage often follows from the first, so the first place and expectation stay until
  // Restart.
  if (hasDamage_) return;
  hasDamage_ = true;
  firstDamage_.expected = expected != nullptr ? expected : "";
  // Without a reader, as for a charge made outside any Reading, the offset and found text keep
  // their defaults.
  if (at != nullptr) {
    firstDamage_.offset = at->GetFileOffset();
    firstDamage_.found = at->GetNextBytesText();
  }
}

void ZelLoadState::ReportDamage(const ZelFileLoader& at, const char* expected,
                                const char* message) {
  NoteDamage(&at, expected);
  SendError(message);
}

void ZelLoadState::ReportDamage(const ZelFileLoader& at, const char* expected,
                                const char* message, const char* second) {
  NoteDamage(&at, expected);
  if (globalEngine != nullptr) globalEngine->errorMessage(message, second);
}

void ZelLoadState::ReportDamage(const ZelFileLoader& at, const char* expected,
                                const char* message, int second) {
  NoteDamage(&at, expected);
  if (globalEngine != nullptr) globalEngine->errorMessage(message, second);
}

void ZelLoadState::StopOutOfStep(const ZelFileLoader& at) {
  if (outOfStep_) return;
  outOfStep_ = true;
  NoteDamage(&at, "the end of a held channel's plain data");
  SendError(
      "Load stopped: a channel held in a channel member did not load, and "
      "its plain data has no length to pass it over by");
}

void ZelLoadState::NoteLoss(const char* message) {
  ++losses_;
  NoteDamage(reader_, "stored data that loads");
  SendError(message);
}

bool ZelLoadState::RunningStopped() {
  return runningLoad != nullptr && runningLoad->Stopped();
}

ZelLoadState::Enclosed::Enclosed(ZelLoadState* load, bool storedData)
    : load_(load),
      storedData_(storedData),
      outOfStepBefore_(load->outOfStep_) {}

ZelLoadState::Enclosed::~Enclosed() {
  // A stop from before this scope belongs to an outer read and stays. Exhaustion is left alone
  // too, so a spent allowance still stops the load.
  if (outOfStepBefore_ || !load_->outOfStep_) return;
  load_->outOfStep_ = false;
  if (storedData_) ++load_->losses_;
}

ZelLoadState::Outcome::Outcome(const ZelLoadState* load)
    : load_(load), lossesBefore_(load->losses_) {}

bool ZelLoadState::Outcome::Failed() const {
  // Counting from the snapshot leaves out earlier losses, and catches a stop that an inner
  // Enclosed already turned into a loss.
  return load_->Stopped() || load_->losses_ != lossesBefore_;
}
