/*
 * Keeps one shared Life per object address and marks it ended, with the reason, for wrappers that
 * still hold it.
 */
#include "python/Lifetimes.h"

std::shared_ptr<Life> Lifetimes::Of(const void* object, const char* kind) {
  std::shared_ptr<Life>& life = lives_[object];
  if (life == nullptr) {
    life = std::make_shared<Life>();
    life->kind = kind;
  }
  return life;
}

void Lifetimes::End(const void* object, std::string why) {
  auto found = lives_.find(object);
  if (found == lives_.end()) return;
  found->second->alive = false;
  found->second->gone = std::move(why);
  // Wrappers share the Life, so they can still read its text afterwards.
  lives_.erase(found);
}

void Lifetimes::EndAll(const std::string& why) {
  for (auto& [object, life] : lives_) {
    life->alive = false;
    life->gone = std::string(life->kind) + " " + why;
  }
  lives_.clear();
}
