/*
 * Keeps the commands and options of brindle in tables, lays help texts out from them and checks a
 * command line against them. Parse looks for a request for help or the version first, then sorts
 * the arguments into words and options, and leaves to CheckCommand the tests that need the command
 * to be known. FindOption, FindCommand and BelongsTo answer from the tables for both the parser
 * and the help. Usage and CommandUsage lay their text out through Entry and Wrap. The outcome
 * stays in the object, so HasFlag, GetValue and GetValues have something to answer only after
 * Parse has run.
 */
#include "tools/CommandLine.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

// The order here is the order Usage lists the commands in. A name must be spelled the same in
// kOperandCounts and in the command lists of kOptionHelp, because they are matched as text. The
// word "help" has no entry: Parse handles it and Usage prints its line by hand.
const std::vector<CommandHelp> kCommandHelp = {
    {"demo", "demo [--out DIR]",
     "build an example project, save it, load it back",
     "Builds a small project with the module, shows what it holds, saves it "
     "as channel-group files and class instances (into DIR, made when "
     "missing, else a new folder under $TMPDIR), loads them into a fresh "
     "engine and shows what came back.",
     "0 success; 1 a step failed (a file could not be written, the module "
     "could not be loaded, memory ran out); 2 bad usage"},
    {"dump", "dump [--json] [--hex] [--no-offsets] [--groups FILE]... FILE",
     "print a channel-group file (or saved class instances) as a tree",
     "Prints the tagged stream of a channel-group file, or of saved class "
     "instances, as an indented tree: one line per item with its offset, "
     "tag, what it stands for and its value. Damage is marked with \"!\". "
     "Class instances saved without signatures are read by the definitions "
     "of the group files given with --groups, as the module reads them.",
     "0 the file decoded whole; 1 it is damaged, of another format or could "
     "not be read, or output could not be written, or memory ran out; 2 bad "
     "usage"},
    {"check", "check [--json] [--groups FILE]... FILE...",
     "load files into a fresh engine and report on each",
     "Loads the files into a fresh engine, in order, each channel-group file "
     "into a group of its own, and reports per file whether it loaded, its "
     "channels, the damage the decoder found and every message the load "
     "sent, then a summary that names what a failed load lacked. A file of "
     "saved class instances is loaded through the module into class "
     "instances of the combination it belongs to, among the groups of "
     "--groups and the files before it.",
     "0 every file loaded and none is damaged; 1 otherwise, or the module "
     "could not be loaded, or output could not be written, or memory ran "
     "out; 2 bad usage"},
    {"graph", "graph [--svg] FILE...",
     "draw the files' interfaces and combinations as a Graphviz diagram",
     "Loads the files as check does and prints the project's types as a "
     "Graphviz DOT diagram: a cluster per file, a table per interface and "
     "per combination, an edge from each position to the interface it "
     "holds.",
     "0 every file loaded whole and the diagram was printed; 1 otherwise "
     "(what did load is still drawn), or memory ran out; 2 bad usage"},
    {"diff", "diff [--json] [--git] A B",
     "show what changed between two channel-group files",
     "Compares two channel-group files (or two files of saved class "
     "instances) as a user sees them: interfaces, members, combinations, "
     "positions, defaults, template values and class-instance values, "
     "added, removed or changed. Interfaces and combinations are matched by "
     "GUID, members by slot and positions by number, so a rename is a "
     "change. With --git the operands are those git gives an external diff "
     "driver (PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE, or "
     "PATH alone for an unmerged path), /dev/null stands for a file that is "
     "not there, and a difference exits 0 as git expects.",
     "0 the files are equal (with --git: compared); 1 they differ; 2 "
     "trouble: bad usage, a file that cannot be read, is of another format "
     "or is damaged, memory that ran out"},
    {"compat", "compat [--json] OLD NEW",
     "tell which stored values a changed interface keeps, drops or resets",
     "For data saved with OLD's definitions and loaded with NEW's, tells "
     "which stored values the module's signature rules keep, which they "
     "drop or reset to the default, and why, by combination, position and "
     "member. OLD and NEW are each a file or a folder of files: "
     "channel-group files, and in OLD also files of saved class instances, "
     "whose stored values are then judged one by one.",
     "0 every stored value is kept; 1 some value is reset, dropped or "
     "misread; 2 trouble: bad usage, a file that cannot be read, is of "
     "another format or is damaged, memory that ran out"},
};

// FindOption accepts just these names, so an option missing here is reported as unknown. --help,
// -h and --version are absent because Parse deals with them before it consults the table, and the
// help functions add their lines by hand.
const std::vector<OptionHelp> kOptionHelp = {
    {"--module", "PATH", nullptr,
     "the module library to load; default: $BRINDLE_MODULE, "
     "else " BRINDLE_MODULE_FILE_NAME
     " beside this program or in " BRINDLE_LIBRARY_DIR_FROM_PROGRAM
     " from it (an installed tree)"},
    {"--out", "DIR", "demo", "the folder the files go into"},
    {"--json", nullptr, "dump check diff compat",
     "JSON for scripts, as the command's JSON Schema among the docs "
     "(COMMAND.schema.json) describes it"},
    {"--hex", nullptr, "dump", "unknown and damaged blocks in full"},
    {"--no-offsets", nullptr, "dump", "without the offset column, for diffs"},
    {"--groups", "FILE", "dump check",
     "a channel-group file whose definitions class instances are read by; "
     "may be given more than once"},
    {"--svg", nullptr, "graph", "rendered by Graphviz's dot"},
    {"--git", nullptr, "diff", "take the operands git gives a diff driver"},
};

// Both bounds are inclusive, and the command word itself is not counted.
struct OperandCount {
  const char* command;
  size_t least;
  size_t most;
  const char* words;  // for the message about a wrong count
};

// SIZE_MAX stands for no upper limit. A command without a row would pass CheckCommand with any
// number of operands, since the search there simply finds nothing to compare. The row of diff is
// not used when --git is given.
constexpr OperandCount kOperandCounts[] = {
    {"demo", 0, 0, "no FILE"},
    {"dump", 1, 1, "one FILE"},
    {"check", 1, SIZE_MAX, "at least one FILE"},
    {"graph", 1, SIZE_MAX, "at least one FILE"},
    {"diff", 2, 2, "two FILEs"},
    {"compat", 2, 2, "OLD and NEW"},
};

// Matches the whole name, so abbreviations are not found. The pointer refers into the constant
// table and need not be freed; null means there is no such option.
const OptionHelp* FindOption(const std::string& name) {
  for (const OptionHelp& option : kOptionHelp) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Null for a word that is no command, which Parse, CheckCommand and CommandUsage each rely on.
const CommandHelp* FindCommand(const std::string& name) {
  for (const CommandHelp& command : kCommandHelp) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// Compares word by word rather than searching the text, so a command whose name is only part of
// another's is not mistaken for it. A null list answers true for whatever command is asked about.
bool BelongsTo(const OptionHelp& option, const std::string& command) {
  if (option.commands == nullptr) return true;
  std::istringstream words(option.commands);
  words.exceptions(std::ios::badbit);  // memory that runs out is not the end
  std::string word;
  while (words >> word) {
    if (word == command) return true;
  }
  return false;
}

// "dump and check", "dump, check, diff and compat".
std::string CommandList(const char* commands) {
  std::istringstream words(commands);
  words.exceptions(std::ios::badbit);  // memory that runs out is not the end
  std::vector<std::string> names;
  std::string word;
  while (words >> word) names.push_back(word);
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // The separator goes before a name, and " and " only before the last one: with four names, i =
    // 1 and 2 add ", " and i = 3 adds " and ". A single name gets no separator.
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

// Text wrapped to the width, each line after the first indented.
std::string Wrap(const std::string& text, size_t indent, size_t first,
                 size_t width = 79) {
  std::istringstream words(text);
  words.exceptions(std::ios::badbit);  // memory that runs out is not the end
  std::string word;
  std::string out;
  // The caller has already written this many columns of the first line, so they count against the
  // width although they are not in the returned text.
  size_t column = first;
  bool lineStart = true;
  while (words >> word) {
    // The 1 is the space before the word. With a width of 79 and column 70, a word of 8 letters
    // ends at 79 and stays, while one of 9 would reach 80 and moves to the next line. A word too
    // long for a whole line is neither split nor preceded by an empty line, because the test is
    // skipped at a line start.
    if (!lineStart && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineStart = true;
    }
    if (!lineStart) {
      out += " ";
      ++column;
    }
    out += word;
    column += word.size();
    lineStart = false;
  }
  return out;
}

// "  --json             text", wrapped.
std::string Entry(const std::string& name, const std::string& text) {
  constexpr size_t kColumn = 23;
  std::string head = "  " + name;
  // At least one space must separate the name from the text. A head of 22 characters still fits
  // with one space of padding; from 23 on the text starts on the next line, which also keeps the
  // subtraction below from wrapping around.
  if (head.size() + 1 > kColumn) {
    return head + "\n" + std::string(kColumn, ' ') +
           Wrap(text, kColumn, kColumn) + "\n";
  }
  // "  --json" has 8 characters, so 15 spaces bring the text to column 23.
  head += std::string(kColumn - head.size(), ' ');
  return head + Wrap(text, kColumn, kColumn) + "\n";
}

// The value name is shown after a space, as in "--out DIR"; a flag shows its name alone.
std::string OptionLine(const OptionHelp& option) {
  std::string name = option.name;
  if (option.valueName != nullptr) name += std::string(" ") + option.valueName;
  return Entry(name, option.text);
}

const char kCommonText[] =
    "A FILE of - is standard input. Options may also be written "
    "--option=VALUE; -- ends the options.";

}  // namespace

const std::vector<CommandHelp>& CommandLine::Commands() { return kCommandHelp; }

const std::vector<OptionHelp>& CommandLine::Options() { return kOptionHelp; }

// Lists only the options that belong to every command; the others appear in the help of their own
// commands, through CommandUsage.
std::string CommandLine::Usage() {
  std::string out =
      "usage: brindle [--module PATH] COMMAND [OPTIONS] [FILE...]\n"
      "       brindle COMMAND --help\n"
      "       brindle --version\n"
      "\n"
      "The command-line host of the InterfaceCreation module.\n"
      "\n"
      "commands:\n";
  for (const CommandHelp& command : kCommandHelp) {
    // The summary is written after six spaces, hence 6 both as the indent and as the starting
    // column.
    out += std::string("  ") + command.synopsis + "\n      " +
           Wrap(command.summary, 6, 6) + "\n";
  }
  out += "  help\n      show this text\n\noptions:\n";
  for (const OptionHelp& option : kOptionHelp) {
    if (option.commands == nullptr) out += OptionLine(option);
  }
  out += Entry("--help, -h", "show this text, or a command's") +
         Entry("--version", "print the version and exit") + "\n" +
         Wrap(kCommonText, 0, 0) + "\n\n" +
         Wrap(
             "exit status: 0 success; 1 a file could not be read, failed to "
             "load or is damaged, or output could not be written, or memory "
             "ran out; 2 bad usage. diff and compat: 1 the files differ or a "
             "value is lost, 2 trouble.",
             0, 0) +
         "\n";
  return out;
}

std::string CommandLine::CommandUsage(const std::string& name) {
  const CommandHelp* command = FindCommand(name);
  // An unknown name gets the general usage rather than an error, so the pointer is not null below.
  if (command == nullptr) return Usage();
  std::string out = std::string("usage: brindle ") + command->synopsis +
                    "\n\n" + Wrap(command->description, 0, 0) +
                    "\n\noptions:\n";
  // Two passes put the command's own options before the shared ones. The null test keeps shared
  // options out of this pass, since BelongsTo would answer true for them and they would be listed
  // twice.
  for (const OptionHelp& option : kOptionHelp) {
    if (option.commands != nullptr && BelongsTo(option, name)) {
      out += OptionLine(option);
    }
  }
  for (const OptionHelp& option : kOptionHelp) {
    if (option.commands == nullptr) out += OptionLine(option);
  }
  out += Entry("--help, -h", "show this text") + "\n" +
         Wrap(kCommonText, 0, 0) + "\n\n" +
         Wrap(std::string("exit status: ") + command->exitStatus, 0, 0) + "\n";
  return out;
}

// Works in passes over the arguments: help, version, then the words and options. Nothing is reset
// at the start, so a second call on the same object would add to the options of the first. After a
// usage error the object may hold the options read up to that point.
bool CommandLine::Parse(const std::vector<std::string>& args,
                        std::string* problem) {
  // Help wins over every other word, so that it can be asked for by adding
  // it to any command line; it is the help of the command when one is
  // named first.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      wantsHelp_ = true;
      // Only the first word that does not start with a dash is considered. If it is no command,
      // command_ stays empty and the help asked for is the general one. Since this comes before
      // any check, "check --bad --help" shows the help of check instead of complaining about
      // --bad.
      for (const std::string& word : args) {
        if (word.empty() || word[0] == '-') continue;
        if (FindCommand(word) != nullptr) command_ = word;
        break;
      }
      return true;
    }
  }
  // So does the version, which stands alone.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg != "--version") continue;
    // Any companion is refused, even a second --version, because the test is on the number of
    // arguments and not on what they are.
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
    // The empty test must come before arg[0] is looked at. An empty argument is kept as a word,
    // and so is a lone "-", which would otherwise be taken for an option.
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first "=" separates, so "--out=a=b" gives the name --out and the value "a=b".
    // Without one, find answers npos and substr takes the whole argument as the name.
    size_t equals = arg.find('=');
    std::string name = arg.substr(0, equals);
    const OptionHelp* option =
        arg.compare(0, 2, "--") == 0 ? FindOption(name) : nullptr;
    if (option == nullptr) {
      *problem = "unknown option " + name;
      return false;
    }
    if (option->valueName == nullptr) {
      if (equals != std::string::npos) {
        *problem = name + " takes no value";
        return false;
      }
      // The empty string is a placeholder: HasFlag asks only whether the name is in the map.
      options_[name].push_back("");
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Advancing i consumes the next argument, so the loop does not see it again as a word or an
      // option. It is taken as the value even when it starts with a dash.
      value = args[++i];
    }
    // Covers an option that ends the command line, "--out=" and an empty argument after the name
    // alike, so a stored value is never empty for an option that takes one.
    if (value.empty()) {
      *problem = name + " needs a value";
      return false;
    }
    // Appending keeps repeated options in the order given, which GetValues passes on and from
    // which GetValue takes the last.
    options_[name].push_back(value);
  }
  // The first word is the command wherever it stands, so options may come before it: "--json dump
  // x" gives the command dump and the single operand x.
  if (!words.empty()) {
    command_ = words.front();
    operands_.assign(words.begin() + 1, words.end());
  }
  // Reached without any word, or with an empty first one. Clearing the name makes "help" ask for
  // the general usage, and returning here leaves options that belong to particular commands
  // unchecked.
  if (command_.empty() || command_ == "help") {
    wantsHelp_ = true;
    command_.clear();
    return true;
  }
  return CheckCommand(problem);
}

bool CommandLine::CheckCommand(std::string* problem) const {
  if (FindCommand(command_) == nullptr) {
    *problem = "unknown command " + command_;
    return false;
  }
  for (const auto& [name, values] : options_) {
    // Not null, because Parse stores an option only after finding it in the table.
    const OptionHelp* option = FindOption(name);
    // The map is sorted by name, so with several misplaced options the first by name is reported,
    // not the first typed. CommandList can read the list without a null test, as BelongsTo has
    // already accepted options with a null one.
    if (!BelongsTo(*option, command_)) {
      *problem = name + " is an option of " + CommandList(option->commands) +
                 ", not of " + command_;
      return false;
    }
  }
  const size_t count = operands_.size();
  if (command_ == "diff" && HasFlag("--git")) {
    // What git gives an external diff driver: the path alone (unmerged),
    // seven words, or nine for a renamed path.
    if (count != 1 && count != 7 && count != 9) {
      *problem = "diff --git takes the 1, 7 or 9 operands git gives, given " +
                 std::to_string(count);
      return false;
    }
  } else {
    // For example, "diff a" has a count of 1 against least = 2 and is answered with "diff takes
    // two FILEs, given 1".
    for (const OperandCount& expected : kOperandCounts) {
      if (command_ != expected.command) continue;
      if (count < expected.least || count > expected.most) {
        *problem = command_ + " takes " + expected.words + ", given " +
                   std::to_string(count);
        return false;
      }
    }
  }
  // The first read would use the stream up and leave nothing for the second operand, so "diff - -"
  // is refused before any file is opened.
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
  // back() needs a list that is not empty; Parse guarantees this by adding a value whenever it
  // creates an entry.
  return found == options_.end() ? "" : found->second.back();
}

std::vector<std::string> CommandLine::GetValues(const std::string& name) const {
  auto found = options_.find(name);
  return found == options_.end() ? std::vector<std::string>() : found->second;
}
