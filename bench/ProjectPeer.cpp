/*
 * Builds a project's protobuf message from its live objects in three passes: the interfaces with
 * their members' default values, the combinations with their templates' values, then the class
 * instances. FillInstance picks the values an instance owns by each member's environment type, and
 * FillValue writes one value by the interface it implements. Combinations are added in channel
 * order, so the number a class instance stores is also the index of its combination in the
 * message.
 */
#include "bench/ProjectPeer.h"

#include <string>

#include "bench/BenchProject.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/Interface.h"
#include "interfacecreation/InterfaceCombination.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/InterfaceMember.h"
#include "interfacecreation/ItemTypes.h"
#include "interfacecreation/MemberInstance.h"

namespace {

// Stores the structure's bytes as they lie in memory. The length is given because a GUID may
// contain zero bytes, which would end a plain C string.
void SetGuid(std::string* field, const GUID& guid) {
  field->assign(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

// Tries the value interfaces in turn and takes the first that the object implements; an object
// with none of them leaves only the overloaded flag. The object must not be null, which the
// callers check.
void FillValue(MemberInstance* object, brindle_bench::Value* value) {
  value->set_overloaded(object->GetOverloaded());
  if (auto* number = dynamic_cast<IItemValue*>(object)) {
    value->set_number(number->GetValue());
  } else if (auto* vector = dynamic_cast<IItemVector*>(object)) {
    const VectorValue v = vector->GetVector();
    brindle_bench::Vector* out = value->mutable_vector();
    out->set_x(v.x);
    out->set_y(v.y);
    out->set_z(v.z);
  } else if (auto* matrix = dynamic_cast<IItemMatrix*>(object)) {
    const MatrixValue m = matrix->GetMatrix();
    brindle_bench::Matrix* out = value->mutable_matrix();
    for (float element : m.elements) out->add_elements(element);
  } else if (auto* text = dynamic_cast<IItemText*>(object)) {
    brindle_bench::Text* out = value->mutable_text();
    out->set_interface_type(1);
    // A string cannot be set from a null pointer, so the field then stays unset, though the text
    // message around it is present.
    if (text->GetText() != nullptr) out->set_text(text->GetText());
  } else if (auto* channel = dynamic_cast<IItemChannel*>(object)) {
    SetGuid(value->mutable_channel_type_guid(), channel->GetChannelTypeGuid());
  } else if (auto* function = dynamic_cast<IItemFunction*>(object)) {
    brindle_bench::Function* out = value->mutable_function();
    SetGuid(out->mutable_function_guid(), function->GetFunctionGuid());
    out->set_pool_name(function->GetPoolName());
    out->set_public_name(function->GetPublicName());
    for (int i = 0; i < function->GetParameterCount(); ++i) {
      FunctionParameter* parameter = function->GetParameter(i);
      // The list closes up over a missing parameter: if the second of three is null, the third
      // becomes entry 1.
      if (parameter == nullptr) continue;
      brindle_bench::Parameter* p = out->add_parameters();
      SetGuid(p->mutable_type_guid(), parameter->typeGuid);
      p->set_name(parameter->name);
    }
  }
}

// The values an instance owns: per-instance members, and in a combination's
// own instance per-combination ones too.
void FillInstance(Interface* iface, int instanceNr, bool internal,
                  brindle_bench::InterfaceInstance* out) {
  SetGuid(out->mutable_interface_guid(),
          iface->GetInterfaceDef().interfaceGuid);
  for (int m = 0; m < iface->GetMemberCount(); ++m) {
    InterfaceMember* member = iface->GetMember(m);
    if (member == nullptr) continue;
    const int env = member->GetEnvType();
    // A per-instance value is always taken, a per-combination one only for a template (internal),
    // and a shared one never, as the instance does not own it.
    if (env != kEnvPerInstance && !(internal && env == kEnvPerCombination)) {
      continue;
    }
    MemberInstance* object = iface->GetInstanceInterfaceMember(instanceNr, m);
    if (object == nullptr) continue;
    brindle_bench::OwnedValue* owned = out->add_values();
    // Skipped members leave no entry, so each value carries its member's number: if only members 0
    // and 3 are owned, the two entries say 0 and 3.
    owned->set_member(m);
    FillValue(object, owned->mutable_value());
  }
}

}  // namespace

brindle_bench::Project MakeProjectPeer(const BenchProject& project) {
  brindle_bench::Project peer;
  InterfaceCreation* channel = project.Channel();
  // The channel's GUID is read from the definition of its first interface, so the project must
  // have at least one.
  InterfaceDef someDef = channel->GetInterface(0)->GetInterfaceDef();
  SetGuid(peer.mutable_channel_guid(), someDef.interfaceCreationGuid);
  peer.set_channel_name(channel->GetChannelName());
  for (int i = 0; i < channel->GetInterfaceCount(); ++i) {
    Interface* iface = channel->GetInterface(i);
    brindle_bench::Interface* out = peer.add_interfaces();
    SetGuid(out->mutable_guid(), iface->GetInterfaceDef().interfaceGuid);
    out->set_is_private(iface->GetInterfaceIsPrivate());
    out->set_name(iface->GetName());
    for (int m = 0; m < iface->GetMemberCount(); ++m) {
      InterfaceMember* member = iface->GetMember(m);
      brindle_bench::Member* outMember = out->add_members();
      outMember->set_item_type(member->GetItemType());
      outMember->set_env_type(member->GetEnvType());
      outMember->set_class_type(member->GetClassType());
      outMember->set_name(member->GetName());
      outMember->set_is_private(member->GetIsMemberPrivate());
      // A member without a value object gets no default value in the message, which differs from
      // one with an empty value.
      if (member->GetInternalInstance() != nullptr) {
        FillValue(member->GetInternalInstance(),
                  outMember->mutable_default_value());
      }
    }
  }
  for (int c = 0; c < channel->GetInterfaceClassCount(); ++c) {
    InterfaceCombination* combination = channel->GetInterfaceComb(c);
    brindle_bench::Combination* out = peer.add_combinations();
    SetGuid(out->mutable_guid(), combination->GetClassDef().classGuid);
    out->set_is_private(combination->GetClassIsPrivate());
    out->set_name(combination->GetName());
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      brindle_bench::Position* position = out->add_positions();
      // The position was added before this test, so an empty one stays as an empty entry and later
      // positions keep their index.
      if (iface == nullptr) continue;
      SetGuid(position->mutable_channel_guid(),
              iface->GetInterfaceDef().interfaceCreationGuid);
      // Passes true because the template also owns the per-combination values, which the class
      // instances below do not repeat.
      FillInstance(iface, combination->GetInternalInstanceNr(p), true,
                   position->mutable_internal_instance());
    }
  }
  for (int i = 0; i < project.ClassInstances(); ++i) {
    InterfaceCombination* combination =
        channel->GetInterfaceComb(project.CombinationOf(i));
    brindle_bench::ClassInstance* out = peer.add_class_instances();
    out->set_combination(project.CombinationOf(i));
    for (int p = 0; p < combination->GetInterfaceCount(); ++p) {
      Interface* iface = combination->GetInterface(p);
      // Unlike above, an empty position adds nothing here: for positions A, none, B the
      // combination has three entries and the class instance two, to be matched by passing over
      // the empty one.
      if (iface == nullptr) continue;
      FillInstance(iface,
                   combination->GetInterfaceInstanceNr(p, project.IndexOf(i)),
                   false, out->add_interfaces());
    }
  }
  return peer;
}
