// The round trip of a whole project, as a property: what the module saves,
// it loads back exactly. For one project made by GenerateProject
// (testing/ProjectGenerator.h), in both forms a project is saved in (named
// files, whose channel members hold "SAPR" blocks, and memory savers):
//   1. every group and every class instance of the holding module (with and
//      without signatures) is saved, and loaded into a fresh engine: groups
//      in order, class instances into new class instances of the loaded
//      combinations;
//   2. the loaded project, described field by field (testing/ProjectModel.h),
//      is the saved one as a load gives it back (model::AsLoaded), holes and
//      numbers included, and the group loads send no error or warning;
//   3. saved again, it gives the first bytes back, byte for byte; where the
//      loaders drop empty positions at the end of a list, the second save
//      is loaded and saved once more and must give itself back;
//   4. the definitions of the class instances' interfaces are then changed
//      as the signature rules cover (a member added, removed, given another
//      type, members reordered), and every class instance saved with
//      signatures is loaded into a new class instance: exactly the values
//      whose stored member still fits come back, every other value is the
//      new class instance's own; a class instance whose stored nested
//      channels hold an interface the change destroyed cannot be read past
//      it, and its load answers false.
// Every engine it starts it stops again.
#ifndef BRINDLE_TESTING_PROJECTROUNDTRIP_H_
#define BRINDLE_TESTING_PROJECTROUNDTRIP_H_

#include <map>
#include <string>
#include <vector>

#include "testing/ProjectGenerator.h"

struct RoundTripOptions {
  // Where the named form is saved with Zel_ChannelGroup::SaveToFile (the
  // host's file saver); empty: the same bytes are made in memory, by a
  // memory saver that carries a file name.
  std::string fileFolder;
  // Makes the project under the other host list mode (Zel_List::
  // ReusesPositions) than the one it is loaded under: a host whose lists
  // fill free positions saves what one whose lists append loads, or the
  // other way round.
  bool generateUnderTheOtherListMode = false;
};

struct RoundTripResult {
  std::vector<std::string> failures;  // empty: the property holds
  std::map<std::string, int> reach;   // the project's (GeneratedProject)
};

RoundTripResult CheckRoundTrip(Choices& choices,
                               const RoundTripOptions& options);

#endif  // BRINDLE_TESTING_PROJECTROUNDTRIP_H_
