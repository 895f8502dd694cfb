// Readable names and values of the module's type numbers and value objects,
// shared by the demo and the stream decoder.
#ifndef BRINDLE_TOOLS_DESCRIBE_H_
#define BRINDLE_TOOLS_DESCRIBE_H_

#include <string>

#include "brindle/Platform.h"

class MemberInstance;

// "value, per instance" and the like; "unknown" outside the table.
std::string ItemTypeName(int itemType);
// "function", "text", "value", "vector", "matrix", "channel" or "unknown".
std::string ClassTypeName(int classType);
// "shared", "per combination", "per instance" or "unknown".
std::string EnvTypeName(int envType);
// The name of a channel type: the plug-in manager's record when an engine
// runs, else the host's and the module's own types; "unknown" otherwise.
std::string ChannelTypeName(const GUID& typeGuid);
// A float the way the tools print numbers: shortest form, no trailing zeros.
std::string FormatNumber(float number);
// Text in double quotes, with control bytes and quotes escaped.
std::string QuoteText(const char* text, size_t maxLength);
// The value a value object holds, as one short line; "none" for null.
std::string DescribeValue(MemberInstance* value, int classType);

#endif  // BRINDLE_TOOLS_DESCRIBE_H_
