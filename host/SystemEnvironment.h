// Host-internal, for the per-platform sources of brindle/System.h: an
// environment with entries added or replaced, as RunProcess gives a child.
#ifndef BRINDLE_HOST_SYSTEMENVIRONMENT_H_
#define BRINDLE_HOST_SYSTEMENVIRONMENT_H_

#include <string>
#include <vector>

namespace brindle_system {

// `entries` ("NAME=value") with each of `added` replacing the entries of its
// name, or appended when there is none. Names compare exactly, or ignoring
// ASCII case where the system does (Windows).
std::vector<std::string> WithEntries(std::vector<std::string> entries,
                                     const std::vector<std::string>& added,
                                     bool namesIgnoreCase);

}  // namespace brindle_system

#endif  // BRINDLE_HOST_SYSTEMENVIRONMENT_H_
