// What a wrapper keeps of one object of the engine: the object's address,
// its Life (Lifetimes.h) and the session, which it keeps from going while
// the wrapper lives. Get() answers the object only while its Life lasts and
// otherwise throws ObjectGone with the reason, so a wrapper never reaches a
// destroyed object. Raw() answers an object already checked with Get().
#ifndef BRINDLE_PYTHON_HANDLE_H_
#define BRINDLE_PYTHON_HANDLE_H_

#include <memory>

#include "python/Errors.h"
#include "python/Lifetimes.h"
#include "python/Session.h"

template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::shared_ptr<Session> session, T* object, const char* kind)
      : session_(std::move(session)),
        life_(session_->GetLives().Of(object, kind)),
        object_(object) {}

  T* Get() const {
    if (!life_->alive) throw ObjectGone(life_->gone);
    return object_;
  }
  T* Raw() const { return object_; }
  bool Alive() const { return life_->alive; }
  const std::string& Gone() const { return life_->gone; }
  const std::shared_ptr<Session>& GetSession() const { return session_; }

  // Wrappers of one object share its Life; an object made later at the
  // same address has another.
  bool operator==(const Handle& other) const { return life_ == other.life_; }
  const void* Identity() const { return life_.get(); }

 private:
  std::shared_ptr<Session> session_;
  std::shared_ptr<Life> life_;
  T* object_ = nullptr;
};

#endif  // BRINDLE_PYTHON_HANDLE_H_
