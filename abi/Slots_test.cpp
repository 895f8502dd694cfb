// Checks abi/slots.txt against the compiled classes on the Itanium C++ ABI
// (Linux, MinGW), independently of the order of the declarations.
//
// A pointer to a virtual member function holds, on this ABI, 1 + the byte
// offset of the function's entry in the virtual table, so the real slot of
// every operation comes from a pointer to it. A virtual destructor has two
// entries here (complete and deleting) where the table counts one: the slots
// after "~" are one higher. On Linux the size of the exported vtable
// symbol also gives the number of entries, so an operation the table lacks is
// found even at the end.
//
// The test knows each class by its own list of operations (Catalogue()): a
// class or an operation of the table that the list lacks fails, and so does
// one of the list that the table lacks. An overloaded operation is listed
// once per overload, with a cast picking it:
//   Operation{"Name", VirtualIndex(static_cast<int (C::*)(int)>(&C::Name))}

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "brindle/InterfaceRegistry.h"
#include "brindle/ZelFileSaver.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_SkipMarkerChannel.h"
#include "brindle/Zel_TextChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCacheLink.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/MemberInstance.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "VirtualIndex reads the x86 layout of the Itanium ABI's member pointers"
#endif

namespace {

// The vtable index of the virtual function `pmf` points to, or -1 when it
// points to a non-virtual one or to one outside the primary vtable.
template <typename Pmf>
std::ptrdiff_t VirtualIndex(Pmf pmf) {
  // Mirrors the two words of a member function pointer. For a virtual function ptr is odd, and adj
  // is what must be added to the object's address before the call.
  struct Raw {
    std::ptrdiff_t ptr;
    std::ptrdiff_t adj;
  };
  // A pointer of another size has another layout, and the copy below would then read the wrong
  // bytes or run past the end of pmf. The build stops instead.
  static_assert(sizeof(Pmf) == sizeof(Raw),
                "not an Itanium pointer to member function");
  Raw raw;
  // The language has no cast from a member function pointer to an integer, so its bytes are copied
  // into Raw.
  std::memcpy(&raw, &pmf, sizeof raw);
  // Functions start at even addresses, so an even ptr is a plain code address, or zero for a null
  // pointer. With a nonzero adj the offset would count in the table of another base subobject, so
  // it is refused too.
  if ((raw.ptr & 1) == 0 || raw.adj != 0) return -1;
  // With 8-byte pointers a ptr of 17 means byte offset 16, which is index 2; a ptr of 1 is index
  // 0. The cast keeps the division signed, like the -1 returned above.
  return (raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One virtual function as the compiler placed it. Overloads of one name are separate entries that
// repeat the name, and MatchTheTable gathers them again by name.
struct Operation {
  std::string name;
  // Counts function entries from 0, past the two header words of the table. A negative value comes
  // from VirtualIndex refusing the pointer, and MatchTheTable reports it.
  std::ptrdiff_t index;  // on this ABI
};

// What the compiler knows of one class, taken once by Info() so that the tests can work from a
// class name alone. Info() fills the fields by position, so their order here must match its
// braces.
struct ClassInfo {
  bool virtualDestructor;
  // Points to the compiler's own type object, which lives as long as the program. VtableEntries
  // builds the symbol name from it.
  const std::type_info* type;
  std::vector<Operation> operations;
};

// C cannot be deduced from the argument, so a caller names it, as CLASS does. Both type facts are
// read here because the class is no longer known as a type once it sits in the map.
template <typename C>
ClassInfo Info(std::vector<Operation> operations) {
  return {std::has_virtual_destructor<C>::value, &typeid(C),
          std::move(operations)};
}

// clang-format off
#define OP(C, name) Operation{#name, VirtualIndex(&C::name)}
// Makes one map entry: the class name as text, which must be spelled as in the table, and its
// ClassInfo. The variable arguments let the operation macros, which expand to several
// comma-separated entries, stand beside single OP entries.
#define CLASS(C, ...) {#C, Info<C>({__VA_ARGS__})}
// clang-format on

#define ZEL_CHANNEL_OPS(C)                                               \
  OP(C, CallChannel), OP(C, OneTimeInitialize), OP(C, DoEvent),          \
      OP(C, GetChannelType), OP(C, SaveChannel), OP(C, LoadChannel),     \
      OP(C, SetChannelInterfaceType), OP(C, GetChannelFromChannel),      \
      OP(C, GetTimeStamp), OP(C, SetTimeStamp), OP(C, DoDependencyInit), \
      OP(C, CheckIndexNrRemoval), OP(C, GetInternalChild),               \
      OP(C, CheckPublicChannelInstanceRemoval), OP(C, AddMetaData),      \
      OP(C, SetChannelGroup), OP(C, GetFeedbackClass),                   \
      OP(C, SetContextRenderCountName), OP(C, GetContextRenderCountName)

// Shared operations are listed again for each class that uses this macro, because MatchTheTable
// compares a class's whole list with all of its slots. Going through C makes the compiler look the
// name up in that class, so an override there is the one measured.
#define MEMBER_INSTANCE_OPS(C)                                          \
  OP(C, Clone), OP(C, SaveData), OP(C, LoadData), OP(C, LoadSignature), \
      OP(C, SaveSignature), OP(C, GetOverloaded), OP(C, SetOverloaded), \
      OP(C, IsSameType)

// The order of the operations within a class means nothing, since each carries its own index.
// Adding a virtual function to a class needs an entry here as well as a slot in the table. A class
// must appear once: std::map keeps the first of two equal keys and drops the other silently.
const std::map<std::string, ClassInfo>& Catalogue() {
  static const std::map<std::string, ClassInfo> catalogue = {
      CLASS(Zel_Channel, ZEL_CHANNEL_OPS(Zel_Channel)),
      CLASS(InterfaceCreation, ZEL_CHANNEL_OPS(InterfaceCreation),
            OP(InterfaceCreation, CreateNewInterface),
            OP(InterfaceCreation, GetInterfaceCount),
            OP(InterfaceCreation, GetInterface),
            OP(InterfaceCreation, CreateNewInterfaceComb),
            OP(InterfaceCreation, GetInterfaceClassCount),
            OP(InterfaceCreation, GetInterfaceComb),
            OP(InterfaceCreation, CreateInstance),
            OP(InterfaceCreation, RemoveInterface),
            OP(InterfaceCreation, RemoveInterfaceCombination),
            OP(InterfaceCreation, GetInterfaceCreationGuid),
            OP(InterfaceCreation, GetIfInterfaceGroupIsDirty),
            OP(InterfaceCreation, SetIfInterfaceGroupIsDirty)),
      CLASS(
          Interface, OP(Interface, Initialize), OP(Interface, Release),
          OP(Interface, SaveInterface), OP(Interface, LoadInterface),
          OP(Interface, SaveInstance), OP(Interface, LoadInstance),
          OP(Interface, SaveInterfaceChannelData),
          OP(Interface, LoadInterfaceChannelData),
          OP(Interface, SaveInstanceChannelData),
          OP(Interface, LoadInstanceChannelData),
          OP(Interface, SaveInterfaceSignature),
          OP(Interface, LoadInterfaceSignature), OP(Interface, GetUniqueId),
          OP(Interface, GetName), OP(Interface, SetName),
          OP(Interface, GetMemberCount), OP(Interface, GetMember),
          OP(Interface, AddNewMember), OP(Interface, GetNewInstance),
          OP(Interface, GetInstanceInterfaceMember),
          OP(Interface, GetMemberNrType), OP(Interface, RemoveInstance),
          OP(Interface, AddItemInstanceToInstanceInfo),
          OP(Interface, RemoveItem), OP(Interface, UpdateInstances),
          OP(Interface, UpdateInstance), OP(Interface, CreateCacheLink),
          OP(Interface, ReleaseCacheLink),
          OP(Interface, ReleaseMemberInstanceInfo),
          OP(Interface, GetInterfaceDef),
          OP(Interface, SetInterfaceCreationGuid),
          OP(Interface, SetInterfaceIsPrivate),
          OP(Interface, GetInterfaceIsPrivate), OP(Interface, DoDependencyInit),
          OP(Interface, GetInterfaceCreation), OP(Interface, ReleaseSignature)),
      CLASS(InterfaceMember, OP(InterfaceMember, GetItemType),
            OP(InterfaceMember, SetItemType), OP(InterfaceMember, GetEnvType),
            OP(InterfaceMember, SetEnvType), OP(InterfaceMember, GetClassType),
            OP(InterfaceMember, SetClassType), OP(InterfaceMember, GetName),
            OP(InterfaceMember, SetName),
            OP(InterfaceMember, SetInterfacePointer),
            OP(InterfaceMember, GetInterfacePointer),
            OP(InterfaceMember, SetMemberIndexNr),
            OP(InterfaceMember, GetMemberIndexNr),
            OP(InterfaceMember, CreateInstanceFromClassType),
            OP(InterfaceMember, GetInternalInstance),
            OP(InterfaceMember, GetMemberCacheManager),
            OP(InterfaceMember, GetIsMemberPrivate),
            OP(InterfaceMember, SetIsMemberPrivate)),
      CLASS(InterfaceCacheLink, OP(InterfaceCacheLink, GetClassMemberInstance),
            OP(InterfaceCacheLink, GetCacheManager),
            OP(InterfaceCacheLink, SetCacheManager),
            OP(InterfaceCacheLink, SetMemberIndex),
            OP(InterfaceCacheLink, GetMemberIndex),
            OP(InterfaceCacheLink, SetIndex), OP(InterfaceCacheLink, GetIndex)),
      CLASS(InterfaceCombination, OP(InterfaceCombination, SaveInterfaceComb),
            OP(InterfaceCombination, LoadInterfaceComb),
            OP(InterfaceCombination, SaveInterfaceCombChannelData),
            OP(InterfaceCombination, LoadInterfaceCombChannelData),
            OP(InterfaceCombination, Initialize),
            OP(InterfaceCombination, Release),
            OP(InterfaceCombination, GetUniqueId),
            OP(InterfaceCombination, GetName),
            OP(InterfaceCombination, SetName),
            OP(InterfaceCombination, AddInterface),
            OP(InterfaceCombination, RemoveInterface),
            OP(InterfaceCombination, GetInterfaceCount),
            OP(InterfaceCombination, GetInterface),
            OP(InterfaceCombination, CreateInstance),
            OP(InterfaceCombination, GetInstanceCount),
            OP(InterfaceCombination, GetInstanceInterfaceMember),
            OP(InterfaceCombination, GetInternalInstanceNr),
            OP(InterfaceCombination, RemoveInstance),
            OP(InterfaceCombination, RemoveInterfaceInstance),
            OP(InterfaceCombination, CreateInterfaceInstance),
            OP(InterfaceCombination, SaveInstanceWithSignatures),
            OP(InterfaceCombination, LoadInstanceWithSignatures),
            OP(InterfaceCombination, SaveInstance),
            OP(InterfaceCombination, LoadInstance),
            OP(InterfaceCombination, GetInterfaceInstanceNrById),
            OP(InterfaceCombination, GetInterfaceInstanceNr),
            OP(InterfaceCombination, UpdateInstances),
            OP(InterfaceCombination, UpdateInstance),
            OP(InterfaceCombination, HasInterface),
            OP(InterfaceCombination, GetClassDef),
            OP(InterfaceCombination, SetInterfaceCreationGuid),
            OP(InterfaceCombination, SetClassIsPrivate),
            OP(InterfaceCombination, GetClassIsPrivate),
            OP(InterfaceCombination, GetInterfaceCreation),
            OP(InterfaceCombination, GetInstanceInterfaceNr)),
      CLASS(MemberInstance, MEMBER_INSTANCE_OPS(MemberInstance)),
      CLASS(IItemValue, MEMBER_INSTANCE_OPS(IItemValue),
            OP(IItemValue, GetValue), OP(IItemValue, SetValue)),
      CLASS(IItemVector, MEMBER_INSTANCE_OPS(IItemVector),
            OP(IItemVector, GetVector), OP(IItemVector, SetVector)),
      CLASS(IItemMatrix, MEMBER_INSTANCE_OPS(IItemMatrix),
            OP(IItemMatrix, GetMatrix), OP(IItemMatrix, SetMatrix)),
      CLASS(IItemText, MEMBER_INSTANCE_OPS(IItemText), OP(IItemText, TextCall1),
            OP(IItemText, TextCall2), OP(IItemText, GetText),
            OP(IItemText, SetText), OP(IItemText, TextCall6)),
      CLASS(IItemChannel, MEMBER_INSTANCE_OPS(IItemChannel),
            OP(IItemChannel, SaveChannelData),
            OP(IItemChannel, LoadChannelData), OP(IItemChannel, SetChannelType),
            OP(IItemChannel, GetChannel), OP(IItemChannel, GetChannelTypeGuid)),
      CLASS(IItemFunction, MEMBER_INSTANCE_OPS(IItemFunction),
            OP(IItemFunction, SetFunctionGuid),
            OP(IItemFunction, GetFunctionGuid), OP(IItemFunction, GetPoolName),
            OP(IItemFunction, SetPoolName), OP(IItemFunction, GetPublicName),
            OP(IItemFunction, SetPublicName),
            OP(IItemFunction, GetFunctionChannel),
            OP(IItemFunction, SetParameter), OP(IItemFunction, GetParameter),
            OP(IItemFunction, GetParameterCount),
            OP(IItemFunction, RemoveParameter),
            OP(IItemFunction, GetChangeCount),
            OP(IItemFunction, IncreaseChangeCount),
            OP(IItemFunction, SetUserData), OP(IItemFunction, GetUserData),
            OP(IItemFunction, SetFunctionIndex),
            OP(IItemFunction, GetFunctionIndex)),
      CLASS(ZelFileSaver, OP(ZelFileSaver, SetSaveingFileName),
            OP(ZelFileSaver, OpenMemory), OP(ZelFileSaver, CloseMemory),
            OP(ZelFileSaver, GetBuffer), OP(ZelFileSaver, GetBufferSize),
            OP(ZelFileSaver, SetifMightBeLargeFile)),
      CLASS(InterfaceRegistry, OP(InterfaceRegistry, RegisterInterface),
            OP(InterfaceRegistry, UnregisterInterface),
            OP(InterfaceRegistry, FindLoadedInterface),
            OP(InterfaceRegistry, GetInterfaceById),
            OP(InterfaceRegistry, RegisterInterfaceComb),
            OP(InterfaceRegistry, UnregisterInterfaceComb),
            OP(InterfaceRegistry, FindInterfaceComb),
            OP(InterfaceRegistry, GetInterfaceCombById),
            OP(InterfaceRegistry, RegisterClassInstance),
            OP(InterfaceRegistry, GetClassInstanceEntry),
            OP(InterfaceRegistry, UnregisterClassInstance),
            OP(InterfaceRegistry, CreateCacheLink),
            OP(InterfaceRegistry, ResolveInterface),
            OP(InterfaceRegistry, SetLoadingGroup),
            OP(InterfaceRegistry, SetFunctionMemberIndex),
            OP(InterfaceRegistry, NoteClassMemberAccess),
            OP(InterfaceRegistry, NoteCacheMiss)),
      CLASS(Zel_TextChannel, ZEL_CHANNEL_OPS(Zel_TextChannel),
            OP(Zel_TextChannel, GetTextLength), OP(Zel_TextChannel, GetLine),
            OP(Zel_TextChannel, AppendText), OP(Zel_TextChannel, GetLineCount),
            OP(Zel_TextChannel, IsReadOnly),
            OP(Zel_TextChannel, CountOccurrences),
            OP(Zel_TextChannel, SetReadOnly), OP(Zel_TextChannel, GetText),
            OP(Zel_TextChannel, SetText)),
      CLASS(Zel_SkipMarkerChannel, ZEL_CHANNEL_OPS(Zel_SkipMarkerChannel),
            OP(Zel_SkipMarkerChannel, GetPayload),
            OP(Zel_SkipMarkerChannel, SetPayload),
            OP(Zel_SkipMarkerChannel, GetSkipMarkerCount),
            OP(Zel_SkipMarkerChannel, GetLastSkipContext),
            OP(Zel_SkipMarkerChannel, ResetSkipMarkers),
            OP(Zel_SkipMarkerChannel, HasPayload),
            OP(Zel_SkipMarkerChannel, ClearPayload),
            OP(Zel_SkipMarkerChannel, OnSkipMarker)),
  };
  return catalogue;
}

// One class of the table: its operations by slot, "~" for the destructor.
struct TableClass {
  // Empty when ReadTable refused the heading. Code that walks the classes by name has to skip such
  // an entry.
  std::string name;
  // The position in this vector is the slot number; ReadTable appends a name only when its written
  // number equals the current size.
  std::vector<std::string> slots;
};

// Problems are kept as text instead of being raised at once, because the table is also read to
// name the parameterized tests, outside the body of any test. SlotsTable turns them into failures.
struct Table {
  std::vector<TableClass> classes;
  std::vector<std::string> errors;
};

// Accepts letters, digits and underscores with no leading digit. Class names become test names
// below, and GoogleTest allows only such characters there. An empty word would pass, but the
// caller's word comes from a stream extraction and so has at least one character.
bool IsIdentifier(const std::string& word) {
  // The character functions are undefined for negative values, which a plain char can hold, hence
  // the cast here and in the loop.
  if (std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Reads lines of two words, either "class NAME" or "NUMBER OPERATION", where a slot belongs to the
// last class above it. The lines "class A", "0 Foo", "1 ~" give A the slots {"Foo", "~"}. A bad
// line is recorded and reading goes on, so one run shows all the errors.
Table ReadTable() {
  Table table;
  // The macro must expand to a string literal, since the message below joins it to another literal
  // at compile time.
  std::ifstream in(BRINDLE_SLOTS_TABLE);
  if (!in) {
    table.errors.push_back("cannot read " BRINDLE_SLOTS_TABLE);
    return table;
  }
  std::set<std::string> names;
  std::string line;
  for (int lineNr = 1; std::getline(in, line); ++lineNr) {
    std::istringstream words(line);
    std::string first, second, rest;
    // Skips blank lines and those whose first word starts with "#". A remark after a slot is not
    // skipped: "0 Foo # note" has more than two words and is an error.
    if (!(words >> first) || first[0] == '#') continue;
    const std::string where = "line " + std::to_string(lineNr) + ": ";
    // The third word is tried only when the second was read; success there means the line is too
    // long.
    if (!(words >> second) || (words >> rest)) {
      table.errors.push_back(where + "not two words: " + line);
    } else if (first == "class") {
      // The name is inserted only if it is an identifier, and the insertion itself tells whether
      // it is a repeat.
      if (!IsIdentifier(second) || !names.insert(second).second) {
        table.errors.push_back(where + "not a new class name: " + second);
        second.clear();  // its slots are read but not checked
      }
      // A refused heading still opens an entry. Without it the slots that follow would be counted
      // against the class before, and each would be reported as out of order.
      table.classes.push_back({second, {}});
    } else if (table.classes.empty()) {
      table.errors.push_back(where + "slot before any class");
    } else if (first != std::to_string(table.classes.back().slots.size())) {
      // The slot is not stored, so the expected number stays the same. Numbers 0, 1, 3, 4 report
      // both 3 and 4, while 0, 1, 1, 2 report only the second 1. The comparison is of text, so
      // "02" is not slot 2.
      table.errors.push_back(where + "slot " + first + " out of order");
    } else {
      table.classes.back().slots.push_back(second);
    }
  }
  for (const TableClass& c : table.classes) {
    if (c.slots.empty()) table.errors.push_back(c.name + ": no slots");
  }
  return table;
}

// The file is read on the first call and the result is shared, so the test names and the checks
// rest on the same contents. References and pointers into it stay valid until the program ends.
const Table& TheTable() {
  static const Table table = ReadTable();
  return table;
}

#if defined(__linux__)
// The number of function entries in the class's vtable, from the size of its
// exported symbol (offset to top and type information come first), or -1.
std::ptrdiff_t VtableEntries(const std::type_info& type) {
  // The ABI names a virtual table "_ZTV" plus the mangled type name, which is what name() returns
  // here: Interface gives "_ZTV9Interface".
  const std::string symbol = std::string("_ZTV") + type.name();
  void* vtable = dlsym(RTLD_DEFAULT, symbol.c_str());
  Dl_info info;
  void* entry = nullptr;
  // A vtable that is not exported is not found by dlsym. dladdr1 can also succeed for an address
  // that matches no symbol, which leaves entry null, so that is checked separately.
  if (vtable == nullptr ||
      dladdr1(vtable, &info, &entry, RTLD_DL_SYMENT) == 0 || entry == nullptr) {
    return -1;
  }
  const auto* symbolEntry = static_cast<const ElfW(Sym)*>(entry);
  // A symbol of 96 bytes with 8-byte pointers holds 12 words, which leaves 10 functions. The
  // symbol spans all the tables of a class, so the count fits classes with a single one.
  return static_cast<std::ptrdiff_t>(symbolEntry->st_size / sizeof(void*)) - 2;
}
#endif

// Compares the two sets of class names in both directions. Failures here do not end the test, so
// each mismatch is listed in one run.
TEST(SlotsTable, IsReadAndNamesTheClassesTheTestKnows) {
  const Table& table = TheTable();
  for (const std::string& error : table.errors) ADD_FAILURE() << error;
  EXPECT_FALSE(table.classes.empty());
  std::set<std::string> named;
  for (const TableClass& c : table.classes) {
    // A refused heading has already been reported through the errors.
    if (c.name.empty()) continue;
    named.insert(c.name);
    if (Catalogue().count(c.name) == 0) {
      ADD_FAILURE() << "the table names class " << c.name
                    << ", which the test cannot check";
    }
  }
  // ItaniumSlots runs only for classes the table names, so a class missing from the table would go
  // unnoticed without this loop.
  for (const auto& entry : Catalogue()) {
    if (named.count(entry.first) == 0) {
      ADD_FAILURE() << "the test checks class " << entry.first
                    << ", which the table lacks";
    }
  }
}

// Joins the indices for a failure message in ascending order: {5, 3} becomes "3, 5". An empty set
// gives an empty text.
std::string Listed(const std::set<std::ptrdiff_t>& indices) {
  std::string text;
  for (std::ptrdiff_t index : indices) {
    text += (text.empty() ? "" : ", ") + std::to_string(index);
  }
  return text;
}

// The parameter is a class name from the table, so each class passes or fails as a test of its
// own.
class ItaniumSlots : public testing::TestWithParam<std::string> {};

// Converts the table's slots to indices of this ABI, then compares the destructor, the operations
// by name and, on Linux, the number of entries. Only the two lookups at the start stop the test,
// because the rest needs their results; later mismatches are all reported.
TEST_P(ItaniumSlots, MatchTheTable) {
  const std::string& cls = GetParam();
  const TableClass* expected = nullptr;
  for (const TableClass& c : TheTable().classes) {
    if (c.name == cls && expected == nullptr) expected = &c;
  }
  ASSERT_NE(expected, nullptr);
  const auto known = Catalogue().find(cls);
  ASSERT_TRUE(known != Catalogue().end())
      << "the test cannot check class " << cls;
  const ClassInfo& info = known->second;

  // The table's slots as indices of this ABI, by operation.
  std::map<std::string, std::set<std::ptrdiff_t>> tableIndices;
  std::ptrdiff_t destructorSlot = -1;
  for (std::size_t slot = 0; slot < expected->slots.size(); ++slot) {
    const std::string& name = expected->slots[slot];
    if (name != "~") {
      // With slots {"Foo", "~", "Bar"}, Foo stays at 0, the destructor takes 1 and 2, and Bar
      // moves from slot 2 to index 3. An overloaded name collects one index per slot that carries
      // it.
      tableIndices[name].insert(static_cast<std::ptrdiff_t>(slot) +
                                (destructorSlot >= 0 ? 1 : 0));
    } else if (destructorSlot >= 0) {
      ADD_FAILURE() << cls << ": \"~\" twice in the table";
    } else {
      destructorSlot = static_cast<std::ptrdiff_t>(slot);
    }
  }
  // The slot is -1 until a "~" is seen, so this compares its presence with the class's type trait.
  if ((destructorSlot >= 0) != info.virtualDestructor) {
    ADD_FAILURE() << cls
                  << (info.virtualDestructor ? " has a virtual destructor"
                                             : " has no virtual destructor")
                  << "; the table says otherwise";
  }

  std::map<std::string, std::set<std::ptrdiff_t>> realIndices;
  for (const Operation& op : info.operations) {
    // The index is stored even when negative. The name thus stays known, and the loop below does
    // not also call it an operation the test lacks.
    if (op.index < 0) {
      ADD_FAILURE() << cls << "::" << op.name << " is not a virtual function "
                    << "of the class's primary vtable";
    }
    realIndices[op.name].insert(op.index);
  }
  for (const auto& entry : tableIndices) {
    if (realIndices.count(entry.first) == 0) {
      ADD_FAILURE() << "the table names " << cls << "::" << entry.first
                    << ", an operation the test does not know";
    }
  }
  // Overloads share a name, so their indices are compared as a set, whichever overload holds
  // which. Names found only in the table were handled by the loop before.
  for (const auto& entry : realIndices) {
    const auto inTable = tableIndices.find(entry.first);
    if (inTable == tableIndices.end()) {
      ADD_FAILURE() << cls << "::" << entry.first
                    << " is a virtual operation the table lacks";
    } else if (entry.second != inTable->second) {
      ADD_FAILURE() << cls << "::" << entry.first << " is at vtable index "
                    << Listed(entry.second) << "; the table puts it at "
                    << Listed(inTable->second)
                    << " (its slot, plus one after a destructor)";
    }
  }

#if defined(__linux__)
  const std::ptrdiff_t entries = VtableEntries(*info.type);
  // Three slots with a destructor among them make four entries; without one they make three.
  const std::ptrdiff_t tableEntries =
      static_cast<std::ptrdiff_t>(expected->slots.size()) +
      (destructorSlot >= 0 ? 1 : 0);
  // A vtable that cannot be measured is a failure and not a skip, so the count cannot silently
  // stop being checked.
  if (entries < 0) {
    ADD_FAILURE() << "no exported vtable of " << cls << " to count";
  } else if (entries != tableEntries) {
    ADD_FAILURE() << "the vtable of " << cls << " has " << entries
                  << " entries; the table makes " << tableEntries
                  << " (a destructor takes two)";
  }
#endif
}

// Supplies the parameters of ItaniumSlots. A table that could not be read gives an empty list and
// so no instances.
std::vector<std::string> TableClassNames() {
  std::vector<std::string> names;
  for (const TableClass& c : TheTable().classes) {
    if (!c.name.empty()) names.push_back(c.name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Slots, ItaniumSlots,
                         testing::ValuesIn(TableClassNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores. ReadTable ensures both, so the class name can serve as
                           // it is and a failure shows it directly.
                           return info.param;
                         });
// An unreadable or empty table fails SlotsTable above.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ItaniumSlots);

}  // namespace
