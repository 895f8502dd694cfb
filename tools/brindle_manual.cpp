// Writes the manual page brindle(1) to standard output (the build keeps it
// as brindle.1).
#include <iostream>

#include "tools/ManualPage.h"

int main() {
  std::cout << ManualPage(BRINDLE_VERSION);
  return std::cout.good() ? 0 : 1;
}
