/*
 * Keeps an interface's identity and registration, and a snapshot of its members that instance code
 * reads instead of asking each member. ViewOf and ClassTypes share that snapshot: when
 * memberChangeCount or the number of slots differs from the last reading, ReadMemberViews fills
 * both arrays again. Code that changes a member must therefore call NoteMemberChange. Registration
 * and release also count id changes of an interface that combinations hold, since those find it by
 * id.
 */
#include "interface/InterfaceImpl.h"

#include "brindle/InterfaceRegistry.h"
#include "brindle/Invariant.h"
#include "core/CombinationDirectory.h"
#include "core/ExactDelete.h"
#include "core/InterfaceIdChanges.h"
#include "core/ModuleServices.h"
#include "core/NameField.h"
#include "interface/InstanceSharing.h"
#include "interface/MemberChanges.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceMember.h"

InterfaceImpl::InterfaceImpl()
    : uniqueId_(-1),
      name_(),
      registry_(FetchInterfaceRegistry()),
      interfaceCreation_(nullptr),
      guid_(),
      interfaceCreationGuid_(),
      isPrivate_(false),
      sharing_(new InstanceSharing()) {
  SetName("No Name");
  CoCreateGuid(&guid_);
}

InterfaceImpl::~InterfaceImpl() {
  // Combinations of other channels may still hold this interface.
  CombinationDirectory::ReleaseInterface(this);
  // RemoveInstance, reached from Release, still walks and unlinks the sharing lists, so sharing_
  // has to outlive this call.
  InterfaceImpl::Release();
  delete sharing_;
}

void InterfaceImpl::Initialize() {
  if (registry_ == nullptr) return;
  // Only a real change is counted: a held interface going from -1 to 5 adds one, while registering
  // again and getting 5 adds nothing.
  const int32_t id = registry_->RegisterInterface(this);
  // Combinations that hold the interface find its position by its id.
  if (id != uniqueId_ && CombinationDirectory::IsHeld(this)) {
    ++interfaceIdChangeCount;
  }
  uniqueId_ = id;
}

void InterfaceImpl::Release() {
  // Detached links also leave the list: a link without a cache manager can
  // no longer find this interface to take itself out before it is destroyed.
  for (int i = 0; i < cacheLinks_.GetItemCount(); ++i) {
    auto* link = static_cast<InterfaceCacheLink*>(cacheLinks_.GetItem(i));
    if (link == nullptr) continue;
    cacheLinks_.SetItem(nullptr, i);
    link->SetCacheManager(nullptr);
  }
  // Records go before the members because letting a value go also invalidates it in its member's
  // cache manager.
  for (int i = 0; i < instances_.GetItemCount(); ++i) RemoveInstance(i);
  // Tested before the id is reset, as afterwards the id would be -1 in every case. An interface
  // that was never registered counts no change.
  if (uniqueId_ != -1 && CombinationDirectory::IsHeld(this)) {
    ++interfaceIdChangeCount;
  }
  uniqueId_ = -1;
  if (registry_ != nullptr) registry_->UnregisterInterface(this);
  for (int i = 0; i < members_.GetItemCount(); ++i) {
    DeleteExact(static_cast<InterfaceMember*>(members_.GetItem(i)));
  }
  members_.ReleaseItems();
  // The views still point at the members just deleted; noting the change makes the next ViewOf
  // read them again.
  NoteMemberChange();
}

int InterfaceImpl::GetUniqueId() { return uniqueId_; }

char* InterfaceImpl::GetName() { return name_; }

void InterfaceImpl::SetName(const char* name) { CopyName(name_, name); }

int InterfaceImpl::GetMemberCount() { return members_.GetItemCount(); }

InterfaceMember* InterfaceImpl::GetMember(int memberNr) {
  return static_cast<InterfaceMember*>(members_.GetItem(memberNr));
}

int InterfaceImpl::GetMemberNrType(int memberNr) {
  const MemberView* view = ViewOf(memberNr);
  return view != nullptr ? view->classType : -1;
}

// ViewOf(0) is called for its refresh, which happens even when there are no slots. The array holds
// one entry per slot, and the pointer is good only until the next rereading, which may move the
// storage.
const int32_t* InterfaceImpl::ClassTypes() {
  ViewOf(0);
  BRINDLE_INDEX_CHECK([&] {
    for (int m = 0; m < GetMemberCount(); ++m) {
      if (!ViewMatchesMember(m)) return false;
    }
    return true;
  }());
  return memberClassTypes_.data();
}

// Indexes both arrays unchecked, so the slot must be in range and the views already read. An empty
// slot matches only with null pointers and -1 for both types.
bool InterfaceImpl::ViewMatchesMember(int memberNr) {
  const size_t slot = static_cast<size_t>(memberNr);
  const MemberView& view = memberViews_[slot];
  if (memberClassTypes_[slot] != view.classType) return false;
  InterfaceMember* member = GetMember(memberNr);
  if (member == nullptr) {
    return view.member == nullptr && view.internalInstance == nullptr &&
           view.cache == nullptr && view.envType == -1 && view.classType == -1;
  }
  return view.member == member &&
         view.internalInstance == member->GetInternalInstance() &&
         view.cache == member->GetMemberCacheManager() &&
         view.envType == member->GetEnvType() &&
         view.classType == member->GetClassType();
}

// The refresh comes before the range test, which ClassTypes relies on. With three slots, 0 to 2
// answer a view and 3 or -1 answers null. The counter is not kept per interface, so a change in
// another interface also causes a rereading here.
const InterfaceImpl::MemberView* InterfaceImpl::ViewOf(int memberNr) {
  const int count = members_.GetItemCount();
  if (memberViewsAt_ != memberChangeCount ||
      memberViews_.size() != static_cast<size_t>(count)) {
    ReadMemberViews(count);
  }
  if (memberNr < 0 || memberNr >= count) return nullptr;
  BRINDLE_INDEX_CHECK(ViewMatchesMember(memberNr));
  return &memberViews_[static_cast<size_t>(memberNr)];
}

void InterfaceImpl::ReadMemberViews(int count) {
  memberViews_.resize(static_cast<size_t>(count));
  memberClassTypes_.resize(static_cast<size_t>(count));
  for (int m = 0; m < count; ++m) {
    InterfaceMember* member = GetMember(m);
    memberViews_[static_cast<size_t>(m)] =
        member != nullptr
            ? MemberView{member, member->GetInternalInstance(),
                         member->GetMemberCacheManager(), member->GetEnvType(),
                         member->GetClassType()}
            : MemberView{nullptr, nullptr, nullptr, -1, -1};
    memberClassTypes_[static_cast<size_t>(m)] =
        memberViews_[static_cast<size_t>(m)].classType;
  }
  // Stamped once both arrays are filled; until the counter or the slot count moves, later lookups
  // ask no member anything.
  memberViewsAt_ = memberChangeCount;
}

InterfaceDef InterfaceImpl::GetInterfaceDef() {
  InterfaceDef def;
  def.interfaceGuid = guid_;
  def.interfaceCreationGuid = interfaceCreationGuid_;
  return def;
}

// Set the owner before any record copies a value: CopyPool takes the channel's shared pool only if
// the owner is known at the first copy, and keeps that choice for life.
void InterfaceImpl::SetInterfaceCreationGuid(GUID guid,
                                             InterfaceCreation* owner) {
  interfaceCreationGuid_ = guid;
  interfaceCreation_ = owner;
}

void InterfaceImpl::SetInterfaceIsPrivate(bool isPrivate) {
  isPrivate_ = isPrivate;
}

bool InterfaceImpl::GetInterfaceIsPrivate() { return isPrivate_; }

InterfaceCreation* InterfaceImpl::GetInterfaceCreation() {
  return interfaceCreation_;
}
