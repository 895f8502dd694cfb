// Function member (class type 0): names a public channel of the project by
// the pool name of its channel group and its own name, finds it on request
// and remembers where; carries a function GUID and up to 101 parameters.
// Data form: the overloaded block; "IIIT" 16: function GUID; "IIPC" 99: pool
// name; "IIPN" 99: public name; "IIPC" 4: parameter count N; then N entries,
// "IIPT" 16 (type GUID) and "IIPN" 79 (name), or "IINI" for an empty one.
// Signature form: the overloaded block, then "IIIT" 16: function GUID.
#ifndef INTERFACECREATION_IITEMFUNCTION_H_
#define INTERFACECREATION_IITEMFUNCTION_H_

#include <stdint.h>

#include "brindle/Platform.h"
#include "brindle/Zel_List.h"
#include "interfacecreation/FunctionParameter.h"
#include "interfacecreation/MemberInstance.h"

class ContextRenderCount;
class InterfaceRegistry;
class Zel_Channel;

class INTERFACECREATION_API IItemFunction : public MemberInstance {
 public:
  IItemFunction();
  ~IItemFunction() override;                                               // 0
  MemberInstance* Clone() override;                                        // 1
  void SaveData(ZelFileSaver* saver) override;                             // 2
  void LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) override;  // 3
  void LoadSignature(ZelFileLoader* loader,
                     Zel_ChannelGroup* group) override;  // 4
  void SaveSignature(ZelFileSaver* saver) override;      // 5
  // Also false for a member of another kind.
  bool IsSameType(MemberInstance* other) override;  // 8

  virtual void SetFunctionGuid(GUID guid);       // 9
  virtual GUID GetFunctionGuid();                // 10
  virtual char* GetPoolName();                   // 11
  virtual void SetPoolName(const char* name);    // 12
  virtual char* GetPublicName();                 // 13
  virtual void SetPublicName(const char* name);  // 14
  // The public channel, or null (the search is traced when it fails).
  virtual Zel_Channel* GetFunctionChannel();  // 15
  // Index 0 to 100; others are ignored. A null name keeps the old one.
  virtual void SetParameter(const char* name, GUID type, int index);  // 16
  virtual FunctionParameter* GetParameter(int index);                 // 17
  virtual int GetParameterCount();                                    // 18
  virtual void RemoveParameter(int index);                            // 19
  virtual int GetChangeCount();                                       // 20
  virtual void IncreaseChangeCount();                                 // 21
  virtual void SetUserData(intptr_t userData);                        // 22
  virtual intptr_t GetUserData();                                     // 23
  virtual void SetFunctionIndex(int index);                           // 24
  virtual int GetFunctionIndex();                                     // 25

  // The search behind GetFunctionChannel: the first channel of interface
  // type 1 or 5 named publicName_ in a group of pool number 0 named
  // poolName_ (first character exact, the rest ignoring case).
  Zel_Channel* FindPublicChannel();

 private:
  GUID functionGuid_;
  char poolName_[100];
  char publicName_[100];
  bool isBound_;
  int32_t boundGroupIndex_;
  int32_t boundChannelIndex_;
  Zel_Channel* boundChannel_;
  Zel_List parameters_;
  int32_t changeCount_;
  intptr_t userData_;
  int32_t functionIndex_;
  InterfaceRegistry* registry_;
  bool notAssigned_;
  ContextRenderCount* renderCount_;
};

#endif  // INTERFACECREATION_IITEMFUNCTION_H_
