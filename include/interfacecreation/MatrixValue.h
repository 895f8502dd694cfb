// A four by four matrix of floats, elements 0 to 15 in storage order.
#ifndef INTERFACECREATION_MATRIXVALUE_H_
#define INTERFACECREATION_MATRIXVALUE_H_

struct MatrixValue {
  float elements[16] = {};
};

static_assert(sizeof(MatrixValue) == 64, "MatrixValue is 64 bytes");

#endif  // INTERFACECREATION_MATRIXVALUE_H_
