// The text form of a GUID, for messages and tools. Kept apart from
// Platform.h, which the module's public headers include and which therefore
// uses no part of the C++ standard library.
#ifndef BRINDLE_GUIDTEXT_H_
#define BRINDLE_GUIDTEXT_H_

#include <string>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex digits.
BRINDLE_API std::string GuidToString(const GUID& guid);

#endif  // BRINDLE_GUIDTEXT_H_
