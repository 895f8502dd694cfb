/*
 * Builds a troff manual page as one string, from fixed prose and the command and option tables of
 * CommandLine. The option table is walked once per command and once more at the end: an option
 * that names commands is listed under those, one that names none under OPTIONS, and OptionItem
 * formats both. Table text and the version go through TroffText on their way in, while the fixed
 * prose is already escaped by hand and would be escaped twice if it did too.
 */
#include "tools/ManualPage.h"

#include "tools/CommandLine.h"

std::string TroffText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // The guard is added after the loop, or its own backslash would be escaped as well: ".x" becomes
  // "\&.x".
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

namespace {

// .BI joins its arguments without a space, so the value's name is quoted with a leading one: --out
// with DIR gives .BI \-\-out " DIR".
std::string OptionItem(const OptionHelp& option) {
  // The name in bold, then its value's name in italics.
  std::string head = option.valueName == nullptr
                         ? ".TP\n.B " + TroffText(option.name)
                         : ".TP\n.BI " + TroffText(option.name) + " \" " +
                               TroffText(option.valueName) + "\"";
  return head + "\n" + TroffText(option.text) + "\n";
}

}  // namespace

std::string ManualPage(const std::string& version) {
  std::string page =
      ".TH BRINDLE 1 \"\" \"brindle " + TroffText(version) +
      "\" \"User Commands\"\n"
      ".SH NAME\n"
      "brindle \\- the command-line host of the InterfaceCreation module\n"
      ".SH SYNOPSIS\n"
      ".B brindle\n"
      "[\\fB\\-\\-module\\fR \\fIPATH\\fR] \\fICOMMAND\\fR [\\fIOPTIONS\\fR] "
      "[\\fIFILE\\fR...]\n"
      ".br\n"
      ".B brindle\n"
      "\\fICOMMAND\\fR \\fB\\-\\-help\\fR\n"
      ".br\n"
      ".B brindle \\-\\-version\n"
      ".SH DESCRIPTION\n"
      "brindle starts an engine, loads the InterfaceCreation module from its "
      "shared library through the plug\\-in manager, as the host does, and "
      "runs one command. "
      "A FILE of \\- is standard input. Options may stand anywhere before "
      "\\-\\-, and may also be written \\-\\-option=VALUE; every argument "
      "after \\-\\- is an operand.\n"
      ".SH COMMANDS\n";
  for (const CommandHelp& command : CommandLine::Commands()) {
    page += ".SS brindle " + TroffText(command.synopsis) + "\n" +
            TroffText(command.description) + "\n";
    for (const OptionHelp& option : CommandLine::Options()) {
      if (option.commands == nullptr) continue;
      // Spaces at both ends make the search match whole names only: "diff" is found in " dump diff
      // " but not in " differ ".
      const std::string list = std::string(" ") + option.commands + " ";
      if (list.find(std::string(" ") + command.name + " ") ==
          std::string::npos) {
        continue;
      }
      page += OptionItem(option);
    }
    // .PP ends the indentation of the option items, so that the exit status starts at the normal
    // margin.
    page += ".PP\nExit status: " + TroffText(command.exitStatus) + ".\n";
  }
  page += ".SH OPTIONS\n";
  for (const OptionHelp& option : CommandLine::Options()) {
    if (option.commands == nullptr) page += OptionItem(option);
  }
  page +=
      ".TP\n.BR \\-\\-help \", \" \\-h\n"
      "show the usage, or a command's help\n"
      ".TP\n.B \\-\\-version\nprint the version and exit\n"
      ".SH EXIT STATUS\n"
      "Each command's is given above: 0 is success; 2 is bad usage, and "
      "for diff and compat any trouble; 1 is a failure, and for diff and "
      "compat a difference or a lost value.\n"
      ".SH ENVIRONMENT\n"
      ".TP\n.B BRINDLE_MODULE\nthe module library, when \\-\\-module is not "
      "given\n"
      ".TP\n.B TMPDIR\nwhere demo makes its folder when \\-\\-out is not "
      "given\n"
      ".SH SEE ALSO\n"
      ".BR git (1),\n"
      ".BR dot (1);\n"
      "brindle.md and the JSON Schemas dump.schema.json, check.schema.json, "
      "diff.schema.json and compat.schema.json among the package's "
      "documents.\n";
  return page;
}
