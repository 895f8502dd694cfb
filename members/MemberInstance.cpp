#include "interfacecreation/MemberInstance.h"

#include <typeinfo>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "members/MemberInstancePool.h"

namespace {

// The overloaded block that begins every persisted form of every kind. The
// signature operations use these directly so that a kind's own SaveData or
// LoadData is never reached through the base's signature operations.
void SaveOverloadedBlock(ZelFileSaver* saver, bool overloaded) {
  if (saver != nullptr) saver->SaveTaggedBool(StreamTag("IIOM"), overloaded);
}

void LoadOverloadedBlock(ZelFileLoader* loader, bool* overloaded) {
  if (loader != nullptr) loader->ReadTaggedBool(StreamTag("IIOM"), overloaded);
}

// Which of the six kinds the object is or derives from, as its class type
// code; -1 for none of them.
int KindOf(MemberInstance* object) {
  if (dynamic_cast<IItemFunction*>(object) != nullptr)
    return kClassTypeFunction;
  if (dynamic_cast<IItemText*>(object) != nullptr) return kClassTypeText;
  if (dynamic_cast<IItemValue*>(object) != nullptr) return kClassTypeValue;
  if (dynamic_cast<IItemVector*>(object) != nullptr) return kClassTypeVector;
  if (dynamic_cast<IItemMatrix*>(object) != nullptr) return kClassTypeMatrix;
  if (dynamic_cast<IItemChannel*>(object) != nullptr) return kClassTypeChannel;
  return -1;
}

}  // namespace

void* MemberInstance::operator new(size_t size) {
  return MemberInstancePool::Allocate(size);
}

void MemberInstance::operator delete(void* object, size_t size) {
  MemberInstancePool::Free(object, size);
}

// Room from the general allocator, which the sized delete gives back there.
void* MemberInstance::operator new(size_t size,
                                   const std::nothrow_t& nothrow) noexcept {
  return ::operator new(size, nothrow);
}

void MemberInstance::operator delete(void* object,
                                     const std::nothrow_t& nothrow) noexcept {
  ::operator delete(object, nothrow);
}

MemberInstance::MemberInstance() : overloaded_(false) {}

MemberInstance::~MemberInstance() = default;

MemberInstance* MemberInstance::Clone() { return nullptr; }

void MemberInstance::SaveData(ZelFileSaver* saver) {
  SaveOverloadedBlock(saver, overloaded_);
}

void MemberInstance::LoadData(ZelFileLoader* loader, Zel_ChannelGroup*) {
  LoadOverloadedBlock(loader, &overloaded_);
}

void MemberInstance::LoadSignature(ZelFileLoader* loader, Zel_ChannelGroup*) {
  LoadOverloadedBlock(loader, &overloaded_);
}

void MemberInstance::SaveSignature(ZelFileSaver* saver) {
  SaveOverloadedBlock(saver, overloaded_);
}

bool MemberInstance::GetOverloaded() { return overloaded_; }

void MemberInstance::SetOverloaded(bool overloaded) {
  overloaded_ = overloaded;
}

bool MemberInstance::IsSameType(MemberInstance* other) {
  return IsSameKind(other) && other->GetOverloaded() == GetOverloaded();
}

bool MemberInstance::IsSameKind(MemberInstance* other) {
  if (other == nullptr) return false;
  if (typeid(*other) == typeid(*this)) return true;
  const int kind = KindOf(this);
  return kind >= 0 && kind == KindOf(other);
}
