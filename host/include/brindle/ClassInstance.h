// A class instance as the module that holds it sees it. Other modules
// implement it; the interface system only asks it for its number.
#ifndef BRINDLE_CLASSINSTANCE_H_
#define BRINDLE_CLASSINSTANCE_H_

class ClassInstance {
 public:
  // The number the interface registry gave this class instance when it was
  // created (RegisterClassInstance), or -1 when it has none.
  virtual int GetInstanceNr(int context) = 0;

 protected:
  ~ClassInstance() = default;
};

#endif  // BRINDLE_CLASSINSTANCE_H_
