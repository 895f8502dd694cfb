/*
 * Holds one text string and offers it whole, by line, or as a count of matches, with a newline as
 * the line separator. Saving writes the base channel's part and then the bytes under ZTXT; loading
 * follows the same order and cuts the text at a zero byte. Lines are found by scanning from the
 * start on each call, as no line index is kept.
 */
#include "brindle/Zel_TextChannel.h"

#include <algorithm>
#include <cstring>

#include "HostChannelTypeDescriptor.h"
#include "brindle/HostChannelTypes.h"
#include "brindle/ZelFileLoader.h"
#include "brindle/ZelFileSaver.h"

Zel_TextChannel::Zel_TextChannel() {
  SetChannelTypeDescriptor(MakeHostChannelType("Text", kTextChannelTypeGuid));
  SetChannelInterfaceType(1);
}

Zel_TextChannel::~Zel_TextChannel() = default;

bool Zel_TextChannel::SaveChannel(ZelFileSaver& saver) {
  if (!Zel_Channel::SaveChannel(saver)) {
    return false;
  }
  // The size excludes the terminating zero, so the loader has to go by the block size.
  saver.SaveTaggedBlock(StreamTag("ZTXT"), text_.data(), text_.size());
  return !saver.HasError();
}

bool Zel_TextChannel::LoadChannel(ZelFileLoader& loader,
                                  Zel_ChannelGroup* group) {
  if (!Zel_Channel::LoadChannel(loader, group)) {
    return false;
  }
  // A stream without this tag still loads, and the current text stays as it was.
  if (!loader.GetInfoIfTag(StreamTag("ZTXT"))) {
    return true;
  }
  uint64_t size = 0;
  const char* bytes = loader.PeekBlockData(&size);
  if (bytes == nullptr) {
    return false;
  }
  // The text ends at its first zero byte, as GetText shows it.
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(size));
  // Five bytes holding "ab", a zero and "cd" give the text "ab".
  text_.assign(bytes, zero != nullptr ? static_cast<const char*>(zero) - bytes
                                      : static_cast<size_t>(size));
  loader.CopyTagDataToPointer(nullptr, 0);
  return true;
}

int Zel_TextChannel::GetTextLength() { return static_cast<int>(text_.size()); }

// Answers the line's full length even when the copy is cut: for "hello" and a room of 3, out gets
// "he" and the result is 5. A null out just asks for the length. When the line does not exist the
// answer is -1 and out is not written.
int Zel_TextChannel::GetLine(int line, char* out, int room) {
  if (line < 0 || text_.empty()) {
    return -1;
  }
  size_t start = 0;
  for (int i = 0; i < line; ++i) {
    const size_t end = text_.find('\n', start);
    if (end == std::string::npos) {
      return -1;
    }
    start = end + 1;
  }
  size_t end = text_.find('\n', start);
  if (end == std::string::npos) {
    end = text_.size();
  }
  const size_t length = end - start;
  if (out != nullptr && room > 0) {
    // One byte of the room is kept for the terminating zero.
    const size_t copied = std::min(length, static_cast<size_t>(room - 1));
    std::memcpy(out, text_.data() + start, copied);
    out[copied] = '\0';
  }
  return static_cast<int>(length);
}

void Zel_TextChannel::AppendText(const char* text) {
  if (text != nullptr) {
    text_ += text;
  }
}

int Zel_TextChannel::GetLineCount() {
  if (text_.empty()) {
    return 0;
  }
  // Text without a newline is one line, and a trailing newline opens another, empty one: "a\nb\n"
  // counts 3, matching what GetLine accepts.
  int count = 1;
  for (char character : text_) {
    if (character == '\n') {
      ++count;
    }
  }
  return count;
}

// The flag is the editor's: it keeps authors from typing into the text, not
// modules from setting it.
bool Zel_TextChannel::IsReadOnly() { return readOnly_; }

int Zel_TextChannel::CountOccurrences(const char* needle) {
  // An empty needle would match at the same place forever, since the search advances by its
  // length.
  if (needle == nullptr || needle[0] == '\0') {
    return 0;
  }
  const size_t length = std::strlen(needle);
  int count = 0;
  // Matches do not overlap: "aa" is found twice in "aaaa" and once in "aaa".
  for (size_t at = text_.find(needle); at != std::string::npos;
       at = text_.find(needle, at + length)) {
    ++count;
  }
  return count;
}

void Zel_TextChannel::SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

// The pointer goes into text_ itself, so it may dangle once the text is set, appended to or
// loaded.
const char* Zel_TextChannel::GetText() { return text_.c_str(); }

void Zel_TextChannel::SetText(const char* text) {
  text_ = text != nullptr ? text : "";
}
