// What one load of outside data may cost. Most of a load is linear in its
// bytes by construction: every entry consumes at least a 4-byte tag, or the
// loop that expects it stops. Two things multiply instead, and are bounded
// here (docs/robustness.md gives the figures):
//
// - Copies. Loading a combination makes the internal instance of every
//   interface it holds, which copies the interface's per-combination and
//   per-instance values; copying a channel member loads a copy of its
//   channel again. A combination can name a large interface in a few bytes,
//   so the copies made during one load are charged to that load: at most
//   kCopyBytesPerByte bytes of copies per byte it reads, plus kCopyBytesBase.
//   Once they are used up the load stops: no further copies or instance
//   records are made, the loaders stop at their next entry and answer as for
//   a failure, and "Load stopped: the data asks for more copies than its size
//   allows" goes to the engine's error messages, once.
// - Nesting. InterfaceCreation channels held in channel members load inside
//   each other (InterfaceCreation::LoadChannel counts the levels).
//
// A load also stops when its stream is out of step: a channel held in a
// channel member did not load from its plain data (the form of a memory
// save, which has no length of its own), so nothing tells where that data
// ends. "Load stopped: a channel held in a channel member did not load, and
// its plain data has no length to pass it over by" goes to the engine's
// error messages, once. Data that does have a length, read with a loader of
// its own (a "SAPR" block, a copy's bytes: an Enclosed read), ends such a
// stop with it, since the stream around it is in step again: the load goes
// on after it, and, when the data was stored data, answers as failed.
//
// A load is what runs from the outermost Scope to its end; every module
// operation that reads outside data and may make copies opens a Scope, and
// scopes opened inside it join it. Outside any load nothing is charged.
// Loads that read on through the same stream (a holding module reading its
// class instances one after another) share one budget: a load that starts
// on the buffer where the previous one ended, at or after its end, goes on
// with what that one charged. Single-threaded, like the rest of the module.
#ifndef INTERFACECREATION_CORE_LOADBUDGET_H_
#define INTERFACECREATION_CORE_LOADBUDGET_H_

#include <cstdint>

class ZelFileLoader;

class LoadBudget {
 public:
  static constexpr uint64_t kCopyBytesPerByte = 64;
  static constexpr uint64_t kCopyBytesBase = 64 * 1024;

  class Scope {
   public:
    // The outermost scope takes its budget from the bytes the loader has
    // left (null: none but the base).
    explicit Scope(ZelFileLoader* loader);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    ZelFileLoader* loader_;
  };

  // A read of data that has a length of its own, with a loader of its own:
  // a stop for the stream being out of step that happens inside it ends
  // with it. Stored data cut short so is lost, and the loaders around it
  // answer as failed (Outcome); a copy's bytes (which stored values then
  // replace) are not stored data.
  class Enclosed {
   public:
    explicit Enclosed(bool storedData);
    Enclosed(const Enclosed&) = delete;
    Enclosed& operator=(const Enclosed&) = delete;
    ~Enclosed();

   private:
    bool storedData_;
    bool outOfStepBefore_;
  };

  // What a loader answers, from the running load: made when it starts (in
  // its Scope), Failed when, by the time it ends, the load has stopped or
  // has lost stored data in an Enclosed read.
  class Outcome {
   public:
    Outcome();
    [[nodiscard]] bool Failed() const;

   private:
    uint64_t lossesBefore_;
  };

  // Charges bytes of copies to the running load. Answers false once the
  // load's budget is used up (the first time with the message); outside a
  // load it charges nothing and answers true.
  [[nodiscard]] static bool Charge(uint64_t bytes);
  // Stops the running load: its stream is out of step (see above).
  static void StopOutOfStep();
  // True when the running load stops: its budget is used up or its stream
  // is out of step. Every reader stops at its next entry.
  [[nodiscard]] static bool Stopped();
};

#endif  // INTERFACECREATION_CORE_LOADBUDGET_H_
