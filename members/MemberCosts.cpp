/*
 * Prices a member by its class type, as the size of its object plus an allowance for the heap
 * block holding it, with an unlisted type costing 0.
 */
#include "members/MemberCosts.h"

#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/MemberInstance.h"

namespace {

// The heap's bookkeeping and rounding per block, generously.
constexpr uint64_t kBlockOverhead = 48;

}  // namespace

uint64_t MemberInstanceCost(int classType) {
  switch (classType) {
    case kClassTypeFunction:
      return sizeof(IItemFunction) + kBlockOverhead;
    case kClassTypeText:
      // The text member's constructor asks for its channel straight away, so the channel is
      // charged here, even if the engine then gives none.
      return sizeof(IItemText) + kBlockOverhead + kHostChannelCost;
    case kClassTypeValue:
      return sizeof(IItemValue) + kBlockOverhead;
    case kClassTypeVector:
      return sizeof(IItemVector) + kBlockOverhead;
    case kClassTypeMatrix:
      return sizeof(IItemMatrix) + kBlockOverhead;
    case kClassTypeChannel:
      return sizeof(IItemChannel) + kBlockOverhead;
    default:
      return 0;
  }
}
