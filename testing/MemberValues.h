// Values for tests, benchmarks and fuzz seeds: gives any value object a value
// that differs from its default, so that a save and a load that lose it
// show.
#ifndef BRINDLE_TESTING_MEMBERVALUES_H_
#define BRINDLE_TESTING_MEMBERVALUES_H_

class MemberInstance;

// A value derived from `seed`, by the object's kind; a channel member gets a
// data channel with two numbers.
void SetDistinctValue(MemberInstance* object, float seed);

#endif  // BRINDLE_TESTING_MEMBERVALUES_H_
