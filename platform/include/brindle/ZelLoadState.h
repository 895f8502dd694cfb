// The state of one load: what every reader of one file (or memory stream)
// shares while it reads, kept beside the loaders as the readers' limits and
// their record of damage.
//
// A ZelFileLoader starts a load of its own when it is given bytes
// (LoadFile, SetBuffer); a loader made for a part of them (a channel's block
// in a group, a "SAPR" block) or for a copy made while they are read shares
// the load of the loader it reads for (ZelFileLoader::SetPartBuffer). So
// every channel of a group file, nested or not, and every copy made while
// it loads draw on one allowance, count one nesting depth and keep one
// first damage. The loader owns the state of its own load; every other
// reader only points to it.
//
// The load state holds:
// - the allowance: what the objects a load makes may cost in memory, at
//   most kBytesPerFileByte per byte of the file plus kBaseBytes. Readers
//   charge each object as they make it, at what it costs once loaded (a
//   copy's objects are charged as its load makes them). Once a charge
//   does not fit the load stops (Stopped): no further objects are made,
//   every reader stops at its next entry and answers as for a failure, and
//   "Load stopped: the data asks for more memory than its size allows"
//   goes to the engine's error messages, once.
// - the nesting depth of the channels that load inside one another (Level).
// - the first damage: where in the file a reader found something other
//   than it expected, what it expected and what it found. Readers report
//   every damage through ReportDamage, which keeps the first one and sends
//   the reader's own message to the engine's error messages.
// - a stop for a stream out of step: a channel held in a channel member did
//   not load whole from its plain data, which has no length to pass it over
//   by ("Load stopped: a channel held in a channel member did not load, and
//   its plain data has no length to pass it over by", once). Data that has
//   a length of its own, read by a loader of its own (an Enclosed read),
//   ends such a stop with it; stored data cut short so is lost.
// - the losses: stored data the load could not load (cut short in an
//   Enclosed read, or held by a channel member whose channel could not be
//   made). A loader that sees a loss, or a stop, while it runs answers as
//   failed (Outcome).
//
// Operations with a fixed signature that make copies while a load runs
// (MemberInstance::Clone, reached from the making of instance records)
// cannot be handed a loader: they find the load through Running(), the
// load whose reader runs now. Every reader that can lead to such a copy
// makes its loader's load the running one for as long as it runs
// (Reading); outside any load nothing is charged. Single-threaded, like
// the rest of the host's stream.
#ifndef BRINDLE_ZELLOADSTATE_H_
#define BRINDLE_ZELLOADSTATE_H_

#include <cstdint>
#include <string>

#include "brindle/BrindleExport.h"

class ZelFileLoader;

class BRINDLE_API ZelLoadState {
 public:
  static constexpr uint64_t kBytesPerFileByte = 64;
  static constexpr uint64_t kBaseBytes = 64 * 1024;

  // Where a reader first found damage.
  struct Damage {
    uint64_t offset = 0;   // in the file
    std::string expected;  // what the reader expected there
    std::string found;     // what it found: the next bytes, escaped
  };

  // A load of a file of `fileBytes` bytes.
  explicit ZelLoadState(uint64_t fileBytes = 0);
  ZelLoadState(const ZelLoadState&) = delete;
  ZelLoadState& operator=(const ZelLoadState&) = delete;
  ~ZelLoadState();

  // Starts over, as a fresh load of `fileBytes` bytes.
  void Restart(uint64_t fileBytes);

  // Makes the loader's load the running one, and the loader where it reads
  // now, for as long as it lives; the load that ran before runs again after.
  class BRINDLE_API Reading {
   public:
    explicit Reading(const ZelFileLoader* loader);
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading();

   private:
    ZelLoadState* outerLoad_;
    const ZelFileLoader* outerReader_;
    ZelLoadState* load_;
  };
  // The running load, or null; and the loader that reads for it now.
  static ZelLoadState* Running();
  static const ZelFileLoader* RunningReader();

  // Charges what an object the load makes costs. Answers false once the
  // allowance is used up (the first time with the message above).
  [[nodiscard]] bool Charge(uint64_t bytes);
  // The same for the running load; outside a load nothing is charged and
  // the answer is true.
  [[nodiscard]] static bool ChargeRunning(uint64_t bytes);
  uint64_t GetAllowance() const { return allowance_; }
  uint64_t GetCharged() const { return charged_; }

  // One level of channels loading inside one another, for as long as it
  // lives.
  class BRINDLE_API Level {
   public:
    explicit Level(ZelLoadState* load);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level();

   private:
    ZelLoadState* load_;
  };
  int GetDepth() const { return depth_; }

  // Damage found at the read position of `at` (a loader of this load):
  // kept when it is the first, and the message sent to the engine's error
  // messages as it is given.
  void ReportDamage(const ZelFileLoader& at, const char* expected,
                    const char* message);
  void ReportDamage(const ZelFileLoader& at, const char* expected,
                    const char* message, const char* second);
  void ReportDamage(const ZelFileLoader& at, const char* expected,
                    const char* message, int second);
  bool HasDamage() const { return hasDamage_; }
  const Damage& GetFirstDamage() const { return firstDamage_; }

  // Stops the load: its stream is out of step at the position of `at`.
  void StopOutOfStep(const ZelFileLoader& at);
  // Stored data that could not be loaded, with the message that says why.
  void NoteLoss(const char* message);
  uint64_t GetLossCount() const { return losses_; }

  // True when the load stops: its allowance is used up or its stream is
  // out of step. Every reader stops at its next entry.
  [[nodiscard]] bool Stopped() const { return exhausted_ || outOfStep_; }
  // The same for the running load; false outside a load.
  [[nodiscard]] static bool RunningStopped();

  // A read of data that has a length of its own, with a loader of its own:
  // a stop for the stream being out of step that happens inside it ends
  // with it. Stored data cut short so is a loss; a copy's bytes (which
  // stored values then replace) are not stored data.
  class BRINDLE_API Enclosed {
   public:
    Enclosed(ZelLoadState* load, bool storedData);
    Enclosed(const Enclosed&) = delete;
    Enclosed& operator=(const Enclosed&) = delete;
    ~Enclosed();

   private:
    ZelLoadState* load_;
    bool storedData_;
    bool outOfStepBefore_;
  };

  // What a reader answers, from its load: made when it starts, Failed when,
  // by the time it ends, the load has stopped or lost stored data.
  class BRINDLE_API Outcome {
   public:
    explicit Outcome(const ZelLoadState* load);
    [[nodiscard]] bool Failed() const;

   private:
    const ZelLoadState* load_;
    uint64_t lossesBefore_;
  };

 private:
  // Keeps the damage at the reader's position when it is the first.
  void NoteDamage(const ZelFileLoader* at, const char* expected);

  uint64_t allowance_ = 0;
  uint64_t charged_ = 0;
  bool exhausted_ = false;
  bool outOfStep_ = false;
  uint64_t losses_ = 0;
  int depth_ = 0;
  bool hasDamage_ = false;
  Damage firstDamage_;
  // The loader that reads for this load now (Reading), or null.
  const ZelFileLoader* reader_ = nullptr;
};

#endif  // BRINDLE_ZELLOADSTATE_H_
