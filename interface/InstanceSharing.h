// Which instance records of an interface were made from which template
// record. A record made for a combination's class instance shares the
// per-combination objects of its template; when the template lets such an
// object go, exactly these records lose their entries for it, so that the
// cost is that of the records made from the template, not of all records.
//
// Records are known by their numbers; the records made from one template
// form a list threaded through an array indexed by record number, so that
// noting, forgetting and walking them costs no search and no allocation
// beyond the array's growth.
//
// Module-internal; owned by its Interface.
#ifndef INTERFACECREATION_INTERFACE_INSTANCESHARING_H_
#define INTERFACECREATION_INTERFACE_INSTANCESHARING_H_

#include <cstddef>
#include <vector>

class InstanceSharing {
 public:
  // Notes that the record was made from the template (a record is made
  // from one template at a time; noting it again changes nothing).
  void NoteMadeFrom(int templateNr, int recordNr) {
    if (templateNr < 0 || recordNr < 0 || templateNr == recordNr) return;
    Grow(templateNr > recordNr ? templateNr : recordNr);
    Links& record = links_[static_cast<size_t>(recordNr)];
    if (record.madeFrom == templateNr) return;
    Unlink(recordNr);
    Links& from = links_[static_cast<size_t>(templateNr)];
    record.madeFrom = templateNr;
    record.previous = -1;
    record.next = from.firstMade;
    if (from.firstMade >= 0) {
      links_[static_cast<size_t>(from.firstMade)].previous = recordNr;
    }
    from.firstMade = recordNr;
  }
  // Makes room for a record of this number (so that noting it cannot fail
  // for want of memory once the record is in place).
  void MakeRoomFor(int recordNr) {
    if (recordNr >= 0) Grow(recordNr);
  }
  // A record that goes: it shares nothing any more, and nothing shares
  // from it.
  void Forget(int recordNr) {
    if (recordNr < 0 || static_cast<size_t>(recordNr) >= links_.size()) return;
    Unlink(recordNr);
    Links& record = links_[static_cast<size_t>(recordNr)];
    for (int made = record.firstMade; made >= 0;) {
      Links& user = links_[static_cast<size_t>(made)];
      const int next = user.next;
      user = Links{-1, -1, -1, user.firstMade};
      made = next;
    }
    record.firstMade = -1;
  }
  // Calls visit(recordNr) for every record made from the template.
  template <typename Visit>
  void ForEachMadeFrom(int templateNr, Visit visit) const {
    if (templateNr < 0 || static_cast<size_t>(templateNr) >= links_.size()) {
      return;
    }
    for (int made = links_[static_cast<size_t>(templateNr)].firstMade;
         made >= 0; made = links_[static_cast<size_t>(made)].next) {
      visit(made);
    }
  }

 private:
  struct Links {
    int madeFrom = -1;  // the template this record was made from
    int previous = -1;  // the neighbours in that template's list
    int next = -1;
    int firstMade = -1;  // the first record made from this one
  };

  void Grow(int recordNr) {
    if (static_cast<size_t>(recordNr) >= links_.size()) {
      links_.resize(static_cast<size_t>(recordNr) + 1);
    }
  }
  void Unlink(int recordNr) {
    Links& record = links_[static_cast<size_t>(recordNr)];
    if (record.madeFrom < 0) return;
    if (record.previous >= 0) {
      links_[static_cast<size_t>(record.previous)].next = record.next;
    } else {
      links_[static_cast<size_t>(record.madeFrom)].firstMade = record.next;
    }
    if (record.next >= 0) {
      links_[static_cast<size_t>(record.next)].previous = record.previous;
    }
    record.madeFrom = record.previous = record.next = -1;
  }

  std::vector<Links> links_;
};

#endif  // INTERFACECREATION_INTERFACE_INSTANCESHARING_H_
