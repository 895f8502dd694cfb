#include "tools/CommandLine.h"

#include <algorithm>
#include <cstring>

namespace {

struct OptionInfo {
  const char* name;
  bool takesValue;
  const char* command;  // the command it belongs to; null for every one
};

constexpr OptionInfo kOptions[] = {
    {"--module", true, nullptr},     {"--out", true, "demo"},
    {"--json", false, "dump"},       {"--hex", false, "dump"},
    {"--no-offsets", false, "dump"}, {"--svg", false, "graph"},
};

struct CommandInfo {
  const char* name;
  size_t leastOperands;
  size_t mostOperands;
  const char* operandWords;  // for the message about a wrong count
};

constexpr CommandInfo kCommands[] = {
    {"demo", 0, 0, "no FILE"},
    {"dump", 1, 1, "one FILE"},
    {"check", 1, SIZE_MAX, "at least one FILE"},
    {"graph", 1, SIZE_MAX, "at least one FILE"},
};

const OptionInfo* FindOption(const std::string& name) {
  for (const OptionInfo& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

const CommandInfo* FindCommand(const std::string& name) {
  for (const CommandInfo& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

}  // namespace

bool CommandLine::Parse(const std::vector<std::string>& args,
                        std::string* problem) {
  // Help wins over every other word, so that it can be asked for by adding
  // it to any command line.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      wantsHelp_ = true;
      return true;
    }
  }
  // So does the version, which stands alone.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg != "--version") continue;
    if (args.size() != 1) {
      *problem = "--version takes no command or other option";
      return false;
    }
    wantsVersion_ = true;
    return true;
  }
  std::vector<std::string> words;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    const OptionInfo* option =
        arg.compare(0, 2, "--") == 0 ? FindOption(name) : nullptr;
    if (option == nullptr) {
      *problem = "unknown option " + name;
      return false;
    }
    if (!option->takesValue) {
      if (equals != std::string::npos) {
        *problem = name + " takes no value";
        return false;
      }
      options_[name] = "";
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (value.empty()) {
      *problem = name + " needs a value";
      return false;
    }
    options_[name] = value;
  }
  if (!words.empty()) {
    command_ = words.front();
    operands_.assign(words.begin() + 1, words.end());
  }
  if (command_.empty() || command_ == "help") {
    wantsHelp_ = true;
    return true;
  }
  return CheckCommand(problem);
}

bool CommandLine::CheckCommand(std::string* problem) const {
  const CommandInfo* command = FindCommand(command_);
  if (command == nullptr) {
    *problem = "unknown command " + command_;
    return false;
  }
  for (const auto& [name, value] : options_) {
    const OptionInfo* option = FindOption(name);
    if (option->command != nullptr && command_ != option->command) {
      *problem =
          name + " is an option of " + option->command + ", not of " + command_;
      return false;
    }
  }
  if (operands_.size() < command->leastOperands ||
      operands_.size() > command->mostOperands) {
    *problem = command_ + " takes " + command->operandWords + ", given " +
               std::to_string(operands_.size());
    return false;
  }
  if (std::count(operands_.begin(), operands_.end(), "-") > 1) {
    *problem = "standard input (-) can be read only once";
    return false;
  }
  return true;
}

bool CommandLine::HasFlag(const std::string& name) const {
  return options_.count(name) > 0;
}

std::string CommandLine::GetValue(const std::string& name) const {
  auto found = options_.find(name);
  return found == options_.end() ? "" : found->second;
}
