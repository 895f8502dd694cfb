/*
 * Refers to a public channel by pool name and channel name and finds it in the engine's groups
 * when it is asked for. GetFunctionChannel remembers the position and pointer of the channel that
 * FindPublicChannel returns; later calls only check that position and search again when it holds
 * something else. A new public name drops the binding, while a new pool name does not. The member
 * also owns a list of parameters that may have gaps, and storing or removing one raises a change
 * count. Loading puts parameters in through SetParameter, so they are cut and counted like any
 * others.
 */
#include "interfacecreation/IItemFunction.h"

#include <cctype>
#include <memory>

#include "brindle/ContextRenderCount.h"
#include "brindle/EngineInterface.h"
#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_ChannelGroup.h"
#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "core/StreamLists.h"

namespace {

constexpr const char* kNotAssigned = "Not assigned";
// Inclusive: positions 0 to 100 give 101 possible parameters.
constexpr int kMaxParameterIndex = 100;
constexpr size_t kNameBlockSize = 99;
constexpr size_t kParameterNameBlockSize = 79;
constexpr size_t kSearchNameSize = 80;

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // The cast matters because tolower is undefined for negative char values. Names of different
    // length end the loop where one terminator meets a character of the other.
    const int left = std::tolower(static_cast<unsigned char>(*a));
    const int right = std::tolower(static_cast<unsigned char>(*b));
    if (left != right) return false;
    if (left == 0) return true;
  }
}

// Names match when their first characters are equal exactly and the whole
// names are equal ignoring case.
bool NamesMatch(const char* a, const char* b) {
  // For example "Run" matches "RUN" but not "run".
  return a[0] == b[0] && EqualsIgnoringCase(a, b);
}

// A name block: the text up to its terminator, then zeros.
void SaveNameBlock(ZelFileSaver* saver, StreamTag tag, const char* name,
                   size_t blockSize) {
  // Room for the longest block and a terminator that is not saved. A blockSize above
  // kNameBlockSize would write past this array.
  char block[kNameBlockSize + 1];
  CopyTextIntoField(block, blockSize + 1, name);
  saver->SaveTaggedBlock(tag, block, blockSize);
}

// Reads a tagged name block into a field; the text always ends inside the
// field and the field keeps its old text when the tag is absent.
void LoadNameBlock(ZelFileLoader* loader, StreamTag tag, char* field,
                   size_t fieldSize) {
  loader->ReadTaggedText(tag, field, fieldSize);
}

}  // namespace

IItemFunction::IItemFunction()
    : functionGuid_(),
      poolName_(),
      publicName_(),
      isBound_(false),
      boundGroupIndex_(-1),
      boundChannelIndex_(-1),
      boundChannel_(nullptr),
      changeCount_(static_cast<int32_t>(GetTickCount())),
      userData_(0),
      functionIndex_(-1),
      registry_(FetchInterfaceRegistry()),
      notAssigned_(true),
      renderCount_(nullptr) {
  CopyNameField(poolName_, kNotAssigned);
  CopyNameField(publicName_, kNotAssigned);
}

IItemFunction::~IItemFunction() {
  delete renderCount_;
  renderCount_ = nullptr;
  // The list holds plain pointers, so the parameters are deleted here, and each position is
  // cleared so that the list keeps no pointer to a deleted one.
  for (int i = 0; i < parameters_.GetItemCount(); ++i) {
    delete static_cast<FunctionParameter*>(parameters_.GetItem(i));
    parameters_.SetItem(nullptr, i);
  }
  parameters_.ReleaseItems();
}

// Parameters, index, user data and binding stay behind. The setters also clear the clone's
// not-assigned state when a name is real, and the clone searches for its channel on its own first
// request.
MemberInstance* IItemFunction::Clone() {
  auto copy = std::make_unique<IItemFunction>();
  copy->SetFunctionGuid(functionGuid_);
  copy->SetPoolName(poolName_);
  copy->SetPublicName(publicName_);
  return copy.release();
}

// IIPC marks both the pool name and the parameter count, and IIPN both the public name and each
// parameter name. Only their order tells them apart, so LoadData must read in exactly this
// sequence.
void IItemFunction::SaveData(ZelFileSaver* saver) {
  MemberInstance::SaveData(saver);
  if (saver == nullptr) return;
  saver->SaveTaggedGuid(StreamTag("IIIT"), functionGuid_);
  SaveNameBlock(saver, "IIPC", poolName_, kNameBlockSize);
  SaveNameBlock(saver, "IIPN", publicName_, kNameBlockSize);
  const int count = GetParameterCount();
  saver->SaveTaggedInt32(StreamTag("IIPC"), count);
  for (int i = 0; i < count; ++i) {
    FunctionParameter* parameter = GetParameter(i);
    if (parameter == nullptr) {
      // Marks an empty position, so that the parameters after it keep their index when loaded.
      saver->SaveTag(StreamTag("IINI"));
      continue;
    }
    saver->SaveTaggedGuid(StreamTag("IIPT"), parameter->typeGuid);
    SaveNameBlock(saver, "IIPN", parameter->name, kParameterNameBlockSize);
  }
}

void IItemFunction::LoadData(ZelFileLoader* loader, Zel_ChannelGroup* group) {
  MemberInstance::LoadData(loader, group);
  if (loader == nullptr) return;
  loader->ReadTaggedGuid(StreamTag("IIIT"), &functionGuid_);
  // An optional block whose first byte replaces the overloaded flag read by the base class; an
  // empty block leaves that flag as it was.
  if (loader->GetInfoIfTag(StreamTag("IIFU"))) {
    unsigned char flag[8] = {};
    if (loader->CopyTagDataToPointer(flag, sizeof(flag)) >= 1) {
      overloaded_ = flag[0] != 0;
    }
  }
  LoadNameBlock(loader, "IIPC", poolName_, sizeof(poolName_));
  // The names went into the fields directly and not through the setters, so the not-assigned state
  // has to be updated here too.
  if (!EqualsIgnoringCase(poolName_, kNotAssigned)) notAssigned_ = false;
  LoadNameBlock(loader, "IIPN", publicName_, sizeof(publicName_));
  if (!EqualsIgnoringCase(publicName_, kNotAssigned)) notAssigned_ = false;

  int count = 0;
  ReadEntryCount(loader, "IIPC", &count);
  for (int i = 0; i < count; ++i) {
    if (loader->GetInfoIfTag(StreamTag("IIPT"))) {
      GUID type = {};
      loader->ReadGuid(&type);
      // Starts empty so that a type without a name block passes an empty name to SetParameter, not
      // a null one, which would keep an earlier name.
      char name[sizeof(FunctionParameter::name)] = {};
      LoadNameBlock(loader, "IIPN", name, sizeof(name));
      SetParameter(name, type, i);
    } else {
      loader->GetInfoIfTag(StreamTag("IINI"));
    }
  }
}

void IItemFunction::LoadSignature(ZelFileLoader* loader,
                                  Zel_ChannelGroup* group) {
  MemberInstance::LoadSignature(loader, group);
  if (loader == nullptr) return;
  loader->ReadTaggedGuid(StreamTag("IIIT"), &functionGuid_);
}

void IItemFunction::SaveSignature(ZelFileSaver* saver) {
  MemberInstance::SaveSignature(saver);
  if (saver == nullptr) return;
  saver->SaveTaggedGuid(StreamTag("IIIT"), functionGuid_);
}

bool IItemFunction::IsSameType(MemberInstance* other) {
  // The kind check must come first: the static cast below is valid only for another function
  // member.
  if (!IsSameKind(other) || !MemberInstance::IsSameType(other)) return false;
  return static_cast<IItemFunction*>(other)->GetFunctionGuid() ==
         GetFunctionGuid();
}

void IItemFunction::SetFunctionGuid(GUID guid) { functionGuid_ = guid; }

GUID IItemFunction::GetFunctionGuid() { return functionGuid_; }

char* IItemFunction::GetPoolName() { return poolName_; }

void IItemFunction::SetPoolName(const char* name) {
  if (name != nullptr) CopyNameField(poolName_, name);
  if (!EqualsIgnoringCase(poolName_, kNotAssigned)) notAssigned_ = false;
}

char* IItemFunction::GetPublicName() { return publicName_; }

void IItemFunction::SetPublicName(const char* name) {
  if (name != nullptr) CopyNameField(publicName_, name);
  // Dropped even when the name passed is null and the stored name stays.
  isBound_ = false;
  if (!EqualsIgnoringCase(publicName_, kNotAssigned)) notAssigned_ = false;
}

Zel_Channel* IItemFunction::GetFunctionChannel() {
  // A member with both names unassigned returns here without a trace message, unlike a search that
  // fails.
  if (notAssigned_ || globalEngine == nullptr) return nullptr;
  if (!isBound_) {
    Zel_Channel* channel = FindPublicChannel();
    if (channel == nullptr) {
      Report(Facility::kTrace, "Public not found poolName_", poolName_);
      Report(Facility::kTrace, "Public not found publicName_", publicName_);
      return nullptr;
    }
    Zel_ChannelGroup* group = channel->GetChannelGroup();
    boundChannelIndex_ = channel->GetChannelIDIndexNr();
    boundGroupIndex_ = group != nullptr ? group->GetGroupIndex() : -1;
    boundChannel_ = channel;
    isBound_ = true;
    if (renderCount_ != nullptr) renderCount_->IncreaseTreeCalculateCount();
    return channel;
  }
  // While bound, the channel is checked where it was found.
  Zel_ChannelGroup* group = globalEngine->GetChannelGroupAt(boundGroupIndex_);
  // The remembered pointer is only compared, not followed, so this holds even if the channel was
  // destroyed. The name is not compared again.
  if (group != nullptr &&
      group->GetChannel(boundChannelIndex_) == boundChannel_) {
    if (renderCount_ != nullptr) renderCount_->IncreaseTreeCalculateCount();
    return boundChannel_;
  }
  // Cleared before the call below, which then takes the search branch; otherwise it would repeat
  // this check without end.
  isBound_ = false;
  return GetFunctionChannel();
}

void IItemFunction::SetParameter(const char* name, GUID type, int index) {
  // As unsigned, -1 becomes 4294967295, so one comparison rejects negative indexes as well as
  // those above 100.
  if (static_cast<unsigned>(index) >
      static_cast<unsigned>(kMaxParameterIndex)) {
    return;
  }
  FunctionParameter* parameter = GetParameter(index);
  if (parameter == nullptr) {
    auto made = std::make_unique<FunctionParameter>();
    parameters_.SetItem(made.get(), index);
    parameter = made.release();
  }
  // A null name keeps the present one, while the type is replaced and the change counted in either
  // case.
  if (name != nullptr) CopyNameField(parameter->name, name);
  parameter->typeGuid = type;
  IncreaseChangeCount();
}

FunctionParameter* IItemFunction::GetParameter(int index) {
  return static_cast<FunctionParameter*>(parameters_.GetItem(index));
}

int IItemFunction::GetParameterCount() { return parameters_.GetItemCount(); }

void IItemFunction::RemoveParameter(int index) {
  FunctionParameter* parameter = GetParameter(index);
  if (parameter == nullptr) return;
  delete parameter;
  // The position is emptied, not closed up, so later parameters keep their indexes.
  parameters_.SetItem(nullptr, index);
  IncreaseChangeCount();
}

int IItemFunction::GetChangeCount() { return changeCount_; }

void IItemFunction::IncreaseChangeCount() {
  // The count starts at the tick count, which may already be near the top
  // of the range; it wraps like the tick count instead of overflowing.
  changeCount_ = static_cast<int32_t>(static_cast<uint32_t>(changeCount_) + 1u);
}

void IItemFunction::SetUserData(intptr_t userData) { userData_ = userData; }

intptr_t IItemFunction::GetUserData() { return userData_; }

void IItemFunction::SetFunctionIndex(int index) {
  functionIndex_ = index;
  if (registry_ != nullptr) registry_->SetFunctionMemberIndex(this, index);
}

int IItemFunction::GetFunctionIndex() { return functionIndex_; }

Zel_Channel* IItemFunction::FindPublicChannel() {
  if (globalEngine == nullptr) return nullptr;
  char wantedName[kSearchNameSize];
  // Both channel names go through fields of this size, so they are compared at the same length.
  CopyTextField(wantedName, publicName_);
  for (int g = 0; g < globalEngine->GetChannelGroupCount(); ++g) {
    Zel_ChannelGroup* group = globalEngine->GetChannelGroupAt(g);
    // Groups are tried in engine order and channels in list order; the first match wins. Only
    // groups with pool number 0 and channels of interface type 1 or 5 take part.
    if (group == nullptr || group->GetPoolNr() != 0) continue;
    const char* poolName = group->GetPoolName();
    if (poolName == nullptr || !NamesMatch(poolName, poolName_)) continue;
    for (int c = 0; c < group->GetChannelCount(); ++c) {
      Zel_Channel* channel = group->GetChannel(c);
      if (channel == nullptr) continue;
      const int interfaceType = channel->GetChannelInterfaceType();
      if (interfaceType != 1 && interfaceType != 5) continue;
      char channelName[kSearchNameSize];
      CopyTextField(channelName, channel->GetChannelName());
      if (!NamesMatch(channelName, wantedName)) continue;
      // Made at the first match and then reused; its name follows the channel found last.
      if (renderCount_ == nullptr) {
        renderCount_ = new ContextRenderCount();
        renderCount_->SetCRCS(globalEngine->GetRenderCountSingleton());
      }
      renderCount_->SetContextRenderCountName(channel->GetChannelName());
      return channel;
    }
  }
  return nullptr;
}
