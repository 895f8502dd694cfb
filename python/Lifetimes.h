// Which objects of the engine a script still holds wrappers for, and whether
// each of them still exists. Every wrapper of an object shares one Life with
// the others of the same object; the engine's session ends a Life when it
// destroys the object (a removed member, interface, combination or class
// instance), and all of them when the engine closes, so that a wrapper
// raises on use instead of reaching freed memory.
//
// Objects are known by address. An address is forgotten when its Life ends,
// so a new object made later at the same address gets a Life of its own and
// the old wrappers stay ended.
#ifndef BRINDLE_PYTHON_LIFETIMES_H_
#define BRINDLE_PYTHON_LIFETIMES_H_

#include <memory>
#include <string>
#include <unordered_map>

struct Life {
  const char* kind = "";  // "member", "interface", ... for messages
  bool alive = true;
  std::string gone;  // why it is gone, the text the wrapper raises with
};

class Lifetimes {
 public:
  // The Life of the object, made on first use.
  std::shared_ptr<Life> Of(const void* object, const char* kind);
  // Ends the object's Life, if it has one: `why` says what happened to it.
  void End(const void* object, std::string why);
  // Ends every Life; each one's text is its kind and `why` ("interface of a
  // closed engine").
  void EndAll(const std::string& why);

 private:
  std::unordered_map<const void*, std::shared_ptr<Life>> lives_;
};

#endif  // BRINDLE_PYTHON_LIFETIMES_H_
