// The command line of brindle: a command, its options and its operands.
// Options may stand anywhere before "--" (after it every argument is an
// operand), take their value as the next argument or after "=", and "-" is
// an operand (standard input). Each option belongs to every command or to
// one; the parser checks that and the number of operands each command
// takes, and words a usage error as one line.
#ifndef BRINDLE_TOOLS_COMMANDLINE_H_
#define BRINDLE_TOOLS_COMMANDLINE_H_

#include <map>
#include <string>
#include <vector>

class CommandLine {
 public:
  // Parses the arguments after the program name. Answers false, with the
  // problem in *problem, for a usage error.
  bool Parse(const std::vector<std::string>& args, std::string* problem);

  // True for "--help", "-h" anywhere before "--", the command "help", or
  // no command at all.
  bool WantsHelp() const { return wantsHelp_; }
  // True for "--version" as the only argument.
  bool WantsVersion() const { return wantsVersion_; }
  const std::string& GetCommand() const { return command_; }
  const std::vector<std::string>& GetOperands() const { return operands_; }
  // Whether a flag such as "--json" was given.
  bool HasFlag(const std::string& name) const;
  // The value of an option such as "--out"; empty when it was not given.
  std::string GetValue(const std::string& name) const;

 private:
  bool CheckCommand(std::string* problem) const;

  bool wantsHelp_ = false;
  bool wantsVersion_ = false;
  std::string command_;
  std::vector<std::string> operands_;
  std::map<std::string, std::string> options_;
};

#endif  // BRINDLE_TOOLS_COMMANDLINE_H_
