// A signature list (Interface::LoadInterfaceSignature) held by the code that
// reads with it. The holder gives the list back through the interface's
// ReleaseSignature when it goes, also when a read throws; Release hands the
// list on instead.
#ifndef INTERFACECREATION_CORE_SIGNATURELIST_H_
#define INTERFACECREATION_CORE_SIGNATURELIST_H_

#include <memory>

#include "brindle/Zel_List.h"
#include "interfacecreation/Interface.h"

class SignatureList {
 public:
  // A new empty list.
  explicit SignatureList(Interface* iface)
      : SignatureList(iface, std::make_unique<Zel_List>().release()) {}
  // Takes over a list the interface made (null is allowed).
  SignatureList(Interface* iface, Zel_List* list)
      : iface_(iface), list_(list) {}
  SignatureList(const SignatureList&) = delete;
  SignatureList& operator=(const SignatureList&) = delete;
  ~SignatureList() {
    if (list_ != nullptr) iface_->ReleaseSignature(list_);
  }

  Zel_List* get() const { return list_; }
  Zel_List* operator->() const { return list_; }
  [[nodiscard]] Zel_List* Release() {
    Zel_List* list = list_;
    list_ = nullptr;
    return list;
  }

 private:
  Interface* iface_;
  Zel_List* list_;
};

#endif  // INTERFACECREATION_CORE_SIGNATURELIST_H_
