/*
 * Turns type numbers, channel type GUIDs and value objects into short pieces of text. An item type
 * number is looked up and split into a class type and an environment type, which are named
 * separately; DescribeValue uses the class type its caller passes to choose the cast for a value
 * object, and builds its line with FormatNumber and QuoteText. Input that fits no case gives a
 * fixed word instead of an error. The shared state is globalEngine, which ChannelTypeName reads
 * but does not change, so a GUID can be named differently with and without an engine.
 */
#include "tools/Describe.h"

#include <cstdio>
#include <cstring>

#include "brindle/EngineInterface.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/PluginManager.h"
#include "brindle/Zel_Channel.h"
#include "brindle/Zel_DataChannel.h"
#include "interfacecreation/IItemChannel.h"
#include "interfacecreation/IItemFunction.h"
#include "interfacecreation/IItemMatrix.h"
#include "interfacecreation/IItemText.h"
#include "interfacecreation/IItemValue.h"
#include "interfacecreation/IItemVector.h"
#include "interfacecreation/InterfaceCreation.h"
#include "interfacecreation/ItemTypes.h"

std::string ItemTypeName(int itemType) {
  const ItemTypeInfo* info = FindItemType(itemType);
  if (info == nullptr) return "unknown";
  return ClassTypeName(info->classType) + ", " + EnvTypeName(info->envType);
}

std::string ClassTypeName(int classType) {
  static const char* const kNames[] = {"function", "text",   "value",
                                       "vector",   "matrix", "channel"};
  // The class type is itself the index into kNames, so the table must stay in the order of the
  // constants and end at kClassTypeChannel.
  if (classType < 0 || classType > kClassTypeChannel) return "unknown";
  return kNames[classType];
}

std::string EnvTypeName(int envType) {
  switch (envType) {
    case kEnvShared:
      return "shared";
    case kEnvPerCombination:
      return "per combination";
    case kEnvPerInstance:
      return "per instance";
    default:
      return "unknown";
  }
}

std::string ChannelTypeName(const GUID& typeGuid) {
  // The engine's record wins; the fixed names further down are reached when there is no engine or
  // it has no record of the GUID.
  if (globalEngine != nullptr) {
    ChannelTypeRecord* record = globalEngine->pluginManager.FindType(typeGuid);
    if (record != nullptr) {
      // strnlen stops at the end of the array, so a name that fills it without a terminator is
      // still read within bounds.
      return std::string(
          record->type.typeName,
          strnlen(record->type.typeName, sizeof(record->type.typeName)));
    }
  }
  if (typeGuid == kInterfaceCreationTypeGuid) return "InterfaceCreation";
  if (typeGuid == kTextChannelTypeGuid) return "Text";
  if (typeGuid == kDataChannelTypeGuid) return "Data";
  if (typeGuid == kSkipDataChannelTypeGuid) return "SkipData";
  if (typeGuid == kSkipMarkerChannelTypeGuid) return "SkipMarker";
  return "unknown";
}

std::string FormatNumber(float number) {
  char text[32];
  // %g keeps six significant digits: 0.1f prints as 0.1 and 1234567 as 1.23457e+06, so two floats
  // that are close together can print alike.
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(number));
  return text;
}

// Stops at a terminator or after maxLength bytes, whichever comes first, so a fixed array may be
// passed with its size. Longer text is cut without a mark.
std::string QuoteText(const char* text, size_t maxLength) {
  std::string out = "\"";
  for (size_t i = 0; i < maxLength && text[i] != '\0'; ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and %02X gives two digits: the
    // byte 0xE9 becomes \xE9.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

namespace {

std::string DescribeChannel(Zel_Channel* channel) {
  if (channel == nullptr) return "no channel";
  GUID typeGuid = channel->GetChannelType().typeGuid;
  std::string out = "a " + ChannelTypeName(typeGuid) + " channel";
  // The cast to Zel_DataChannel rests on this GUID; a channel of another type gets its type name
  // and no content.
  if (typeGuid == kDataChannelTypeGuid) {
    Zel_DataChannel* data = static_cast<Zel_DataChannel*>(channel);
    out += " holding (";
    for (int i = 0; i < data->GetNumberCount(); ++i) {
      if (i > 0) out += ", ";
      out += FormatNumber(data->GetNumber(i));
    }
    out += ")";
  }
  return out;
}

std::string DescribeMatrix(const MatrixValue& matrix) {
  std::string out = "[";
  for (int i = 0; i < 16; ++i) {
    // Rows of four: the semicolon comes before elements 4, 8 and 12.
    if (i > 0) out += (i % 4 == 0) ? "; " : " ";
    out += FormatNumber(matrix.elements[i]);
  }
  return out + "]";
}

}  // namespace

// The casts are unchecked, so classType must be the real kind of the object.
std::string DescribeValue(MemberInstance* value, int classType) {
  if (value == nullptr) return "none";
  switch (classType) {
    case kClassTypeFunction: {
      IItemFunction* function = static_cast<IItemFunction*>(value);
      std::string out = "calls " + QuoteText(function->GetPublicName(), 100) +
                        " in pool " + QuoteText(function->GetPoolName(), 100);
      int count = function->GetParameterCount();
      for (int i = 0; i < count; ++i) {
        FunctionParameter* parameter = function->GetParameter(i);
        if (parameter == nullptr) continue;
        out += i == 0 ? " with " : ", ";
        out += QuoteText(parameter->name, sizeof(parameter->name));
      }
      return out;
    }
    case kClassTypeText: {
      const char* text = static_cast<IItemText*>(value)->GetText();
      // Null and empty text stay distinct: empty text comes out as a pair of quotes.
      return text == nullptr ? "no text" : QuoteText(text, 4096);
    }
    case kClassTypeValue:
      return FormatNumber(static_cast<IItemValue*>(value)->GetValue());
    case kClassTypeVector: {
      VectorValue vector = static_cast<IItemVector*>(value)->GetVector();
      return "(" + FormatNumber(vector.x) + ", " + FormatNumber(vector.y) +
             ", " + FormatNumber(vector.z) + ")";
    }
    case kClassTypeMatrix:
      return DescribeMatrix(static_cast<IItemMatrix*>(value)->GetMatrix());
    case kClassTypeChannel:
      return DescribeChannel(static_cast<IItemChannel*>(value)->GetChannel());
    default:
      return "unknown kind";
  }
}
