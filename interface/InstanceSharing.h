// Which instance records of an interface were made from which template
// record. A record made for a combination's class instance shares the
// per-combination objects of its template; when the template lets such an
// object go, exactly these records lose their entries for it, so that the
// cost is that of the records made from the template, not of all records.
//
// Module-internal; owned by its Interface.
#ifndef INTERFACECREATION_INTERFACE_INSTANCESHARING_H_
#define INTERFACECREATION_INTERFACE_INSTANCESHARING_H_

#include <unordered_map>
#include <unordered_set>

class InstanceSharing {
 public:
  void NoteMadeFrom(int templateNr, int recordNr) {
    madeFrom_[templateNr].insert(recordNr);
  }
  // A record that goes: it shares nothing any more, and nothing shares
  // from it.
  void Forget(int templateNr, int recordNr) {
    auto entry = madeFrom_.find(templateNr);
    if (entry != madeFrom_.end()) {
      entry->second.erase(recordNr);
      if (entry->second.empty()) madeFrom_.erase(entry);
    }
    madeFrom_.erase(recordNr);
  }
  // The records made from the template; null when there are none.
  const std::unordered_set<int>* MadeFrom(int templateNr) const {
    auto entry = madeFrom_.find(templateNr);
    return entry != madeFrom_.end() ? &entry->second : nullptr;
  }

 private:
  std::unordered_map<int, std::unordered_set<int>> madeFrom_;
};

#endif  // INTERFACECREATION_INTERFACE_INSTANCESHARING_H_
