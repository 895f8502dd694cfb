/*
 * Loads the files through ProjectLoader, reports each one that is not whole, and writes the
 * project as DOT text, which is printed or passed through Graphviz. GraphWriter first indexes the
 * missing interfaces, because the combination tables look them up. Drawing the clusters then
 * collects the edges and the missing interfaces they point to, and both are written after the last
 * cluster. A file with problems changes the exit code but does not stop the drawing.
 */
#include "tools/Graph.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "brindle/GuidText.h"
#include "brindle/System.h"
#include "brindle/Zel_ChannelGroup.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "tools/Describe.h"
#include "tools/InputFile.h"
#include "tools/ProjectLoader.h"

namespace {

// Text inside an HTML-like label: markup characters as entities, a
// backslash doubled and bytes outside printable ASCII as \xNN, as the other
// commands show names (they have no character encoding of their own).
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Unsigned, because a plain char may be negative: byte 0xFF has to give \xFF and not a
    // sign-extended value.
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\\':
        // Doubled, so that it cannot be read as the start of a \xNN.
        out += "\\\\";
        break;
      default:
        if (byte < 0x20 || byte >= 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Stops at the first null or after size bytes, so a name that fills its field without a terminator
// is not read past the end. The size must not exceed the field's.
std::string Name(const char* field, size_t size) {
  return std::string(field, strnlen(field, size));
}

// Node tables and edges both build their ids here, which is what joins them across files. DOT
// needs the quotes because of the space and the GUID's punctuation, and the leading word keeps an
// interface and a combination with equal GUIDs apart.
std::string InterfaceId(const GUID& guid) {
  return "\"interface " + GuidToString(guid) + "\"";
}

std::string MissingId(const GUID& guid) {
  return "\"missing interface " + GuidToString(guid) + "\"";
}

std::string CombinationId(const GUID& guid) {
  return "\"combination " + GuidToString(guid) + "\"";
}

// The columns must match the cells of the rows that follow: 3 for interfaces, 1 for combinations.
// The name is escaped here, while kind goes in as it is and so must be free of markup.
std::string Heading(const std::string& name, const std::string& kind,
                    const GUID& guid, bool isPrivate, const char* color,
                    int columns) {
  return "<TR><TD COLSPAN=\"" + std::to_string(columns) + "\" BGCOLOR=\"" +
         color + "\"><B>" + Html(name) + "</B>" +
         (isPrivate ? " (private)" : "") + "<BR/><FONT POINT-SIZE=\"8\">" +
         kind + " " + GuidToString(guid) + "</FONT></TD></TR>";
}

constexpr char kTable[] =
    "<TABLE BORDER=\"0\" CELLBORDER=\"1\" CELLSPACING=\"0\" "
    "CELLPADDING=\"3\">";

class GraphWriter {
 public:
  // Keeps a reference to the project, and later pointers into its lists of missing interfaces, so
  // the project must outlive the writer and stay unchanged. Write appends to the member streams
  // and is meant for one call per object.
  explicit GraphWriter(const ProjectLoader& project) : project_(project) {
    // Memory that runs out throws, instead of leaving the diagram short.
    dot_.exceptions(std::ios::badbit);
    edges_.exceptions(std::ios::badbit);
  }

  std::string Write() {
    dot_ << "digraph brindle {\n"
         << "  rankdir=LR;\n"
         << "  node [shape=plaintext];\n";
    const std::vector<LoadedFile>& files = project_.GetFiles();
    for (size_t i = 0; i < files.size(); ++i) {
      for (const MissingInterface& missing : files[i].missing) {
        // If two files report the same combination and position, the later file's entry replaces
        // the earlier one.
        missingByPosition_[{GuidToString(missing.combinationGuid),
                            missing.position}] = &missing;
      }
    }
    // The groups come before WriteMissing and the edges because drawing them fills drawnMissing_
    // and edges_.
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].group != nullptr) WriteGroup(i, files[i]);
    }
    WriteMissing();
    dot_ << edges_.str() << "}\n";
    return dot_.str();
  }

 private:
  // Graphviz draws a box only around subgraphs whose name starts with "cluster". The number is the
  // file's index, which keeps names unique but may leave gaps: if file 1 has no group, the
  // clusters are 0 and 2.
  void WriteGroup(size_t index, const LoadedFile& file) {
    Zel_ChannelGroup* group = file.group;
    dot_ << "  subgraph cluster_" << index << " {\n"
         << "    label=<" << Html(InputDisplayName(file.name))
         << "<BR/>group &quot;" << Html(Name(group->GetPoolName(), 80))
         << "&quot;" << (file.loaded ? "" : " (did not load whole)") << ">;\n";
    if (!file.loaded) dot_ << "    style=dashed;\n";
    for (int c = 0; c < group->GetChannelCount(); ++c) {
      Zel_Channel* channel = group->GetChannel(c);
      if (channel == nullptr ||
          !(channel->GetChannelType().typeGuid == kInterfaceCreationTypeGuid)) {
        continue;
      }
      // The cast is unchecked; the comparison of type GUIDs above is what makes it valid.
      InterfaceCreation* creation = static_cast<InterfaceCreation*>(channel);
      for (int i = 0; i < creation->GetInterfaceCount(); ++i) {
        if (Interface* iface = creation->GetInterface(i)) WriteInterface(iface);
      }
      for (int j = 0; j < creation->GetInterfaceClassCount(); ++j) {
        if (InterfaceCombination* combination = creation->GetInterfaceComb(j)) {
          WriteCombination(combination);
        }
      }
    }
    dot_ << "  }\n";
  }

  void WriteInterface(Interface* iface) {
    GUID guid = iface->GetInterfaceDef().interfaceGuid;
    dot_ << "    " << InterfaceId(guid) << " [label=<" << kTable
         << Heading(Name(iface->GetName(), 80), "interface", guid,
                    iface->GetInterfaceIsPrivate(), "#cfe2f3", 3);
    // Counts the rows written, since slots can be null and a nonzero member count may still give
    // no rows. Rows keep their slot number: with slots 0 and 2 filled, they read 0 and 2.
    int shown = 0;
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      InterfaceMember* member = iface->GetMember(m);
      if (member == nullptr) continue;
      ++shown;
      dot_ << "<TR><TD>" << m << "</TD><TD ALIGN=\"LEFT\">"
           << Html(Name(member->GetName(), 80))
           << (member->GetIsMemberPrivate() ? " (private)" : "")
           << "</TD><TD ALIGN=\"LEFT\">"
           << Html(ItemTypeName(member->GetItemType())) << " ("
           << member->GetItemType() << ")</TD></TR>";
    }
    if (shown == 0) dot_ << "<TR><TD COLSPAN=\"3\">no members</TD></TR>";
    dot_ << "</TABLE>>];\n";
  }

  void WriteCombination(InterfaceCombination* combination) {
    GUID guid = combination->GetClassDef().classGuid;
    std::string name = Name(combination->GetName(), 79);
    std::string key = GuidToString(guid);
    std::string id = CombinationId(guid);
    dot_ << "    " << id << " [label=<" << kTable
         << Heading(name, "combination", guid, combination->GetClassIsPrivate(),
                    "#fff2cc", 1);
    // A missing interface may sit past the combination's own count. With a count of 2 and one
    // missing at position 3, four rows are drawn, and position 2 reads "empty" if nothing is known
    // of it. GetInterface is therefore also asked for positions beyond its count.
    int positions = combination->GetInterfaceCount();
    for (const auto& [position, missing] : missingByPosition_) {
      if (position.first == key && position.second >= positions) {
        positions = position.second + 1;
      }
    }
    if (positions == 0) dot_ << "<TR><TD>no positions</TD></TR>";
    for (int p = 0; p < positions; ++p) {
      dot_ << "<TR><TD ALIGN=\"LEFT\" PORT=\"p" << p << "\">" << p << ": ";
      Interface* iface = combination->GetInterface(p);
      auto missing = missingByPosition_.find({key, p});
      if (iface != nullptr) {
        dot_ << Html(Name(iface->GetName(), 80));
        // Collected apart from dot_, because Graphviz puts a node first mentioned inside a
        // subgraph into that cluster. An edge written here could pull another file's interface
        // into this box. The :p suffix ties the edge to the row's PORT.
        edges_ << "  " << id << ":p" << p << " -> "
               << InterfaceId(iface->GetInterfaceDef().interfaceGuid) << ";\n";
      } else if (missing != missingByPosition_.end()) {
        dot_ << "not loaded";
        edges_ << "  " << id << ":p" << p << " -> "
               << MissingId(missing->second->interfaceGuid)
               << " [style=dashed];\n";
        // Only missing interfaces that received an edge are drawn later. One held at several
        // positions is added several times.
        drawnMissing_.push_back(missing->second);
      } else {
        dot_ << "empty";
      }
      dot_ << "</TD></TR>";
    }
    dot_ << "</TABLE>>];\n";
  }

  // An interface no group loaded, from what the files store of it: its
  // name where a file given defines it, its members from the signature
  // stored with the combination.
  void WriteMissing() {
    std::set<std::string> written;
    for (const MissingInterface* missing : drawnMissing_) {
      std::string id = MissingId(missing->interfaceGuid);
      // One node per GUID, however many edges lead to it; the first entry met supplies the name
      // and the members.
      if (!written.insert(id).second) continue;
      std::string name = missing->definedIn >= 0 ? missing->interfaceName
                                                 : "(name not stored here)";
      dot_ << "  " << id << " [label=<" << kTable
           << Heading(name, "interface not loaded", missing->interfaceGuid,
                      false, "#eeeeee", 3);
      for (const StoredMember& member : missing->signature) {
        dot_ << "<TR><TD>" << member.slot << "</TD><TD ALIGN=\"LEFT\">"
             << Html(member.name) << "</TD><TD ALIGN=\"LEFT\">"
             << Html(ItemTypeName(member.itemType)) << " (" << member.itemType
             << ")</TD></TR>";
      }
      dot_ << "</TABLE>>, style=dashed];\n";
    }
  }

  const ProjectLoader& project_;
  std::ostringstream dot_;
  std::ostringstream edges_;
  // Missing interfaces by the GUID of the combination that holds them (as
  // text) and the position; the loaded combination has the stored GUID.
  std::map<std::pair<std::string, int>, const MissingInterface*>
      missingByPosition_;
  std::vector<const MissingInterface*> drawnMissing_;
};

// The first line of what a program wrote to its standard error.
std::string FirstLine(const std::string& text) {
  // Without a line break find answers npos, and substr then takes the whole text. Empty text, or
  // text that starts with a line break, gives "no message".
  std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "no message" : line;
}

}  // namespace

int RunGraph(const std::string& modulePath,
             const std::vector<std::string>& fileNames, bool svg,
             std::ostream& out, std::ostream& err) {
  ProjectLoader project;
  std::string error;
  if (!project.Start(modulePath, &error)) {
    err << "brindle graph: " << error << "\n";
    return 1;
  }
  project.Load({}, fileNames);
  bool whole = true;
  const std::vector<LoadedFile>& files = project.GetFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    const LoadedFile& file = files[i];
    const std::string name = InputDisplayName(file.name);
    // A file that loaded cleanly but is of another kind is still reported and makes the exit code
    // 1.
    if (file.IsClean() && file.decoded.kind == StreamKind::kChannelGroup) {
      continue;
    }
    whole = false;
    err << "brindle graph: " << name << ": ";
    // The first cause that applies is named, so the order matters: a file with missing interfaces
    // is reported for the first of them, even if it also failed to load.
    if (!file.read) {
      err << file.readError;
    } else if (file.decoded.kind != StreamKind::kChannelGroup) {
      err << "not a channel-group file; it " << file.start;
    } else if (!file.missing.empty()) {
      err << "did not load: " << project.DescribeMissing(i, file.missing[0]);
    } else if (!file.loaded) {
      err << "did not load (brindle check shows the messages)";
    } else {
      err << "damaged (brindle check shows where)";
    }
    err << "\n";
  }
  std::string dot = GraphWriter(project).Write();
  if (!svg) {
    out << dot;
    return whole ? 0 : 1;
  }
  brindle_system::ProcessResult run;
  // Given no file argument, dot reads the graph from standard input, so no temporary file is
  // needed. A false answer means that dot could not be run; a run that failed shows in exitStatus
  // below. In both cases nothing has been written to out.
  if (!brindle_system::RunProcess({"dot", "-Tsvg"}, {}, dot, &run, &error)) {
    err << "brindle graph: cannot run dot (Graphviz): " << error << "\n";
    return 1;
  }
  if (run.exitStatus != 0) {
    err << "brindle graph: dot failed (status " << run.exitStatus
        << "): " << FirstLine(run.errors) << "\n";
    return 1;
  }
  out << run.output;
  // A picture that rendered well still answers 1 if some file was not whole.
  return whole ? 0 : 1;
}
