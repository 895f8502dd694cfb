/*
 * Keeps one float, zero until set, and stores it as a tagged block behind the base member's data,
 * which loading reads in the same order.
 */
#include "interfacecreation/IItemValue.h"

#include <memory>

#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

IItemValue::IItemValue() : value_(0.0f) {}

IItemValue::~IItemValue() = default;

MemberInstance* IItemValue::Clone() {
  auto copy = std::make_unique<IItemValue>();
  copy->SetValue(value_);
  return copy.release();
}

void IItemValue::SaveData(ZelFileSaver* saver) {
  MemberInstance::SaveData(saver);
  if (saver == nullptr) return;
  // IItemVector can write its 12 bytes under this same tag, so the tag alone does not identify the
  // kind.
  saver->SaveTaggedBlock(StreamTag("IIVE"), &value_, sizeof(value_));
}

void IItemValue::LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) {
  MemberInstance::LoadData(loader, group);
  if (loader == nullptr) return;
  loader->ReadTaggedBlock(StreamTag("IIVE"), &value_, sizeof(value_));
}

float IItemValue::GetValue() { return value_; }

void IItemValue::SetValue(float value) { value_ = value; }
