// Windows forms of the services of brindle/System.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SystemProcess.h"
#include "brindle/Platform.h"
#include "brindle/System.h"

namespace brindle_system {
namespace {

// The system's text for an error code, without the line end it carries.
std::string SystemReason(DWORD code) {
  // With ALLOCATE_BUFFER the system stores the address of its own buffer here, to be released with
  // LocalFree. IGNORE_INSERTS leaves placeholders in the text alone, as there are no arguments to
  // fill them.
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = length != 0 && text != nullptr
                           ? std::string(text, length)
                           : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  // Messages end in a full stop and a line break, which would disturb a sentence built around
  // them: "Access is denied." becomes "Access is denied".
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

// One argument quoted the way the C runtime splits a command line.
std::string Quote(const std::string& argument) {
  // An empty argument needs quotes or it would vanish from the command line. Backslashes alone
  // need none, since they are special only before a quote.
  if (!argument.empty() &&
      argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  std::string quoted = "\"";
  // Length of the current run of backslashes, held back until the character after it shows how
  // they must be written.
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Before a quote each backslash is doubled and one more escapes the quote itself: two
      // backslashes and a quote become five backslashes and a quote.
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  // A run at the end is doubled, so that the closing quote is not taken as escaped.
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

HANDLE OpenForChild(const std::string& path, bool write) {
  // The TRUE makes the handle inheritable; without it the child could not use it as a standard
  // stream.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr && error != nullptr) {
    *error = SystemReason(GetLastError());
  }
  return reinterpret_cast<void*>(library);
}

void* FindSymbol(void* library, const char* name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) {
  if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

std::string ExecutableDirectory() {
  std::string path(MAX_PATH, '\0');
  DWORD length = 0;
  // A result equal to the buffer size means the path was cut off, so the buffer is doubled and the
  // call repeated: 260, 520, 1040 and so on, until the size reaches 32768 or more.
  while ((length = GetModuleFileNameA(nullptr, &path[0],
                                      static_cast<DWORD>(path.size()))) ==
             path.size() &&
         path.size() < 32768) {
    path.resize(path.size() * 2);
  }
  if (length == 0) return ".";
  path.resize(length);
  const size_t separator = LastSeparator(path);
  return separator == std::string::npos ? "." : path.substr(0, separator);
}

std::string TemporaryDirectory() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string directory;
  if (fromEnvironment != nullptr && fromEnvironment[0] != '\0') {
    directory = fromEnvironment;
  } else {
    char buffer[MAX_PATH + 1];
    // On success this is the length without the null; for a buffer that is too small it is the
    // size needed, so a larger value is refused along with zero.
    const DWORD length = GetTempPathA(sizeof(buffer), buffer);
    directory =
        length != 0 && length <= MAX_PATH ? std::string(buffer, length) : ".";
  }
  // GetTempPathA ends its path with a backslash. It is cut off because MakeUniqueDirectory adds
  // its own.
  while (directory.size() > 1 &&
         (directory.back() == '\\' || directory.back() == '/')) {
    directory.pop_back();
  }
  return directory;
}

std::string MakeUniqueDirectory(const std::string& parent,
                                const std::string& prefix, std::string* error) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  DWORD code = ERROR_ALREADY_EXISTS;
  // Tries another name only when the last one was taken, 100 times at most. Creating the directory
  // is itself the test, so no other process can claim the name between a check and the creation.
  for (int attempt = 0; attempt < 100 && code == ERROR_ALREADY_EXISTS;
       ++attempt) {
    GUID random;
    if (CoCreateGuid(&random) != S_OK) break;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&random);
    std::string path = parent + "\\" + prefix;
    // Eight bytes of the GUID each pick one of 36 characters: a byte of 200 leaves 20, which is
    // 'k'.
    for (int i = 0; i < 8; ++i) path += kDigits[bytes[i] % 36];
    if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    code = GetLastError();
  }
  if (error != nullptr) *error = SystemReason(code);
  return std::string();
}

bool MakeDirectory(const std::string& path, std::string* error) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  // Fetched before GetFileAttributesA, which may set another error. An existing directory counts
  // as success, an existing file does not.
  const DWORD code = GetLastError();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return true;
  }
  if (error != nullptr) *error = SystemReason(code);
  return false;
}

// Windows accepts both slashes, so the later of either kind counts.
size_t LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

namespace process {

std::string InFolder(const std::string& folder, const char* name) {
  return folder + "\\" + name;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes,
                    std::string* reason) {
  // A share mode of 0 keeps others from opening the file until it is closed, so this handle must
  // be gone before the child's input is opened.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *reason = SystemReason(GetLastError());
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD wrote = 0;
    // WriteFile counts in a DWORD, so larger contents go out in pieces of at most 1 GiB; 2.5 GiB
    // takes three calls if each writes its whole piece.
    const DWORD chunk = static_cast<DWORD>(
        bytes.size() - done > 1u << 30 ? 1u << 30 : bytes.size() - done);
    ok = ::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) != 0;
    done += wrote;
  }
  // CloseHandle stands first in the condition, so the handle is closed after a failed write too.
  if (CloseHandle(file) != 0 && ok) return true;
  *reason = SystemReason(GetLastError());
  return false;
}

std::string TakeFile(const std::string& path) {
  std::string text;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char buffer[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so both results are tested.
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got != 0) {
      text.append(buffer, got);
    }
    CloseHandle(file);
  }
  // Deleted only after the handle is closed, because it was opened without sharing deletion.
  DeleteFileA(path.c_str());
  return text;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

void RemoveFolder(const std::string& path) { RemoveDirectoryA(path.c_str()); }

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> present;
  if (char* block = GetEnvironmentStringsA()) {
    // The block is a row of null-ended strings finished by an empty one; the step of length plus
    // one skips each null.
    for (const char* entry = block; *entry != '\0';
         entry += std::strlen(entry) + 1) {
      present.emplace_back(entry);
    }
    FreeEnvironmentStringsA(block);
  }
  return present;
}

bool EnvironmentNamesIgnoreCase() { return true; }

bool StartAndWait(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment,
                  const ChildFiles& files, int* exitStatus,
                  std::string* reason) {
  std::string commandLine;
  // CreateProcess takes one string, which the child splits again, so each argument is quoted to
  // come out whole.
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += ' ';
    commandLine += Quote(argument);
  }
  // The environment as the block CreateProcess takes: each entry ended by
  // a null, and one more null after the last.
  std::string block;
  for (const std::string& entry : environment) {
    block += entry;
    block += '\0';
  }
  block += '\0';

  HANDLE standardInput = OpenForChild(files.input, false);
  HANDLE output = OpenForChild(files.output, true);
  HANDLE errors = OpenForChild(files.errors, true);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = standardInput;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process = {};
  // With no application name given, the system takes the program from the first word of the
  // command line and searches for it. The TRUE lets the child inherit the three handles.
  const BOOL started =
      CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                     &block[0], nullptr, &startup, &process);
  // Taken at once, before the CloseHandle calls below can replace the error.
  const DWORD startCode = started ? 0 : GetLastError();
  DWORD exitCode = 0;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  // Closed whether or not the start worked. TakeFile shares its files for reading only, so it
  // could not open them while a write handle remained.
  for (HANDLE handle : {standardInput, output, errors}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (!started) {
    *reason = SystemReason(startCode);
    return false;
  }
  *exitStatus = static_cast<int>(exitCode);
  return true;
}

}  // namespace process

int OpenForReading(const std::string& path) {
  // Binary mode keeps line ends as they are and does not treat Ctrl-Z as the end of the file.
  return _open(path.c_str(), _O_RDONLY | _O_BINARY);
}

bool PrepareStandardStreams() {
  for (int fd : {0, 2}) {
    if (_get_osfhandle(fd) != -1) continue;
    // As _open may return another free number, the descriptor is copied to the wanted one and the
    // spare closed.
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
  // Done after the gaps are filled, so that replaced streams also pass bytes without line-end
  // translation.
  for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
  return _get_osfhandle(1) != -1;
}

}  // namespace brindle_system
