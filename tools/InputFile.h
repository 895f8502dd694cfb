// Reading the files the commands are given: a named file, or standard
// input for "-". Failures are told with the system's error text, so that a
// missing file, a folder and a file one may not read are told apart.
#ifndef BRINDLE_TOOLS_INPUTFILE_H_
#define BRINDLE_TOOLS_INPUTFILE_H_

#include <string>
#include <vector>

// The operand that names standard input.
constexpr char kStandardInputName[] = "-";

// Reads the whole file (or standard input) into *bytes. Answers false with
// the reason in *error, such as "No such file or directory" or "Is a
// directory", and, when errorNumber is given, the system's error number in
// it (EFBIG for a file too large). The host's loader reads at most
// 2^31 - 1 bytes; a larger file is refused.
bool ReadInputFile(const std::string& name, std::vector<char>* bytes,
                   std::string* error, int* errorNumber = nullptr);

// How messages name the input: "standard input" for "-", else the name.
std::string InputDisplayName(const std::string& name);

#endif  // BRINDLE_TOOLS_INPUTFILE_H_
