/*
 * Records debug messages in typed form and turns them into text only when asked. Each call
 * operator fills a DebugMessage for its argument types and hands it to Record, which keeps it, or
 * only counts it once the limit is reached. GetLines and Contains read what was kept.
 */
#include "brindle/ShowDebugMessage.h"
#include "brindle/GuidText.h"

#include <cstdio>
#include <utility>

namespace {

// A message of the form with its first text; a null text is recorded empty.
DebugMessage TextMessage(DebugMessage::Form form, const char* text) {
  DebugMessage message;
  message.form = form;
  message.text = text != nullptr ? text : "";
  return message;
}

}  // namespace

std::string DebugMessage::ToString() const {
  switch (form) {
    case Form::kText:
      return text;
    case Form::kTwoTexts:
      return text + " " + second;
    case Form::kInteger:
      return text + " " + std::to_string(integer);
    case Form::kFloat: {
      char digits[32];
      // Six significant digits at most: 2.5 prints as "2.5" and 1234567 as "1.23457e+06", well
      // within the 32 bytes.
      std::snprintf(digits, sizeof(digits), "%g", static_cast<double>(number));
      return text + " " + digits;
    }
    case Form::kGuid:
      return GuidToString(guid);
  }
  return text;
}

// Only the pointer is stored, so the name passed in must outlive this object.
ShowDebugMessage::ShowDebugMessage(const char* facilityName)
    : facilityName_(facilityName != nullptr ? facilityName : "") {}

void ShowDebugMessage::operator()(const char* text) {
  Record(TextMessage(DebugMessage::Form::kText, text));
}

void ShowDebugMessage::operator()(const char* text, const char* second) {
  DebugMessage message = TextMessage(DebugMessage::Form::kTwoTexts, text);
  message.second = second != nullptr ? second : "";
  Record(std::move(message));
}

void ShowDebugMessage::operator()(const char* text, int value) {
  DebugMessage message = TextMessage(DebugMessage::Form::kInteger, text);
  message.integer = value;
  Record(std::move(message));
}

void ShowDebugMessage::operator()(const char* text, float value) {
  DebugMessage message = TextMessage(DebugMessage::Form::kFloat, text);
  message.number = value;
  Record(std::move(message));
}

void ShowDebugMessage::operator()(const GUID& guid) {
  DebugMessage message;
  message.form = DebugMessage::Form::kGuid;
  message.guid = guid;
  Record(std::move(message));
}

std::vector<std::string> ShowDebugMessage::GetLines() const {
  std::vector<std::string> lines;
  lines.reserve(messages_.size());
  for (const DebugMessage& message : messages_) {
    lines.push_back(message.ToString());
  }
  return lines;
}

// Matches the whole first text, never the second text, a number or a GUID.
bool ShowDebugMessage::Contains(const char* text) const {
  if (text == nullptr) {
    return false;
  }
  for (const DebugMessage& message : messages_) {
    if (message.text == text) {
      return true;
    }
  }
  return false;
}

// When the record is full the newest message is lost, not the oldest. The notice goes out only if
// verbose is on at the first drop.
void ShowDebugMessage::Record(DebugMessage message) {
  if (messages_.size() >= kMaxKeptMessages) {
    if (verbose_ && droppedCount_ == 0) {
      std::fprintf(stderr,
                   "[%s] (record full: further messages only counted)\n",
                   facilityName_);
    }
    ++droppedCount_;
    return;
  }
  // Printed before the move below, which gives the message's strings away.
  if (verbose_) {
    std::fprintf(stderr, "[%s] %s\n", facilityName_,
                 message.ToString().c_str());
  }
  messages_.push_back(std::move(message));
}
