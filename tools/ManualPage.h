// The manual page brindle(1), in troff's man macros, made from the same
// tables as the usage and each command's --help (CommandLine), so that the
// three cannot disagree. The build writes it with brindle_manual.
#ifndef BRINDLE_TOOLS_MANUALPAGE_H_
#define BRINDLE_TOOLS_MANUALPAGE_H_

#include <string>

std::string ManualPage(const std::string& version);

// Text as troff shows it literally: backslashes as \e, hyphens as \-, and a
// line that would start with a control character guarded by \&.
std::string TroffText(const std::string& text);

#endif  // BRINDLE_TOOLS_MANUALPAGE_H_
