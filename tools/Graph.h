// `brindle graph`: loads channel-group files as `brindle check` does and
// prints the project's types as a Graphviz DOT diagram: one cluster per
// file, a table per interface (its members with their item types), a table
// per combination with an edge from each position to the interface it
// holds, across groups. An interface that a combination holds but no group
// loaded is drawn dashed, from what the files store. With --svg the diagram
// is rendered by Graphviz's dot.
#ifndef BRINDLE_TOOLS_GRAPH_H_
#define BRINDLE_TOOLS_GRAPH_H_

#include <ostream>
#include <string>
#include <vector>

// Answers the process exit code: 0 when every file loaded whole and the
// diagram was printed, 1 otherwise (what did load is still drawn).
int RunGraph(const std::string& modulePath,
             const std::vector<std::string>& fileNames, bool svg,
             std::ostream& out, std::ostream& err);

#endif  // BRINDLE_TOOLS_GRAPH_H_
