/*
 * Checks the diff end to end: an interface and a combination are built in the module, saved to
 * bytes and decoded, then edited and decoded again. The two decoded snapshots are compared, and
 * each change is flattened to one line of text, so the expected list pins wording and order
 * together. A few typed fields are checked separately, because the text cannot show them.
 */
#include "tools/DefinitionDiff.h"

#include "brindle/GuidText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceMember.h"
#include "testing/ModuleTest.h"
#include "tools/StreamDecoder.h"

namespace {

class DefinitionDiffTest : public ModuleTest {
 protected:
  // Goes through the saved bytes instead of the live objects, so each call gives a snapshot that
  // later edits to the interface do not reach.
  StoredDefinitions Saved() {
    Bytes bytes =
        SaveToBytes([&](ZelFileSaver* saver) { group_->Save(*saver); });
    return DecodeDefinitions(bytes).definitions;
  }

  static std::vector<std::string> Lines(
      const std::vector<DefinitionChange>& changes) {
    std::vector<std::string> lines;
    for (const DefinitionChange& change : changes) {
      // A whole interface added has no line of its own, so the change word stands in: the heading
      // for "Other" is followed by ": added".
      lines.push_back(change.heading + ": " +
                      (change.line.empty() ? change.change : change.line));
    }
    return lines;
  }
};

TEST_F(DefinitionDiffTest, TellsWhatChangedMatchedByGuidAndSlot) {
  Interface* shape = AddInterface();
  shape->SetName("Shape");
  shape->AddNewMember(1)->SetName("Size");
  shape->AddNewMember(2)->SetName("Scale");
  shape->AddNewMember(9)->SetName("Offset");
  channel_->CreateNewInterfaceComb();
  InterfaceCombination* box = channel_->GetInterfaceComb(0);
  box->SetName("Box");
  InterfaceDef def = shape->GetInterfaceDef();
  box->AddInterface(&def, -1);
  const StoredDefinitions before = Saved();
  EXPECT_TRUE(DiffDefinitions(before, before).empty());

  shape->SetName("Form");  // a rename is a change of the same interface
  shape->GetMember(0)->SetName("Length");
  static_cast<IItemValue*>(shape->GetMember(1)->GetInternalInstance())
      ->SetValue(2.5f);
  // Label is added while Offset still holds slot 2, so it gets slot 3. The expected list has slot
  // 3 before slot 2, since what only `before` holds comes last.
  shape->AddNewMember(4)->SetName("Label");
  shape->RemoveItem(2);
  static_cast<IItemValue*>(
      shape->GetInstanceInterfaceMember(box->GetInternalInstanceNr(0), 0))
      ->SetValue(7);
  Interface* other = AddInterface();
  other->SetName("Other");
  const StoredDefinitions after = Saved();

  const std::string shapeHeading =
      "interface \"Form\" " + GuidToString(def.interfaceGuid);
  const std::string boxHeading =
      "combination \"Box\" " + GuidToString(box->GetClassDef().classGuid);
  const std::vector<std::string> expected = {
      shapeHeading + ": name: \"Shape\" -> \"Form\"",
      shapeHeading + ": member 0 \"Length\": name: \"Size\" -> \"Length\"",
      shapeHeading + ": member 1 \"Scale\": default: 0 -> 2.5",
      shapeHeading +
          ": member 3 \"Label\": added: text, per instance (item type 4), "
          "default \"\"",
      shapeHeading + ": member 2 \"Offset\": removed",
      "interface \"Other\" " +
          GuidToString(other->GetInterfaceDef().interfaceGuid) + ": added",
      boxHeading + ": template, position 0, member 0 \"Length\": value: 0 -> 7",
      boxHeading +
          ": template, position 0, member 2 \"Offset\": removed: "
          "(0, 0, 0)",
  };
  std::vector<DefinitionChange> changes = DiffDefinitions(before, after);
  EXPECT_EQ(Lines(changes), expected);
  // Stops the test before changes[2] is read from a list that is too short. Index 2 is the default
  // of Scale, after the two renames.
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes[2].field, "default");
  EXPECT_EQ(changes[2].oldValue, JsonValue::Float(0));
  EXPECT_EQ(changes[2].newValue, JsonValue::Float(2.5f));
  EXPECT_EQ(changes[2].member, 1);
}

}  // namespace
