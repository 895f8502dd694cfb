// Compiled by check_msvc_vtables.sh for x86_64-pc-windows-msvc with clang's
// vtable-layout dump; never linked or run. One virtual call through each class
// makes clang lay out that class's virtual table, and the dump shows the
// whole table, inherited slots included, whatever the call names. Classes
// with a virtual destructor are deleted (a call of the deleting destructor
// through the table); the others call one operation of their own.
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/MemberInstance.h"

void Probe(Zel_Channel* p) { delete p; }
void Probe(Zel_SkipMarkerChannel* p) { delete p; }
void Probe(InterfaceCreation* p) { delete p; }
void Probe(MemberInstance* p) { delete p; }
void Probe(IItemValue* p) { delete p; }
void Probe(IItemVector* p) { delete p; }
void Probe(IItemMatrix* p) { delete p; }
void Probe(IItemText* p) { delete p; }
void Probe(IItemChannel* p) { delete p; }
void Probe(IItemFunction* p) { delete p; }
void Probe(Interface* p) { p->Initialize(); }
void Probe(InterfaceCombination* p) { p->Initialize(); }
void Probe(InterfaceMember* p) { p->GetItemType(); }
void Probe(InterfaceCacheLink* p) { p->GetIndex(); }
