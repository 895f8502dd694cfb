// What a channel is told about the child it is asked for.
#ifndef BRINDLE_CHILDINFO_H_
#define BRINDLE_CHILDINFO_H_

struct ChildInfo {
  int childIndex = -1;
};

#endif  // BRINDLE_CHILDINFO_H_
