// Engine.load: files loaded into new groups of the session's engine the way
// `brindle check` loads them (ProjectLoader), in the order given, so that a
// later group may combine interfaces of an earlier one. All or nothing: when
// a file cannot be read (FileSystemError), is damaged or of another format
// (DamagedData, by brindle dump's rule) or does not load (LoadFailed, which
// names the group to load first when an interface is missing), the groups
// this call made are destroyed again and the first failure, in file order,
// is thrown.
#ifndef BRINDLE_PYTHON_GROUPLOADING_H_
#define BRINDLE_PYTHON_GROUPLOADING_H_

#include <string>
#include <vector>

class Session;
class Zel_ChannelGroup;

std::vector<Zel_ChannelGroup*> LoadGroupFiles(
    Session& session, const std::vector<std::string>& files);

#endif  // BRINDLE_PYTHON_GROUPLOADING_H_
