#include "bench/BenchProject.h"

#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/ItemTypes.h"

void AddBenchmarkDefinitions(InterfaceCreation* channel, int interfaceCount) {
  for (int i = 0; i < interfaceCount; ++i) {
    channel->CreateNewInterface();
    Interface* iface = channel->GetInterface(i);
    for (int m = 0; m < kMembersPerInterface; ++m) {
      iface->AddNewMember(m % kItemTypeCount);
    }
  }
  for (int c = 0; c * kInterfacesPerCombination < interfaceCount; ++c) {
    channel->CreateNewInterfaceComb();
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    for (int k = 0; k < kInterfacesPerCombination; ++k) {
      const int position = c * kInterfacesPerCombination + k;
      if (position >= interfaceCount) break;
      InterfaceDef def = channel->GetInterface(position)->GetInterfaceDef();
      combination->AddInterface(&def, -1);
    }
  }
}
