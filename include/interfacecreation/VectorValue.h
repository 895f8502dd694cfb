// Three floats, stored x, y, z with nothing between them.
#ifndef INTERFACECREATION_VECTORVALUE_H_
#define INTERFACECREATION_VECTORVALUE_H_

struct VectorValue {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

static_assert(sizeof(VectorValue) == 12, "VectorValue is 12 bytes");

#endif  // INTERFACECREATION_VECTORVALUE_H_
