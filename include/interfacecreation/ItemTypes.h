// The item types a member can be added with, and the class type (which kind
// of value object) and environment type (how instances share it) each one
// fixes. One table, used wherever an item type is interpreted.
#ifndef INTERFACECREATION_ITEMTYPES_H_
#define INTERFACECREATION_ITEMTYPES_H_

#include "interfacecreation/MemberInstance.h"

// Environment types.
enum MemberEnvironmentType {
  kEnvShared = 0,          // every instance uses the member's own object
  kEnvPerCombination = 1,  // instances of one combination share its template's
  kEnvPerInstance = 2,     // every instance owns a copy
};

// Item types, named by the kind and environment they fix.
enum MemberItemType {
  kItemFunctionPerCombination = 0,
  kItemValuePerInstance = 1,
  kItemValueShared = 2,
  kItemFunctionShared = 3,
  kItemTextPerInstance = 4,
  kItemTextPerCombination = 5,
  kItemTextShared = 6,
  kItemMatrixPerInstance = 7,
  kItemMatrixShared = 8,
  kItemVectorPerInstance = 9,
  kItemVectorShared = 10,
  kItemChannelShared = 11,
  kItemChannelPerCombination = 12,
  kItemChannelPerInstance = 13,
};

struct ItemTypeInfo {
  int classType;
  int envType;
};

constexpr int kItemTypeCount = 14;
static_assert(kItemChannelPerInstance + 1 == kItemTypeCount,
              "every item type has a name");

// Indexed by item type.
constexpr ItemTypeInfo kItemTypes[kItemTypeCount] = {
    {kClassTypeFunction, kEnvPerCombination},
    {kClassTypeValue, kEnvPerInstance},
    {kClassTypeValue, kEnvShared},
    {kClassTypeFunction, kEnvShared},
    {kClassTypeText, kEnvPerInstance},
    {kClassTypeText, kEnvPerCombination},
    {kClassTypeText, kEnvShared},
    {kClassTypeMatrix, kEnvPerInstance},
    {kClassTypeMatrix, kEnvShared},
    {kClassTypeVector, kEnvPerInstance},
    {kClassTypeVector, kEnvShared},
    {kClassTypeChannel, kEnvShared},
    {kClassTypeChannel, kEnvPerCombination},
    {kClassTypeChannel, kEnvPerInstance},
};

// The entry for an item type, or null outside 0 to 13.
inline const ItemTypeInfo* FindItemType(int itemType) {
  return (itemType >= 0 && itemType < kItemTypeCount) ? &kItemTypes[itemType]
                                                      : nullptr;
}

#endif  // INTERFACECREATION_ITEMTYPES_H_
