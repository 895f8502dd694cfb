/*
 * Checks how interfaces are written to and read from a byte stream, in four forms: the full
 * definition, a signature of the members' types, the data of one instance, and channel data.
 * Expected bytes are built by hand or from the members' own savers and compared with what the
 * interface saves; other streams, some damaged on purpose, are loaded, and the tests then look at
 * members, messages and the count of unread bytes. Streams are positional: a slot is known by its
 * place in the sequence, so holes and skipped members still leave a marker, and an instance must
 * be read straight after its signature.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brindle/HostChannelTypes.h"
#include "core/ExactDelete.h"
#include "interface/InterfaceImpl.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/InstanceInfo.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "testing/ModuleTest.h"
#include "testing/StreamBuilder.h"

namespace {

using Strings = std::vector<std::string>;

class InterfacePersistenceTest : public ModuleTest {
 protected:
  // Signature first, then data: the order in which a definition stores an occupied slot after its
  // "INIT" tag. A signature stream holds the first half alone.
  static Bytes MemberBytes(InterfaceMember* member) {
    return SaveToBytes([&](ZelFileSaver* saver) {
      member->SaveItemSig(saver);
      member->SaveItemData(saver);
    });
  }
  // Lets a test splice in an object's own bytes where their content is not the point, as for a
  // function object between "IFSI" and "ENDL".
  static Bytes ObjectData(MemberInstance* object) {
    return SaveToBytes([&](ZelFileSaver* saver) { object->SaveData(saver); });
  }
  // The cast gives null when the slot holds anything but a value object, and callers use the
  // result unchecked, so ask for slots known to hold values.
  static IItemValue* ValueOf(Interface* iface, int instanceNr, int memberNr) {
    return dynamic_cast<IItemValue*>(
        iface->GetInstanceInterfaceMember(instanceNr, memberNr));
  }
  int NewInstance(Interface* iface) {
    return iface->GetNewInstance(kNoOwner, -1, -1);
  }
};

TEST_F(InterfacePersistenceTest, MembersZeroAndTwoSaveAndLoadAtTheirNumbers) {
  Interface* iface = AddInterface();
  iface->SetName("A longer interface name");
  iface->SetInterfaceIsPrivate(true);
  // 78 characters still fit the name field: a longer name is cut at 79, as the test with the
  // damaged definition shows.
  iface->AddNewMember(kItemValuePerInstance)
      ->SetName(std::string(78, 'n').c_str());
  iface->AddNewMember(kItemValueShared);
  iface->AddNewMember(kItemVectorPerInstance)->SetName("offset");
  // Removing a member empties its slot without moving the ones behind it, so the vector stays
  // number 2.
  iface->RemoveItem(1);

  Bytes saved =
      SaveToBytes([&](ZelFileSaver* saver) { iface->SaveInterface(saver); });
  // The count block holds the number of slots, not of members: 3 here, although two members are
  // left. The hole at slot 1 is a bare "INNO" with no data, which lets the reader put the next
  // "INIT" at number 2.
  Bytes expected = StreamBuilder()
                       .Guid("INID", iface->GetInterfaceDef().interfaceGuid)
                       .Bool("INPI", true)
                       .Text("ININ", "A longer interface name", 80)
                       .Int32("INIC", 3)
                       .Tag("INIT")
                       .Raw(MemberBytes(iface->GetMember(0)))
                       .Tag("INNO")
                       .Tag("INIT")
                       .Raw(MemberBytes(iface->GetMember(2)))
                       .bytes();
  EXPECT_EQ(saved, expected);

  // Loaded in a second channel while the first is loaded: a new GUID.
  Interface* copy = AddInterface(AddChannel(AddGroup("Second")));
  BytesLoader loader(saved);
  copy->LoadInterface(loader.get(), group_);
  // Nothing left over means every block was read at its full length; a reader that lost its place
  // in one member would leave bytes behind or misread the next.
  EXPECT_EQ(loader.remaining(), 0u);
  EXPECT_STREQ(copy->GetName(), iface->GetName());
  EXPECT_TRUE(copy->GetInterfaceIsPrivate());
  EXPECT_NE(copy->GetInterfaceDef().interfaceGuid,
            iface->GetInterfaceDef().interfaceGuid);
  // Lines() gives each message together with its appended value, Texts() the fixed text alone, so
  // the two checks pin both parts. The name clashes as well as the GUID, since the first interface
  // is still loaded.
  EXPECT_EQ(Lines(engine()->errorMessage),
            (Strings{"Changing interface GUID!",
                     "Interface name already available A longer interface name",
                     "Interface name to load new A longer interface name"}));
  EXPECT_EQ(
      Texts(engine()->errorMessage),
      (Strings{"Changing interface GUID!", "Interface name already available",
               "Interface name to load new"}));
  ASSERT_EQ(copy->GetMemberCount(), 3);
  EXPECT_EQ(copy->GetMember(1), nullptr);
  for (int m : {0, 2}) {
    InterfaceMember* member = copy->GetMember(m);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetMemberIndexNr(), m);
    // A loaded member must point at the interface that loaded it, not at the one that saved it.
    EXPECT_EQ(member->GetInterfacePointer(), copy);
    EXPECT_STREQ(member->GetName(), iface->GetMember(m)->GetName());
    EXPECT_EQ(member->GetItemType(), iface->GetMember(m)->GetItemType());
    EXPECT_NE(member->GetInternalInstance(), nullptr);
  }
}

// Holes keep their numbers wherever they stand, the end of the list
// included: a member list loads back with its length, and saves again as
// it was saved.
TEST_F(InterfacePersistenceTest, HolesAtEveryPositionLoadBack) {
  // The first three sets end in a hole, up to a list of nothing but holes; the others leave a hole
  // at the start, in the middle, and at both ends.
  const std::vector<std::vector<int>> removedSets = {{2}, {1, 2}, {0, 1, 2},
                                                     {0}, {1},    {0, 2}};
  for (const std::vector<int>& removed : removedSets) {
    SCOPED_TRACE(::testing::PrintToString(removed));
    Interface* iface = AddInterface();
    for (int m = 0; m < 3; ++m) iface->AddNewMember(kItemValuePerInstance);
    // The numbers in a set go up, and that works because a removal shifts nothing: with {1, 2},
    // slot 2 is still slot 2 after slot 1 is emptied.
    for (int m : removed) iface->RemoveItem(m);
    std::vector<bool> holes;
    // Noted now because the interface is removed before the copy is compared, and its members
    // can't be asked then.
    for (int m = 0; m < 3; ++m) holes.push_back(iface->GetMember(m) == nullptr);
    const Bytes saved =
        SaveToBytes([&](ZelFileSaver* saver) { iface->SaveInterface(saver); });
    // Gone before the load, so that the loaded one keeps the stored GUID.
    channel_->RemoveInterface(channel_->GetInterfaceCount() - 1);

    Interface* copy = AddInterface();
    BytesLoader loader(saved);
    copy->LoadInterface(loader.get(), group_);
    EXPECT_EQ(loader.remaining(), 0u);
    ASSERT_EQ(copy->GetMemberCount(), 3);
    for (int m = 0; m < 3; ++m) {
      EXPECT_EQ(copy->GetMember(m) == nullptr, holes[m]) << "member " << m;
    }
    // Comparing whole streams covers the GUID too, which is why the first interface had to go: a
    // clash would have given the copy a new GUID and so different bytes.
    EXPECT_EQ(
        SaveToBytes([&](ZelFileSaver* saver) { copy->SaveInterface(saver); }),
        saved);
  }
}

// Members already in use are never replaced by a later load: their
// instances and links keep working, the stored members are passed over.
TEST_F(InterfacePersistenceTest, LoadingKeepsMembersAlreadyThere) {
  // Source slots: hole, value, text. The target has slots 0 and 1 in use and no slot 2, so one
  // load meets a stored hole over a used slot, a stored member over a used slot, and a stored
  // member for a free one.
  Interface* source = AddInterface();
  source->AddNewMember(kItemVectorShared);
  source->AddNewMember(kItemValuePerInstance);
  source->AddNewMember(kItemTextPerInstance);
  source->RemoveItem(0);
  const Bytes saved =
      SaveToBytes([&](ZelFileSaver* saver) { source->SaveInterface(saver); });

  Interface* target = AddInterface();
  InterfaceMember* kept = target->AddNewMember(kItemValuePerInstance);
  InterfaceMember* keptToo = target->AddNewMember(kItemValueShared);
  const int instance = NewInstance(target);
  MemberInstance* value = target->GetInstanceInterfaceMember(instance, 0);
  // Messages from setting up the two interfaces are dropped, so that the last error line can come
  // from the load alone.
  engine()->ClearMessages();

  BytesLoader loader(saved);
  target->LoadInterface(loader.get(), group_);
  // A stored member that is passed over must still be read to its end, or the text member for slot
  // 2 would be looked for at the wrong place.
  EXPECT_EQ(loader.remaining(), 0u);
  EXPECT_EQ(target->GetMember(0), kept);     // stored "INNO"
  EXPECT_EQ(target->GetMember(1), keptToo);  // stored "INIT", passed over
  EXPECT_EQ(keptToo->GetItemType(), kItemValueShared);
  ASSERT_NE(target->GetMember(2), nullptr);  // a free slot loads
  EXPECT_EQ(target->GetMember(2)->GetItemType(), kItemTextPerInstance);
  // The same object, not an equal one: pointers taken before the load must stay valid after it.
  EXPECT_EQ(target->GetInstanceInterfaceMember(instance, 0), value);
  // (The source is still loaded, so the GUID clash is reported first.)
  EXPECT_EQ(Lines(engine()->errorMessage).back(),
            "Member slot already in use: stored member passed over 1");
}

// Blocks of a definition may be absent. With a name block alone, the GUID made at creation stays,
// no members appear, and the gap is not reported as an error.
TEST_F(InterfacePersistenceTest, WithoutStoredGuidTheFreshOneStays) {
  Interface* iface = AddInterface();
  GUID fresh = iface->GetInterfaceDef().interfaceGuid;
  BytesLoader loader(StreamBuilder().Text("ININ", "Nameless", 80).bytes());
  iface->LoadInterface(loader.get(), group_);
  EXPECT_EQ(iface->GetInterfaceDef().interfaceGuid, fresh);
  EXPECT_STREQ(iface->GetName(), "Nameless");
  EXPECT_EQ(iface->GetMemberCount(), 0);
  EXPECT_TRUE(engine()->errorMessage.GetMessages().empty());
}

TEST_F(InterfacePersistenceTest, DamagedDefinitionsStayInsideTheirFields) {
  // A name block longer than the field, then a count beyond the data.
  Interface* iface = AddInterface();
  // The count claims 268,435,456 slots while two tags, 8 bytes, follow it. The reader has to hold
  // the count against the data left before it trusts it, or it would try to make a list of that
  // size.
  BytesLoader loader(StreamBuilder()
                         .Text("ININ", std::string(200, 'x').c_str(), 200)
                         .Int32("INIC", 1 << 28)
                         .Tag("INNO")
                         .Tag("INIT")
                         .bytes());
  iface->LoadInterface(loader.get(), group_);
  // The name field takes 80 bytes, so 79 characters and the closing zero are what remains of the
  // 200 stored.
  EXPECT_EQ(std::string(iface->GetName()).size(), 79u);
  EXPECT_TRUE(engine()->errorMessage.Contains(
      "Stream damaged: count larger than the data"));
  // At most one slot per tag that is really there, whatever the count said.
  EXPECT_LE(iface->GetMemberCount(), 2);
}

TEST_F(InterfacePersistenceTest, SignatureSkipsFunctionsOnlyWhenAsked) {
  Interface* iface = AddInterface();
  // Slots: function, shared value, hole. The function is the one that "SKIP" can replace; the
  // other two are written alike in both passes.
  iface->AddNewMember(kItemFunctionPerCombination);
  iface->AddNewMember(kItemValueShared);
  iface->AddNewMember(kItemValuePerInstance);
  iface->RemoveItem(2);
  auto sigBytes = [&](InterfaceMember* member) {
    return SaveToBytes([&](ZelFileSaver* s) { member->SaveItemSig(s); });
  };

  for (bool skip : {true, false}) {
    SCOPED_TRACE(skip);
    Bytes saved = SaveToBytes([&](ZelFileSaver* saver) {
      iface->SaveInterfaceSignature(saver, skip);
    });
    // The count stays 3 in both passes. A skipped function leaves "SKIP" in its place, so the
    // value behind it keeps number 1.
    StreamBuilder expected;
    expected.Int32("INIC", 3);
    if (skip) {
      expected.Tag("SKIP");
    } else {
      expected.Tag("INIT").Raw(sigBytes(iface->GetMember(0)));
    }
    expected.Tag("INIT").Raw(sigBytes(iface->GetMember(1))).Tag("INNO");
    EXPECT_EQ(saved, expected.bytes());

    BytesLoader loader(saved);
    Zel_List* signature = iface->LoadInterfaceSignature(loader.get(), group_);
    EXPECT_EQ(loader.remaining(), 0u);
    ASSERT_EQ(signature->GetItemCount(), 3);
    // A skipped function comes back as a null entry, just as a hole does. Code that walks a
    // signature must expect null at any index.
    EXPECT_EQ(signature->GetItem(0) == nullptr, skip);
    auto* value = static_cast<InterfaceMember*>(signature->GetItem(1));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetItemType(), kItemValueShared);
    // Signature members describe types and belong to no interface, so their interface pointer
    // can't be followed.
    EXPECT_EQ(value->GetInterfacePointer(), nullptr);
    EXPECT_EQ(signature->GetItem(2), nullptr);
    // The caller owns the list from LoadInterfaceSignature and gives it back here, also when it is
    // empty or the load met an error.
    iface->ReleaseSignature(signature);
  }
  // Null is accepted, so callers need no check of their own.
  iface->ReleaseSignature(nullptr);
}

TEST_F(InterfacePersistenceTest, SignatureWithoutCountOrWithStrangeEntries) {
  Interface* iface = AddInterface();
  // Without a count block the result is an empty list, not null, and the 4 bytes of the tag that
  // was found instead stay unread for whoever reads next.
  BytesLoader empty(StreamBuilder().Tag("INIT").bytes());
  Zel_List* signature = iface->LoadInterfaceSignature(empty.get(), group_);
  EXPECT_EQ(signature->GetItemCount(), 0);
  EXPECT_EQ(empty.remaining(), 4u);
  iface->ReleaseSignature(signature);

  BytesLoader strange(
      StreamBuilder().Int32("INIC", 2).Tag("XXXX").Tag("XXXX").bytes());
  signature = iface->LoadInterfaceSignature(strange.get(), group_);
  // Two unknown tags, one message: reading ends at the first of them, and since it is not consumed
  // either, both tags (8 bytes) remain.
  EXPECT_EQ(Texts(engine()->errorMessage), (Strings{"ERROR LOADING SIG"}));
  EXPECT_EQ(strange.remaining(), 8u);
  iface->ReleaseSignature(signature);
}

// A count block shorter than 4 bytes is read as far as it goes: a 2-byte
// "INIC" holding 2 counts two slots, in a definition and in a signature.
TEST_F(InterfacePersistenceTest, ShortCountBlockCountsWhatItHolds) {
  Interface* source = AddInterface();
  source->AddNewMember(kItemValuePerInstance);
  source->AddNewMember(kItemVectorShared);
  // Signature form: a tag and the types for each slot, without the member data that a definition
  // adds.
  const Bytes members = SaveToBytes([&](ZelFileSaver* saver) {
    for (int i = 0; i < 2; ++i) {
      saver->SaveTag("INIT");
      source->GetMember(i)->SaveItemSig(saver);
    }
  });
  // The low byte comes first, so these two bytes read as 2. Reading 4 bytes regardless would run
  // into the "INIT" tag that follows and give a huge count.
  const unsigned char two[2] = {2, 0};
  const Bytes signatureBytes =
      StreamBuilder().Tag("INIC").Block(two, sizeof(two)).Raw(members).bytes();
  BytesLoader signatureLoader(signatureBytes);
  Zel_List* signature =
      source->LoadInterfaceSignature(signatureLoader.get(), group_);
  EXPECT_EQ(signature->GetItemCount(), 2);
  EXPECT_EQ(signatureLoader.remaining(), 0u);
  source->ReleaseSignature(signature);

  // A block is a tag, a size and then that many bytes. It is written out step by step here so that
  // the size can be 2 instead of the usual 4.
  const Bytes definition = SaveToBytes([&](ZelFileSaver* saver) {
    saver->SaveTag("INIC");
    saver->SaveBlockSize(sizeof(two));
    saver->SaveDataToFile(two, sizeof(two));
    for (int i = 0; i < 2; ++i) {
      saver->SaveTag("INIT");
      source->GetMember(i)->SaveItemSig(saver);
      source->GetMember(i)->SaveItemData(saver);
    }
  });
  Interface* loaded = AddInterface();
  BytesLoader loader(definition);
  loaded->LoadInterface(loader.get(), group_);
  EXPECT_EQ(loaded->GetMemberCount(), 2);
  // Full consumption shows that the reader moved on by the stored size; moving on by 4 would have
  // eaten half of the first "INIT".
  EXPECT_EQ(loader.remaining(), 0u);
}

TEST_F(InterfacePersistenceTest, InstanceDataMarksOwnedSharedAndEmpty) {
  // The slots are a shared value, a vector, a hole and a function, so every kind of marker turns
  // up in one record.
  Interface* iface = AddInterface();
  iface->AddNewMember(kItemValueShared);
  iface->AddNewMember(kItemVectorPerInstance);
  iface->AddNewMember(kItemValuePerInstance);
  iface->AddNewMember(kItemFunctionPerCombination);
  iface->RemoveItem(2);
  const int nr = NewInstance(iface);
  dynamic_cast<IItemVector*>(iface->GetInstanceInterfaceMember(nr, 1))
      ->SetVector(VectorValue{1.0f, 2.0f, 3.0f});
  MemberInstance* function = iface->GetInstanceInterfaceMember(nr, 3);

  for (bool skip : {false, true}) {
    // "IFSI" opens an object that belongs to the instance and "ENDL" closes it. "IFNS" stands for
    // a slot with nothing of its own to store, which is the shared value as well as the hole. The
    // function is written in full or as a lone "SKIP".
    StreamBuilder expected;
    expected.Tag("IFNS").Tag("IFSI").Bool("IIOM", false);
    expected.RawFloat(1.0f).RawFloat(2.0f).RawFloat(3.0f).Tag("ENDL");
    expected.Tag("IFNS");
    if (skip) {
      expected.Tag("SKIP");
    } else {
      expected.Tag("IFSI").Raw(ObjectData(function)).Tag("ENDL");
    }
    EXPECT_EQ(SaveToBytes([&](ZelFileSaver* saver) {
                iface->SaveInstance(saver, nr, skip);
              }),
              expected.bytes());
  }
  // Channel data uses the same slot markers, but an object that is no channel is followed by
  // "OCHA" and no "ENDL". The function slot is listed here in the same way as the vector.
  EXPECT_EQ(SaveToBytes([&](ZelFileSaver* saver) {
              iface->SaveInstanceChannelData(saver, nr);
            }),
            StreamBuilder()
                .Tag("IFNS")
                .Tag("IFSI")
                .Tag("OCHA")
                .Tag("IFNS")
                .Tag("IFSI")
                .Tag("OCHA")
                .bytes());
  // Without channel members the interface's channel data is markers only.
  EXPECT_EQ(
      SaveToBytes(
          [&](ZelFileSaver* saver) { iface->SaveInterfaceChannelData(saver); }),
      StreamBuilder().Tag("INIT").Tag("INIT").Tag("INNO").Tag("INIT").bytes());
  // An instance number without a record writes not even markers. Both savers run into the same
  // stream, so one emptiness check covers the two.
  EXPECT_TRUE(SaveToBytes([&](ZelFileSaver* saver) {
                iface->SaveInstance(saver, nr + 7, false);
                iface->SaveInstanceChannelData(saver, nr + 7);
              }).empty());
}

TEST_F(InterfacePersistenceTest, InstanceWithoutRecordReadsNothing) {
  Interface* iface = AddInterface();
  iface->AddNewMember(kItemValuePerInstance);
  Zel_List empty;
  BytesLoader loader(StreamBuilder().Tag("IFSI").bytes());
  // No instance was created, so number 3 has no record. That counts as success, and the waiting
  // tag stays unread with an empty signature as well as with none.
  EXPECT_TRUE(iface->LoadInstance(loader.get(), 3, group_, &empty));
  EXPECT_TRUE(iface->LoadInstanceChannelData(loader.get(), 3, group_, &empty));
  EXPECT_TRUE(iface->LoadInstance(loader.get(), 3, group_, nullptr));
  EXPECT_EQ(loader.remaining(), 4u);
}

// The stored instance: two values per instance, 3 and 4, and its signature.
class FitTest : public InterfacePersistenceTest {
 protected:
  void SetUp() override {
    InterfacePersistenceTest::SetUp();
    StoreInstance();
  }
  // A new interface "Fitted" and the bytes of one of its instances.
  void StoreInstance() {
    iface_ = AddInterface();
    iface_->SetName("Fitted");
    iface_->AddNewMember(kItemValuePerInstance);
    iface_->AddNewMember(kItemValuePerInstance);
    const int nr = NewInstance(iface_);
    ValueOf(iface_, nr, 0)->SetValue(3.0f);
    ValueOf(iface_, nr, 1)->SetValue(4.0f);
    // The signature goes first because the reader needs the old types before it meets the values.
    // Load() reads in the same order from a single loader.
    saved_ = SaveToBytes([&](ZelFileSaver* saver) {
      iface_->SaveInterfaceSignature(saver, false);
      iface_->SaveInstance(saver, nr, false);
    });
  }
  // Loads the stored instance into a new instance of the present members.
  bool Load(int* nr) {
    *nr = NewInstance(iface_);
    BytesLoader loader(saved_);
    Zel_List* signature = iface_->LoadInterfaceSignature(loader.get(), group_);
    // The signature tells which types the bytes were saved with. The answer is false as soon as
    // one stored member no longer fits, even though the others are loaded.
    bool fits = iface_->LoadInstance(loader.get(), *nr, group_, signature);
    iface_->ReleaseSignature(signature);
    // Holds for refused values too: they are read past, so the next member starts at the right
    // byte.
    EXPECT_EQ(loader.remaining(), 0u);
    return fits;
  }

  Interface* iface_ = nullptr;
  Bytes saved_;
};

TEST_F(FitTest, UnchangedMembersLoadEveryValue) {
  int nr = -1;
  EXPECT_TRUE(Load(&nr));
  EXPECT_EQ(ValueOf(iface_, nr, 0)->GetValue(), 3.0f);
  EXPECT_EQ(ValueOf(iface_, nr, 1)->GetValue(), 4.0f);
  EXPECT_TRUE(engine()->warningMessage.GetMessages().empty());
}

TEST_F(FitTest, FirstDifferenceIsReportedAndTheValueDropped) {
  // Each case changes one property of the present member 0, while the saved bytes still describe a
  // plain value per instance.
  struct Case {
    const char* change;
    void (*apply)(InterfaceMember*);
    const char* warning;
  };
  const Case cases[] = {
      {"item type",
       [](InterfaceMember* m) { m->SetItemType(kItemValueShared); },
       "Current class interface its item type is different then old instance "
       "from disk"},
      {"environment",
       [](InterfaceMember* m) { m->SetEnvType(kEnvPerCombination); },
       "Current class interface its enviroment type is different then old "
       "instance from disk"},
      {"class type",
       [](InterfaceMember* m) { m->SetClassType(kClassTypeVector); },
       "Current class interface its class type is different then old "
       "instance from disk"},
      {"overloaded",
       [](InterfaceMember* m) {
         // Overloading is a property of the member's internal instance, not of the member, so the
         // change is made there.
         m->GetInternalInstance()->SetOverloaded(true);
       },
       "Current class interface its channel function or overloaded type is "
       "different then old instance from disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // The change from the previous case stays on its interface, so every case starts over with a
    // new one and fresh bytes.
    StoreInstance();
    engine()->warningMessage.Clear();
    // Must come after the save and before Load(): the stored signature keeps the old property, and
    // the new instance is made from the changed member.
    c.apply(iface_->GetMember(0));
    int nr = -1;
    EXPECT_FALSE(Load(&nr));
    // One line is expected for each case: comparison of a member ends at its first difference. The
    // interface's name is appended, so the user can tell which one is meant.
    EXPECT_EQ(Lines(engine()->warningMessage),
              (Strings{std::string(c.warning) + " Fitted"}));
    EXPECT_EQ(Texts(engine()->warningMessage), (Strings{c.warning}));
    MemberInstance* kept = iface_->GetInstanceInterfaceMember(nr, 0);
    // Once the class type is changed, the new instance holds a vector in this slot, hence the
    // second branch. Either way 0 shows that the stored 3 was not applied.
    if (auto* value = dynamic_cast<IItemValue*>(kept)) {
      EXPECT_EQ(value->GetValue(), 0.0f);
    } else {
      auto* vector = dynamic_cast<IItemVector*>(kept);
      ASSERT_NE(vector, nullptr);
      EXPECT_EQ(vector->GetVector().x, 0.0f);
    }
    // One refused member doesn't end the load: the value behind it still arrives.
    EXPECT_EQ(ValueOf(iface_, nr, 1)->GetValue(), 4.0f);
  }
}

TEST_F(FitTest, StoredMemberWithoutValueObjectIsTraced) {
  // The stored member has the present member's types but no value object.
  const int nr = NewInstance(iface_);
  BytesLoader loader(saved_);
  Zel_List* signature = iface_->LoadInterfaceSignature(loader.get(), group_);
  // The loaded member is deleted by hand because its slot is about to be overwritten, and the list
  // would then hold no pointer to it.
  DeleteExact(static_cast<InterfaceMember*>(signature->GetItem(0)));
  auto* bare = new InterfaceMember();
  // All three types match the present member, so the type comparison passes and the missing value
  // object is the one thing left to stop the load.
  bare->SetItemType(kItemValuePerInstance);
  bare->SetEnvType(kEnvPerInstance);
  bare->SetClassType(
      kClassTypeValue);  // no interface, so no group: no value object
  ASSERT_EQ(bare->GetInternalInstance(), nullptr);
  signature->SetItem(bare, 0);
  engine()->errorMessage.Clear();

  EXPECT_FALSE(iface_->LoadInstance(loader.get(), nr, group_, signature));
  iface_->ReleaseSignature(signature);
  // This case goes to the trace and not to the warnings, but like a type difference it makes the
  // answer false and leaves the value at 0.
  EXPECT_EQ(Lines(engine()->traceMessage), (Strings{"instance NULL"}));
  EXPECT_TRUE(engine()->warningMessage.GetMessages().empty());
  EXPECT_EQ(ValueOf(iface_, nr, 0)->GetValue(), 0.0f);
}

TEST_F(FitTest, EmptySignatureListComparesNothing) {
  const int nr = NewInstance(iface_);
  BytesLoader loader(saved_);
  // Loaded just to move the loader past the signature to the instance record; the list itself is
  // not used.
  Zel_List* stored = iface_->LoadInterfaceSignature(loader.get(), group_);
  iface_->ReleaseSignature(stored);
  // The same change draws a warning and costs the value when the real signature is passed. With an
  // empty list there is no stored type to compare, so 3 is loaded.
  iface_->GetMember(0)->SetItemType(kItemValueShared);
  Zel_List empty;
  EXPECT_TRUE(iface_->LoadInstance(loader.get(), nr, group_, &empty));
  EXPECT_EQ(ValueOf(iface_, nr, 0)->GetValue(), 3.0f);
  EXPECT_EQ(ValueOf(iface_, nr, 1)->GetValue(), 4.0f);
  EXPECT_TRUE(engine()->warningMessage.GetMessages().empty());
}

TEST_F(InterfacePersistenceTest, TypedLayoutWithoutSignature) {
  Interface* iface = AddInterface();
  iface->AddNewMember(kItemValuePerInstance);
  iface->AddNewMember(kItemValuePerInstance);
  iface->AddNewMember(kItemValuePerInstance);
  const int nr = NewInstance(iface);
  // A value as stored: its overloaded flag, then the number. It is used twice below, once under
  // the right class type and once under a wrong one.
  Bytes value = StreamBuilder().Bool("IIOM", false).Float("IIVE", 9.5f).bytes();
  BytesLoader loader(StreamBuilder()
                         .Tag("IFSI")
                         .Int32("INCT", 2)
                         .Raw(value)
                         .Tag("ENDL")
                         .Tag("IFNS")
                         .Tag("IFSI")
                         .Int32("INCT", 3)  // not the member's class type
                         .Raw(value)
                         .Tag("ENDL")
                         .bytes());
  // A null signature selects another layout than an empty list does: each object then carries its
  // own class type in "INCT" after "IFSI". The mismatch in slot 2 is passed over without a false
  // answer.
  EXPECT_TRUE(iface->LoadInstance(loader.get(), nr, group_, nullptr));
  EXPECT_EQ(ValueOf(iface, nr, 0)->GetValue(), 9.5f);
  EXPECT_EQ(ValueOf(iface, nr, 2)->GetValue(), 0.0f);
  // Slot 1 was stored as "IFNS" and leaves no trace line. For slot 2 the trace ends after the
  // member is fetched, because the class types 3 and 2 differ and nothing is loaded.
  EXPECT_EQ(Lines(engine()->traceMessage),
            (Strings{"FOUND IFSI", "get member 0", "loading classType 2",
                     "loading GetValue 9.5", "FOUND IFSI", "get member 2"}));
  // The mismatched value and its end marker stay unread.
  EXPECT_EQ(loader.remaining(), value.size() + 4);

  engine()->traceMessage.Clear();
  BytesLoader untyped(StreamBuilder().Tag("IFSI").Tag("IFNS").bytes());
  EXPECT_TRUE(iface->LoadInstance(untyped.get(), nr, group_, nullptr));
  // With no "INCT" after "IFSI" there is no type to load by. Both tags are consumed, and the third
  // slot, for which the stream has nothing, does no harm.
  EXPECT_EQ(Lines(engine()->traceMessage), (Strings{"FOUND IFSI", "EMPTY"}));
  EXPECT_EQ(untyped.remaining(), 0u);
}

TEST_F(InterfacePersistenceTest, ChannelDataOfChannelMembers) {
  Interface* iface = AddInterface();
  iface->AddNewMember(kItemValuePerInstance);
  iface->AddNewMember(kItemChannelPerInstance);
  iface->AddNewMember(kItemValuePerInstance);
  iface->RemoveItem(2);
  auto* channel =
      dynamic_cast<IItemChannel*>(iface->GetMember(1)->GetInternalInstance());
  ASSERT_NE(channel, nullptr);
  // Set on the member's internal instance before an instance is made, so that the new instance's
  // channel has this type too and writes "SKDA" as its data.
  channel->SetChannelType(kSkipDataChannelTypeGuid, -1);

  EXPECT_EQ(
      SaveToBytes(
          [&](ZelFileSaver* saver) { iface->SaveInterfaceChannelData(saver); }),
      StreamBuilder().Tag("INIT").Tag("INIT").Tag("SKDA").Tag("INNO").bytes());

  const int nr = NewInstance(iface);
  // "CHAC" announces channel data and "OCHA" its absence, so the reader knows from the marker
  // whether data follows before the next slot.
  EXPECT_EQ(SaveToBytes([&](ZelFileSaver* saver) {
              iface->SaveInstanceChannelData(saver, nr);
            }),
            StreamBuilder()
                .Tag("IFSI")
                .Tag("OCHA")
                .Tag("IFSI")
                .Tag("CHAC")
                .Tag("SKDA")
                .Tag("IFNS")
                .bytes());

  // A "CHAC" entry for what is now a value member reads nothing.
  Zel_List empty;
  BytesLoader loader(
      StreamBuilder().Tag("IFSI").Tag("CHAC").Tag("SKDA").bytes());
  EXPECT_TRUE(iface->LoadInstanceChannelData(loader.get(), nr, group_, &empty));
  // "IFSI" and "CHAC" are consumed for slot 0; "SKDA" is left, and the channel member in slot 1
  // doesn't take it either, since no slot marker precedes it.
  EXPECT_EQ(loader.remaining(), 4u);

  // The typed layout: a value entry (no channel data), then a channel entry.
  BytesLoader typed(StreamBuilder()
                        .Tag("IFSI")
                        .Int32("INCT", 2)
                        .Tag("ENDL")
                        .Tag("IFSI")
                        .Int32("INCT", 5)
                        .Tag("SKDA")
                        .Tag("ENDL")
                        .bytes());
  EXPECT_TRUE(iface->LoadInstanceChannelData(typed.get(), nr, group_, nullptr));
  // In this layout "ENDL" closes both kinds of entry, and the class type, 2 for the value and 5
  // for the channel, takes the place of "OCHA" and "CHAC".
  EXPECT_EQ(typed.remaining(), 0u);
  // A stored class type that is not the member's leaves the entry unread.
  Bytes channelEntry = StreamBuilder().Tag("SKDA").Tag("ENDL").bytes();
  BytesLoader other(StreamBuilder()
                        .Tag("IFNS")
                        .Tag("IFSI")
                        .Int32("INCT", 2)
                        .Raw(channelEntry)
                        .bytes());
  EXPECT_TRUE(iface->LoadInstanceChannelData(other.get(), nr, group_, nullptr));
  EXPECT_EQ(other.remaining(), channelEntry.size());
  // Unlike LoadInstance, the channel data reader writes no trace in the typed layout.
  EXPECT_TRUE(engine()->traceMessage.GetMessages().empty());
}

// The readers' messages where a host ends its engine before the module's
// objects: they are dropped, and every reader reads and answers as it does
// with an engine, where each message goes to its own facility.
TEST(InterfaceReportsWithoutEngineTest, ReadersAnswerAsWithAnEngine) {
  // The whole test rests on starting without an engine, which is why it doesn't use the fixture.
  // An engine left over from elsewhere would make the first pass meaningless.
  ASSERT_EQ(globalEngine, nullptr);
  struct Case {
    const char* name;
    Bytes bytes;
    // Reads the bytes into an interface with one value member (slot 0) and
    // one instance record; answers what the reader answers.
    bool (*read)(InterfaceImpl* iface, int instanceNr, ZelFileLoader* loader);
    bool answer;
    // A pointer to a data member: it names the message list to look in, and is applied to the
    // engine once one is running.
    ShowDebugMessage EngineInterface::*facility;
    const char* message;
  };
  const Case cases[] = {
      {"a stored member for an occupied slot",
       StreamBuilder().Int32("INIC", 1).Tag("INIT").bytes(),
       [](InterfaceImpl* iface, int, ZelFileLoader* loader) {
         // The occupied slot 0 must survive, so the count stays 1. The stored member is a bare
         // "INIT" with no type blocks, and that is enough for it to be passed over.
         iface->LoadInterface(loader, nullptr);
         return iface->GetMemberCount() == 1;
       },
       true, &EngineInterface::errorMessage,
       "Member slot already in use: stored member passed over"},
      {"a value of the typed layout",
       StreamBuilder().Tag("IFSI").Int32("INCT", 2).Tag("ENDL").bytes(),
       [](InterfaceImpl* iface, int instanceNr, ZelFileLoader* loader) {
         return iface->LoadInstance(loader, instanceNr, nullptr, nullptr);
       },
       true, &EngineInterface::traceMessage, "FOUND IFSI"},
      {"a value stored for a member of another item type",
       StreamBuilder()
           .Int32("INIC", 1)
           .Tag("INIT")
           .Int32("IIIT", kItemValueShared)
           .Tag("IFSI")
           .Tag("ENDL")
           .bytes(),
       [](InterfaceImpl* iface, int instanceNr, ZelFileLoader* loader) {
         // The stream holds signature and instance one after the other. The stored item type is
         // the shared value, the present one a value per instance, so the answer is false.
         Zel_List* signature = iface->LoadInterfaceSignature(loader, nullptr);
         const bool fits =
             iface->LoadInstance(loader, instanceNr, nullptr, signature);
         iface->ReleaseSignature(signature);
         return fits;
       },
       false, &EngineInterface::warningMessage,
       "Current class interface its item type is different then old "
       "instance from disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Same bytes and same expected answer in both passes; the engine may change where messages go,
    // but not what a reader reads or returns.
    for (const bool withEngine : {false, true}) {
      if (withEngine) EngineInterface::StartGlobalEngine();
      {
        // The inner scope destroys the interface before the engine is stopped, so each pass runs
        // from construction to destruction with the engine either present or absent throughout.
        InterfaceImpl iface;
        iface.AddNewMember(kItemValuePerInstance);
        const int instanceNr = iface.GetNewInstance(kNoOwner, -1, -1);
        // Drops what the set-up reported, so that the message found below comes from the reader.
        if (withEngine) globalEngine->ClearMessages();
        BytesLoader loader(c.bytes);
        EXPECT_EQ(c.read(&iface, instanceNr, loader.get()), c.answer);
        EXPECT_EQ(loader.remaining(), 0u);
        if (withEngine) {
          EXPECT_TRUE((globalEngine->*c.facility).Contains(c.message));
        }
      }
      if (withEngine) EngineInterface::StopGlobalEngine();
    }
  }
}

}  // namespace
