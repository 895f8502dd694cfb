#include "interfacecreation/MemberInstance.h"

#include <typeinfo>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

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

}  // namespace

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
  return other != nullptr && typeid(*other) == typeid(*this);
}
