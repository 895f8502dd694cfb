// Marks for what the code believes always holds, checked in debug builds
// (NDEBUG not set) and free in release builds.
//
// A guard believed never to be taken keeps its safe way out in a release
// build, which evaluates the condition as a plain branch; a debug build
// stops there, since the belief was wrong:
//   if (BRINDLE_NEVER(entry == nullptr)) return;
//   if (BRINDLE_ALWAYS(held)) Drop();
//
// An index kept beside the fields it summarises (an array read once from
// them, a memo, a map by id) answers without reading those fields.
// BRINDLE_INDEX_CHECK(agrees) states that an answer of the index equals
// what a walk of the fields gives: `agrees` does that walk and compares,
// and only debug builds evaluate it.
#ifndef BRINDLE_INVARIANT_H_
#define BRINDLE_INVARIANT_H_

#include <cassert>

#ifdef NDEBUG
#define BRINDLE_ALWAYS(condition) static_cast<bool>(condition)
#define BRINDLE_NEVER(condition) static_cast<bool>(condition)
#define BRINDLE_INDEX_CHECK(agrees) static_cast<void>(0)
#else
#define BRINDLE_ALWAYS(condition) \
  (static_cast<bool>(condition)   \
       ? true                     \
       : (assert(!"believed always: " #condition), false))
#define BRINDLE_NEVER(condition)                        \
  (static_cast<bool>(condition)                         \
       ? (assert(!"believed never: " #condition), true) \
       : false)
#define BRINDLE_INDEX_CHECK(agrees) \
  assert((agrees) && "an index disagrees with the fields it summarises")
#endif

#endif  // BRINDLE_INVARIANT_H_
