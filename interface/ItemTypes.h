// The item types a member can be added with, and the class type (which kind
// of value object) and environment type (how instances share it) each one
// fixes. One table, used wherever an item type is interpreted.
#ifndef INTERFACECREATION_INTERFACE_ITEMTYPES_H_
#define INTERFACECREATION_INTERFACE_ITEMTYPES_H_

// Environment types.
enum MemberEnvironmentType {
  kEnvShared = 0,          // every instance uses the member's own object
  kEnvPerCombination = 1,  // instances of one combination share its template's
  kEnvPerInstance = 2,     // every instance owns a copy
};

struct ItemTypeInfo {
  int classType;
  int envType;
};

constexpr int kItemTypeCount = 14;

// Item types 0 to 13, by item type.
constexpr ItemTypeInfo kItemTypes[kItemTypeCount] = {
    {0, 1},  // 0: function, per combination
    {2, 2},  // 1: value, per instance
    {2, 0},  // 2: value, shared
    {0, 0},  // 3: function, shared
    {1, 2},  // 4: text, per instance
    {1, 1},  // 5: text, per combination
    {1, 0},  // 6: text, shared
    {4, 2},  // 7: matrix, per instance
    {4, 0},  // 8: matrix, shared
    {3, 2},  // 9: vector, per instance
    {3, 0},  // 10: vector, shared
    {5, 0},  // 11: channel, shared
    {5, 1},  // 12: channel, per combination
    {5, 2},  // 13: channel, per instance
};

// The entry for an item type, or null outside 0 to 13.
inline const ItemTypeInfo* FindItemType(int itemType) {
  return (itemType >= 0 && itemType < kItemTypeCount) ? &kItemTypes[itemType]
                                                      : nullptr;
}

#endif  // INTERFACECREATION_INTERFACE_ITEMTYPES_H_
