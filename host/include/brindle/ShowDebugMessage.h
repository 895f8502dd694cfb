// One of the engine's three debug-message facilities (trace, error,
// warning). A call only reports: it records the message, so that tests and
// the command-line host can read exactly what was sent, and prints it to
// standard error when the facility is verbose.
//
// The record is bounded: a damaged file can make a loader report once per
// entry, so a facility keeps the first kMaxKeptMessages messages and only
// counts the rest (GetDroppedCount). When verbose, it prints what it keeps
// and one line when it starts dropping.
#ifndef BRINDLE_SHOWDEBUGMESSAGE_H_
#define BRINDLE_SHOWDEBUGMESSAGE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "brindle/BrindleExport.h"
#include "brindle/Platform.h"

struct BRINDLE_API DebugMessage {
  enum class Form { kText, kTwoTexts, kInteger, kFloat, kGuid };
  Form form = Form::kText;
  std::string text;    // the first text; empty for the GUID form
  std::string second;  // the second text of the two-text form
  int integer = 0;
  float number = 0.0f;
  GUID guid = {};

  // The message as one line: "text", "text second", "text 5", "text 2.5"
  // or "{GUID}".
  std::string ToString() const;
};

class BRINDLE_API ShowDebugMessage {
 public:
  static constexpr size_t kMaxKeptMessages = 4096;

  explicit ShowDebugMessage(const char* facilityName);
  ShowDebugMessage(const ShowDebugMessage&) = delete;
  ShowDebugMessage& operator=(const ShowDebugMessage&) = delete;

  // The five call forms. A null text is recorded as empty.
  void operator()(const char* text);
  void operator()(const char* text, const char* second);
  void operator()(const char* text, int value);
  void operator()(const char* text, float value);
  void operator()(const GUID& guid);

  const std::vector<DebugMessage>& GetMessages() const { return messages_; }
  // The recorded messages, one ToString() line each.
  std::vector<std::string> GetLines() const;
  // True when some recorded message's first text equals `text`.
  bool Contains(const char* text) const;
  // Messages sent after the record was full, since the last Clear.
  size_t GetDroppedCount() const { return droppedCount_; }
  void Clear() {
    messages_.clear();
    droppedCount_ = 0;
  }

  void SetVerbose(bool verbose) { verbose_ = verbose; }
  const char* GetFacilityName() const { return facilityName_; }

 private:
  void Record(DebugMessage message);

  const char* facilityName_;
  bool verbose_ = false;
  std::vector<DebugMessage> messages_;
  size_t droppedCount_ = 0;
};

#endif  // BRINDLE_SHOWDEBUGMESSAGE_H_
