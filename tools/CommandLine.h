// The command line of brindle: a command, its options and its operands, and
// the help texts made from the same tables (the usage, each command's
// --help, the manual page). Options may stand anywhere before "--" (after it
// every argument is an operand), take their value as the next argument or
// after "=", and "-" is an operand (standard input). Each option belongs to
// every command or to some; the parser checks that and the number of
// operands each command takes, and words a usage error as one line.
#ifndef BRINDLE_TOOLS_COMMANDLINE_H_
#define BRINDLE_TOOLS_COMMANDLINE_H_

#include <map>
#include <string>
#include <vector>

// What the help texts say of one command.
struct CommandHelp {
  const char* name;
  const char* synopsis;  // after "brindle "
  const char* summary;   // one line, for the list of commands
  const char* description;
  const char* exitStatus;
};

// What they say of one option.
struct OptionHelp {
  const char* name;
  const char* valueName;  // null for a flag
  const char* commands;   // the commands it belongs to, space-separated;
                          // null for every command
  const char* text;
};

class CommandLine {
 public:
  // Parses the arguments after the program name. Answers false, with the
  // problem in *problem, for a usage error.
  bool Parse(const std::vector<std::string>& args, std::string* problem);

  // True for "--help", "-h" anywhere before "--", the command "help", or
  // no command at all; GetCommand then names the command whose help is
  // asked for, or is empty for the usage of all.
  bool WantsHelp() const { return wantsHelp_; }
  // True for "--version" as the only argument.
  bool WantsVersion() const { return wantsVersion_; }
  const std::string& GetCommand() const { return command_; }
  const std::vector<std::string>& GetOperands() const { return operands_; }
  // Whether a flag such as "--json" was given.
  bool HasFlag(const std::string& name) const;
  // The value of an option such as "--out" (the last one given); empty
  // when it was not given.
  std::string GetValue(const std::string& name) const;
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> GetValues(const std::string& name) const;

  static const std::vector<CommandHelp>& Commands();
  static const std::vector<OptionHelp>& Options();
  // The usage of all commands, or the help of one (a known command).
  static std::string Usage();
  static std::string CommandUsage(const std::string& command);

 private:
  bool CheckCommand(std::string* problem) const;

  bool wantsHelp_ = false;
  bool wantsVersion_ = false;
  std::string command_;
  std::vector<std::string> operands_;
  std::map<std::string, std::vector<std::string>> options_;
};

#endif  // BRINDLE_TOOLS_COMMANDLINE_H_
