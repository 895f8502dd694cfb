/*
 * Finds the object's kind by trying one item interface after another with dynamic_cast and sets a
 * value computed from the seed through the first that matches; an object that matches none is left
 * as it was.
 */
#include "testing/MemberValues.h"

#include <string>

#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_DataChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"

void SetDistinctValue(MemberInstance* object, float seed) {
  if (auto* value = dynamic_cast<IItemValue*>(object)) {
    value->SetValue(seed);
  } else if (auto* vector = dynamic_cast<IItemVector*>(object)) {
    vector->SetVector(VectorValue{seed, seed + 1, seed + 2});
  } else if (auto* matrix = dynamic_cast<IItemMatrix*>(object)) {
    // Starts from the matrix the object has, so that the elements other than 3 and 12 keep their
    // values.
    MatrixValue m = matrix->GetMatrix();
    m.elements[3] = seed;
    m.elements[12] = -seed;
    matrix->SetMatrix(m);
  } else if (auto* text = dynamic_cast<IItemText*>(object)) {
    text->SetText(("text " + std::to_string(seed)).c_str());
  } else if (auto* function = dynamic_cast<IItemFunction*>(object)) {
    function->SetPoolName("Pool");
    function->SetPublicName("Public");
    // The fraction is cut off: a seed of 1.55 gives 15 in Data1.
    GUID guid = {static_cast<uint32_t>(seed * 10), 1, 2, {3}};
    function->SetFunctionGuid(guid);
    function->SetParameter("first", guid, 0);
    // Position 1 is passed over, so the parameters are not one unbroken run.
    function->SetParameter("third", kDataChannelTypeGuid, 2);
  } else if (auto* channel = dynamic_cast<IItemChannel*>(object)) {
    channel->SetChannelType(kDataChannelTypeGuid, -1);
    if (auto* data = dynamic_cast<Zel_DataChannel*>(channel->GetChannel())) {
      data->AddNumber(seed);
      data->AddNumber(-seed);
    }
  }
}
