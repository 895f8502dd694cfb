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

  // Charges bytes of copies to the running load. Answers false once the
  // load's budget is used up (the first time with the message); outside a
  // load it charges nothing and answers true.
  [[nodiscard]] static bool Charge(uint64_t bytes);
  // True when the running load has used up its budget.
  [[nodiscard]] static bool Exhausted();
};

#endif  // INTERFACECREATION_CORE_LOADBUDGET_H_
