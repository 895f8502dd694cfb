#include "interfacecreation/IItemVector.h"

#include <memory>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

IItemVector::IItemVector() = default;

IItemVector::~IItemVector() = default;

MemberInstance* IItemVector::Clone() {
  auto copy = std::make_unique<IItemVector>();
  copy->SetVector(vector_);
  return copy.release();
}

void IItemVector::SaveData(ZelFileSaver* saver) {
  MemberInstance::SaveData(saver);
  if (saver == nullptr) return;
  saver->SaveRawDataOrTaggedBlock(StreamTag("IIVE"), &vector_, sizeof(vector_));
}

void IItemVector::LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) {
  MemberInstance::LoadData(loader, group);
  if (loader == nullptr) return;
  // The stored form is 12 raw bytes; a tagged 12-byte block is also taken.
  // Only the tag with a 12-byte block counts as the tagged form, so that a
  // raw x whose bytes spell the tag still reads as a number. A value whose
  // raw bytes are the tag and that size is saved in the tagged form.
  if (loader->IsTaggedBlockNext(StreamTag("IIVE"), sizeof(vector_))) {
    loader->ReadTaggedBlock(StreamTag("IIVE"), &vector_, sizeof(vector_));
    return;
  }
  VectorValue stored;
  if (loader->ReadRawData(&stored, sizeof(stored))) vector_ = stored;
}

VectorValue IItemVector::GetVector() { return vector_; }

void IItemVector::SetVector(VectorValue vector) { vector_ = vector; }
