#include "interfacecreation/IItemText.h"

#include <cstring>
#include <memory>

#include "brindle/EngineInterface.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/ZelLoadState.h"
#include "brindle/Zel_TextChannel.h"

namespace {

// A new text channel from the engine, or null. A channel the engine made of
// another type is not a text channel and is destroyed again.
Zel_Channel* MakeTextChannel() {
  if (globalEngine == nullptr) return nullptr;
  Zel_Channel* channel =
      globalEngine->CreateChannelOfType(kTextChannelTypeGuid, 0, 0);
  if (channel != nullptr &&
      channel->GetChannelType().typeGuid != kTextChannelTypeGuid) {
    delete channel;
    channel = nullptr;
  }
  return channel;
}

Zel_TextChannel* AsText(Zel_Channel* channel) {
  return static_cast<Zel_TextChannel*>(channel);
}

}  // namespace

IItemText::IItemText() : textChannel_(MakeTextChannel()) {}

IItemText::~IItemText() {
  delete textChannel_;
  textChannel_ = nullptr;
}

MemberInstance* IItemText::Clone() {
  auto copy = std::make_unique<IItemText>();
  const char* text = GetText();
  copy->SetText(text);
  // A copy made for a load is charged to it with its record; its text, as
  // it is copied.
  (void)ZelLoadState::ChargeRunning(text != nullptr ? std::strlen(text) : 0);
  return copy.release();
}

void IItemText::SaveData(ZelFileSaver* saver) {
  MemberInstance::SaveData(saver);
  if (saver == nullptr || textChannel_ == nullptr) return;
  textChannel_->SaveChannel(*saver);
}

void IItemText::LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) {
  MemberInstance::LoadData(loader, group);
  if (loader == nullptr || textChannel_ == nullptr) return;
  // The text keeps the bytes it reads, charged to the load.
  const uint64_t before = loader->GetBufferPosition();
  textChannel_->LoadChannel(*loader, nullptr);
  (void)loader->GetLoadState().Charge(loader->GetBufferPosition() - before);
}

int IItemText::TextCall1() {
  return textChannel_ != nullptr ? AsText(textChannel_)->GetTextLength() : 0;
}

int IItemText::TextCall2(int line, char* out, int room) {
  return textChannel_ != nullptr
             ? AsText(textChannel_)->GetLine(line, out, room)
             : 0;
}

const char* IItemText::GetText() {
  return textChannel_ != nullptr ? AsText(textChannel_)->GetText() : nullptr;
}

void IItemText::SetText(const char* text) {
  if (textChannel_ != nullptr) AsText(textChannel_)->SetText(text);
}

int IItemText::TextCall6(const char* needle) {
  return textChannel_ != nullptr
             ? AsText(textChannel_)->CountOccurrences(needle)
             : 0;
}
