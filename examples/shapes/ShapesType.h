// What the Shapes module and the programs that drive it share: the GUID of
// its channel type and the members of the "Shape" interface it reads.
#ifndef SHAPES_SHAPESTYPE_H_
#define SHAPES_SHAPESTYPE_H_

#include "brindle/Platform.h"

// {5B0F4C2E-9D3A-4E61-8A7B-2C4D6E8F1A35}: the Shapes channel type.
inline const GUID kShapesTypeGuid = {
    0x5B0F4C2E,
    0x9D3A,
    0x4E61,
    {0x8A, 0x7B, 0x2C, 0x4D, 0x6E, 0x8F, 0x1A, 0x35}};

// The members of "Shape" by number, the order in which the author adds
// them. Numbers are slots and never shift.
enum ShapeMember { kSize = 0, kLabel = 1, kScale = 2, kWeight = 3 };

#endif  // SHAPES_SHAPESTYPE_H_
