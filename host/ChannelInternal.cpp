/*
 * Adds a channel and the channels it directly depends on to a caller's list, leaving out those
 * already there.
 */
#include "brindle/ChannelInternal.h"

#include "brindle/Zel_Channel.h"
#include "brindle/Zel_List.h"

namespace {

void AddOnce(Zel_List* list, Zel_Channel* channel) {
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItem(i) == channel) {
      return;
    }
  }
  list->AddItemOrNULL(channel);
}

}  // namespace

void ChannelInternal::GetChannelDepenency(Zel_Channel* channel,
                                          Zel_List* list) {
  if (channel == nullptr || list == nullptr) {
    return;
  }
  AddOnce(list, channel);
  // Only one level is followed: a dependency's own dependencies are not visited, so channels that
  // depend on each other cannot cause endless recursion.
  const Zel_List& dependencies = channel->GetDependencies();
  for (int i = 0; i < dependencies.GetItemCount(); ++i) {
    Zel_Channel* dependency =
        static_cast<Zel_Channel*>(dependencies.GetItem(i));
    if (dependency != nullptr) {
      AddOnce(list, dependency);
    }
  }
}
