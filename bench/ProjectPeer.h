// The persistence benchmark's peer: a project as the protobuf message of
// bench/project_peer.proto, the message a user choosing protobuf would
// write for it: the definitions, each combination's positions with its
// template's owned values, and each class instance's owned values (no
// shared value, no cache, no registration).
#ifndef BRINDLE_BENCH_PROJECTPEER_H_
#define BRINDLE_BENCH_PROJECTPEER_H_

#include <project_peer.pb.h>  // generated from bench/project_peer.proto

class BenchProject;

// The message of a project whose class instances are loaded or made.
brindle_bench::Project MakeProjectPeer(const BenchProject& project);

#endif  // BRINDLE_BENCH_PROJECTPEER_H_
