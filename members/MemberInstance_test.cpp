// Behaviour every member kind shares: both persisted forms round trip, the
// overloaded block comes first, clones hold the value but not the flag, and
// a cut data form is read without reading past its end.
#include "interfacecreation/MemberInstance.h"

#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "brindle/GuidText.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/Zel_DataChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "testing/ModuleTest.h"

namespace {

// Runs the same checks over a table of member kinds: AllKinds gives one row per kind, and the
// tests loop over the rows, with SCOPED_TRACE naming the row that failed. A row's functions make
// an object, fill it and describe it as text; Make and MakeFilled put the object under a
// unique_ptr. SaveValue and LoadValue carry it through bytes and must run their passes in the same
// order. Two objects count as equal when their descriptions or their saved bytes match. Separate
// tests pin exact bytes, fresh values and the forms of new.
const GUID kFunctionGuid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
const GUID kParameterGuid = MakeGuid("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// One member kind: how to make it, give it a distinctive value and describe
// that value as text, so that two objects compare by their descriptions.
struct Kind {
  const char* name;
  // Answers a new object that the caller owns. Only the channel row uses the group; the others
  // ignore it.
  std::function<MemberInstance*(Zel_ChannelGroup*)> make;
  // Casts down without a check, as describe does, so it may be given only objects made by the same
  // row.
  std::function<void(MemberInstance*)> fill;
  std::function<std::string(MemberInstance*)> describe;
};

// Writes the type's GUID and then the channel's numbers: a filled member ends in " 4 -1.5". A
// member without a channel ends in " no channel", so it differs from one whose channel is merely
// empty.
std::string DescribeChannel(MemberInstance* object) {
  IItemChannel* member = static_cast<IItemChannel*>(object);
  std::ostringstream out;
  out << GuidToString(member->GetChannelTypeGuid());
  // The cast answers null for a missing channel and for one of another class; the loop below then
  // ends before it reads a count.
  auto* data = dynamic_cast<Zel_DataChannel*>(member->GetChannel());
  if (member->GetChannel() == nullptr) out << " no channel";
  for (int i = 0; data != nullptr && i < data->GetNumberCount(); ++i) {
    out << " " << data->GetNumber(i);
  }
  return out.str();
}

std::vector<Kind> AllKinds() {
  return {
      {"value", [](Zel_ChannelGroup*) { return new IItemValue(); },
       [](MemberInstance* o) { static_cast<IItemValue*>(o)->SetValue(2.5f); },
       [](MemberInstance* o) {
         return std::to_string(static_cast<IItemValue*>(o)->GetValue());
       }},
      {"vector", [](Zel_ChannelGroup*) { return new IItemVector(); },
       [](MemberInstance* o) {
         // Three different components, so that a swapped pair changes the description.
         static_cast<IItemVector*>(o)->SetVector({1.0f, -2.0f, 3.5f});
       },
       [](MemberInstance* o) {
         VectorValue v = static_cast<IItemVector*>(o)->GetVector();
         std::ostringstream out;
         out << v.x << " " << v.y << " " << v.z;
         return out.str();
       }},
      {"matrix", [](Zel_ChannelGroup*) { return new IItemMatrix(); },
       [](MemberInstance* o) {
         MatrixValue m;
         // Gives 0, 0.5, 1 and so on up to 7.5: no two elements are equal, so a shifted or
         // transposed matrix is told apart.
         for (int i = 0; i < 16; ++i) m.elements[i] = 0.5f * i;
         static_cast<IItemMatrix*>(o)->SetMatrix(m);
       },
       [](MemberInstance* o) {
         MatrixValue m = static_cast<IItemMatrix*>(o)->GetMatrix();
         std::ostringstream out;
         for (float element : m.elements) out << element << " ";
         return out.str();
       }},
      {"text", [](Zel_ChannelGroup*) { return new IItemText(); },
       [](MemberInstance* o) {
         // The line break checks that the text is not cut at the end of its first line.
         static_cast<IItemText*>(o)->SetText("first line\nsecond");
       },
       [](MemberInstance* o) {
         // A std::string must not be built from a null pointer, so a missing text gets a
         // description of its own.
         const char* text = static_cast<IItemText*>(o)->GetText();
         return std::string(text != nullptr ? text : "(none)");
       }},
      {"channel",
       [](Zel_ChannelGroup* group) { return new IItemChannel(group); },
       [](MemberInstance* o) {
         IItemChannel* member = static_cast<IItemChannel*>(o);
         member->SetChannelType(kDataChannelTypeGuid, -1);
         auto* data = dynamic_cast<Zel_DataChannel*>(member->GetChannel());
         // A failed ASSERT returns from this lambda only: it keeps the null pointer from being
         // used below, while the test that called fill runs on.
         ASSERT_NE(data, nullptr);
         data->AddNumber(4.0f);
         data->AddNumber(-1.5f);
       },
       DescribeChannel},
      {"function", [](Zel_ChannelGroup*) { return new IItemFunction(); },
       [](MemberInstance* o) {
         IItemFunction* member = static_cast<IItemFunction*>(o);
         member->SetFunctionGuid(kFunctionGuid);
         member->SetPoolName("Tools");
         member->SetPublicName("Run");
         member->SetParameter("count", kParameterGuid, 0);
         member->SetParameter("scale", kParameterGuid, 2);
       },
       [](MemberInstance* o) {
         IItemFunction* member = static_cast<IItemFunction*>(o);
         // The two parameters are not described, so equal descriptions say nothing about them.
         return GuidToString(member->GetFunctionGuid()) + " " +
                member->GetPoolName() + " " + member->GetPublicName();
       }},
  };
}

// The value as the owning channel stores it: the data form and, for channel
// members, the channel data written in the later pass.
void SaveValue(MemberInstance* object, ZelFileSaver* saver) {
  // The data form goes first, and LoadValue reads in this order. For the other kinds the cast
  // gives null and the second pass is left out.
  object->SaveData(saver);
  if (auto* member = dynamic_cast<IItemChannel*>(object)) {
    member->SaveChannelData(saver);
  }
}

void LoadValue(MemberInstance* object, ZelFileLoader* loader,
               Zel_ChannelGroup* group) {
  object->LoadData(loader, group);
  if (auto* member = dynamic_cast<IItemChannel*>(object)) {
    member->LoadChannelData(loader, group);
  }
}

// Saved bytes serve as a second measure of equality, beside describe, for state that a description
// leaves out.
Bytes SavedValue(MemberInstance* object) {
  return SaveToBytes([&](ZelFileSaver* saver) { SaveValue(object, saver); });
}

class MemberInstanceTest : public ModuleTest {
 protected:
  std::unique_ptr<MemberInstance> Make(const Kind& kind) {
    return std::unique_ptr<MemberInstance>(kind.make(group_));
  }
  std::unique_ptr<MemberInstance> MakeFilled(const Kind& kind) {
    std::unique_ptr<MemberInstance> object = Make(kind);
    kind.fill(object.get());
    return object;
  }
};

TEST_F(MemberInstanceTest, BaseClonesToNullAndComparesFlags) {
  MemberInstance base;
  EXPECT_EQ(base.Clone(), nullptr);
  EXPECT_FALSE(base.GetOverloaded());
  // A null argument must be answered with false, not dereferenced.
  EXPECT_FALSE(base.IsSameType(nullptr));
  MemberInstance other;
  EXPECT_TRUE(base.IsSameType(&other));
  other.SetOverloaded(true);
  EXPECT_FALSE(base.IsSameType(&other));
}

TEST_F(MemberInstanceTest, DataFormRoundTripsWithTheFlag) {
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<MemberInstance> original = MakeFilled(kind);
    // Set to true because a fresh object has false: a load that dropped the flag would otherwise
    // pass unnoticed.
    original->SetOverloaded(true);
    Bytes saved = SavedValue(original.get());

    std::unique_ptr<MemberInstance> loaded = Make(kind);
    BytesLoader loader(saved);
    LoadValue(loaded.get(), loader.get(), group_);

    // Bytes left over would mean that the load stopped early, and whatever follows in a real
    // stream would be read from the wrong place.
    EXPECT_EQ(loader.remaining(), 0u);
    EXPECT_TRUE(loaded->GetOverloaded());
    EXPECT_EQ(kind.describe(loaded.get()), kind.describe(original.get()));
    // Saving the loaded object again must give the same bytes, which also covers what describe
    // omits.
    EXPECT_EQ(SavedValue(loaded.get()), saved);
  }
}

TEST_F(MemberInstanceTest, SignatureFormRoundTrips) {
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<MemberInstance> original = MakeFilled(kind);
    original->SetOverloaded(true);
    auto signature = [](MemberInstance* object) {
      return SaveToBytes([&](ZelFileSaver* s) { object->SaveSignature(s); });
    };
    Bytes saved = signature(original.get());
    const Bytes flagBlock = StreamBuilder().Bool("IIOM", true).bytes();
    // An ASSERT, since the range taken below would run past the end of a shorter result.
    ASSERT_GE(saved.size(), flagBlock.size());
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + flagBlock.size()),
              flagBlock);

    std::unique_ptr<MemberInstance> loaded = Make(kind);
    BytesLoader loader(saved);
    loaded->LoadSignature(loader.get(), group_);
    EXPECT_EQ(loader.remaining(), 0u);
    EXPECT_EQ(signature(loaded.get()), saved);
    EXPECT_TRUE(original->IsSameType(loaded.get()));
  }
}

TEST_F(MemberInstanceTest, DataFormWithoutFlagBlockReadsTheRest) {
  // Measured from a built block, so the cut below falls exactly where the next block starts.
  const size_t flagBlockSize = StreamBuilder().Bool("IIOM", true).size();
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<MemberInstance> original = MakeFilled(kind);
    original->SetOverloaded(true);
    Bytes saved = SavedValue(original.get());
    Bytes withoutFlag(saved.begin() + flagBlockSize, saved.end());

    std::unique_ptr<MemberInstance> loaded = Make(kind);
    BytesLoader loader(withoutFlag);
    LoadValue(loaded.get(), loader.get(), group_);
    // The original's flag was true, but its block is gone: the loaded object keeps false, and the
    // failed search for the block must not use up the bytes after it.
    EXPECT_FALSE(loaded->GetOverloaded());
    EXPECT_EQ(kind.describe(loaded.get()), kind.describe(original.get()));
  }
}

TEST_F(MemberInstanceTest, CloneHoldsTheValueButNotTheFlag) {
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<MemberInstance> original = MakeFilled(kind);
    original->SetOverloaded(true);
    std::unique_ptr<MemberInstance> clone(original->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), original.get());
    EXPECT_FALSE(clone->GetOverloaded());
    EXPECT_EQ(kind.describe(clone.get()), kind.describe(original.get()));
    // Compares the dynamic types behind the base references, so a clone made as some other class
    // fails here.
    EXPECT_EQ(typeid(*clone), typeid(*original));
  }
}

TEST_F(MemberInstanceTest, SameTypeNeedsSameKindAndFlag) {
  std::vector<Kind> kinds = AllKinds();
  for (size_t k = 0; k < kinds.size(); ++k) {
    const Kind& kind = kinds[k];
    SCOPED_TRACE(kind.name);
    std::unique_ptr<MemberInstance> filled = MakeFilled(kind);
    std::unique_ptr<MemberInstance> other = MakeFilled(kind);
    EXPECT_TRUE(filled->IsSameType(other.get()));
    EXPECT_FALSE(filled->IsSameType(nullptr));
    other->SetOverloaded(true);
    EXPECT_FALSE(filled->IsSameType(other.get()));
    for (size_t a = 0; a < kinds.size(); ++a) {
      if (a == k) continue;
      // Neither object has its flag set, so only the kind differs. The six kinds give 30 ordered
      // pairs, so each pair is asked from both sides.
      std::unique_ptr<MemberInstance> stranger = Make(kinds[a]);
      EXPECT_FALSE(filled->IsSameType(stranger.get())) << kinds[a].name;
    }
  }
  // Values do not count, only kind and flag.
  IItemValue one, two;
  two.SetValue(7.0f);
  EXPECT_TRUE(one.IsSameType(&two));
}

TEST_F(MemberInstanceTest, CutDataFormIsReadWithinItsBytes) {
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<MemberInstance> original = MakeFilled(kind);
    Bytes saved = SavedValue(original.get());
    // Tries each cut from zero bytes to one byte short; the full length belongs to the round trip
    // test.
    for (size_t length = 0; length < saved.size(); ++length) {
      std::unique_ptr<MemberInstance> loaded = Make(kind);
      BytesLoader loader(Bytes(saved.begin(), saved.begin() + length));
      LoadValue(loaded.get(), loader.get(), group_);
      EXPECT_LE(loader->GetBufferPosition(), length);
      // The object stays whole: it saves again.
      SavedValue(loaded.get());
    }
  }
}

// Compares with bytes built by hand, because a round trip still passes when saving and loading
// change in the same way.
TEST_F(MemberInstanceTest, PlainKindsWriteTheirDataForms) {
  IItemValue value;
  value.SetValue(2.5f);
  IItemVector vector;
  vector.SetVector({1.0f, 2.0f, 3.0f});
  IItemMatrix matrix;
  // Taken from the object itself, so this case checks the layout;
  // FreshValuesAreZeroAndMatrixIsIdentity checks the elements.
  MatrixValue identity = matrix.GetMatrix();
  IItemChannel channel(group_);

  struct Case {
    const char* name;
    MemberInstance* object;
    Bytes expected;
  };
  const Case cases[] = {
      {"value", &value,
       StreamBuilder().Bool("IIOM", false).Float("IIVE", 2.5f).bytes()},
      {"vector", &vector,
       StreamBuilder()
           .Bool("IIOM", false)
           .RawFloat(1.0f)
           .RawFloat(2.0f)
           .RawFloat(3.0f)
           .bytes()},
      {"matrix", &matrix,
       StreamBuilder()
           .Bool("IIOM", false)
           .Tag("IIMA")
           .Block(&identity, sizeof(identity))
           .bytes()},
      {"channel without a channel", &channel,
       StreamBuilder().Bool("IIOM", false).RawGuid(GUID{}).bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls SaveData rather than SaveValue, so the channel case holds the data form alone, without
    // the later channel pass.
    Bytes saved =
        SaveToBytes([&](ZelFileSaver* saver) { c.object->SaveData(saver); });
    EXPECT_EQ(saved, c.expected) << DescribeBytes(saved);
  }
}

TEST_F(MemberInstanceTest, FreshValuesAreZeroAndMatrixIsIdentity) {
  EXPECT_EQ(IItemValue().GetValue(), 0.0f);
  VectorValue v = IItemVector().GetVector();
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, 0.0f);
  MatrixValue m = IItemMatrix().GetMatrix();
  for (int i = 0; i < 16; ++i) {
    // In a 4 by 4 matrix stored in a row, the diagonal lies at 0, 5, 10 and 15, the multiples of
    // 5.
    EXPECT_EQ(m.elements[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  }
}

// The forms of new a module author may write for the value kinds: nothrow
// objects are deleted as any other, placement ones by their destructor.
TEST_F(MemberInstanceTest, NothrowAndPlacementNewMakeValueObjects) {
  std::unique_ptr<MemberInstance> nothrow(new (std::nothrow) IItemValue());
  // Nothrow new answers null when it fails, so this must hold before the object is used.
  ASSERT_NE(nothrow, nullptr);
  static_cast<IItemValue*>(nothrow.get())->SetValue(2.0f);
  EXPECT_EQ(static_cast<IItemValue*>(nothrow.get())->GetValue(), 2.0f);

  // Placement new allocates nothing: the room must have the size and alignment of the class and
  // outlive the object.
  alignas(IItemValue) unsigned char room[sizeof(IItemValue)];
  IItemValue* placed = new (room) IItemValue();
  EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(room));
  // Only the destructor may run here. A delete would also hand this stack room to the class's
  // operator delete, which frees memory that was never allocated.
  placed->~IItemValue();
}

}  // namespace
