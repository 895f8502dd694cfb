// Drives the stream loader over arbitrary bytes. The input's first byte gives
// the length of an operation program that follows it; the remaining bytes are
// the stream. Every operation checks the loader's invariants: the position
// never passes the end, reads report what they consumed, texts end inside
// their fields and the position text is terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "brindle/Platform.h"
#include "brindle/ZelFileLoader.h"

namespace {

const char* const kTags[] = {"ICIT", "IINR", "IIEM", "IIOM", "SAPR", "AB"};
constexpr size_t kTagCount = sizeof(kTags) / sizeof(kTags[0]);
// Room sizes for block copies, around the sizes callers use.
constexpr uint64_t kRooms[] = {0, 1, 4, 7, 16, 64, 80, 256};
constexpr size_t kRoomCount = sizeof(kRooms) / sizeof(kRooms[0]);

void Check(bool invariant) {
  if (!invariant) std::abort();
}

void CheckPosition(const ZelFileLoader& loader) {
  Check(loader.GetBufferPosition() <= loader.GetBufferLength());
  Check(loader.GetRemainingBytes() ==
        loader.GetBufferLength() - loader.GetBufferPosition());
}

void CheckText(const char* field, size_t fieldSize) {
  Check(std::memchr(field, 0, fieldSize) != nullptr);
}

// Runs one operation; `argument` picks its tag, room or count.
void RunOperation(ZelFileLoader& loader, unsigned operation,
                  unsigned argument) {
  const char* tag = kTags[argument % kTagCount];
  uint64_t before = loader.GetBufferPosition();
  uint64_t remaining = loader.GetRemainingBytes();
  switch (operation) {
    case 0: {
      bool found = loader.GetInfoIfTag(tag);
      Check(loader.GetBufferPosition() == before + (found ? 4 : 0));
      break;
    }
    case 1: {
      unsigned char field[256];
      uint64_t room = kRooms[argument % kRoomCount];
      int64_t peeked = loader.PeekBlockSize();
      Check(loader.GetBufferPosition() == before);
      int64_t size = loader.CopyTagDataToPointer(room ? field : nullptr, room);
      Check(size == peeked);
      if (size < 0) {
        Check(loader.GetRemainingBytes() == 0);
      } else {
        Check(static_cast<uint64_t>(size) + 8 <= remaining);
        Check(loader.GetBufferPosition() ==
              before + 8 + static_cast<uint64_t>(size));
      }
      break;
    }
    case 2: {
      int32_t value = 0;
      loader.ReadTaggedInt32(tag, &value);
      break;
    }
    case 3: {
      bool value = false;
      if (loader.ReadBool(&value)) {
        unsigned char byte;
        std::memcpy(&byte, &value, 1);
        Check(byte <= 1);
      }
      break;
    }
    case 4: {
      GUID guid{};
      loader.ReadTaggedGuid(tag, &guid);
      break;
    }
    case 5: {
      char field[80];
      std::memset(field, 'x', sizeof(field));
      size_t fieldSize = 1 + argument % sizeof(field);
      if (loader.ReadText(field, fieldSize)) CheckText(field, fieldSize);
      break;
    }
    case 6: {
      unsigned char bytes[32];
      uint64_t count = argument % (sizeof(bytes) + 1);
      bool read = loader.ReadRawData(bytes, count);
      Check(read == (count <= remaining));
      Check(loader.GetBufferPosition() == before + (read ? count : 0));
      break;
    }
    case 7: {
      int count = static_cast<int>(argument) - 4;
      bool moved = loader.AddBufferPos(count);
      Check(moved == (count >= 0 && static_cast<uint64_t>(count) <= remaining));
      break;
    }
    case 8: {
      const char* text = loader.GetBuffer();
      Check(text != nullptr);
      Check(std::strlen(text) < 128);
      Check(std::strncmp(text, "offset ", 7) == 0);
      Check(loader.GetBufferPosition() == before);
      break;
    }
    case 9: {
      unsigned char block[16];
      loader.ReadTaggedBlock(tag, block, 1 + argument % sizeof(block));
      break;
    }
    default: {
      // Raw reads through the data pointer, as callers do.
      uint64_t count = argument % 17;
      if (count <= loader.GetRemainingBytes()) {
        volatile char sink = 0;
        const char* data = loader.GetTagData();
        for (uint64_t i = 0; i < count; ++i) sink = sink ^ data[i];
        Check(loader.AddBufferPos(static_cast<int>(count)));
      }
      break;
    }
  }
  CheckPosition(loader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t programSize = data[0];
  if (programSize > size - 1) programSize = size - 1;
  const uint8_t* program = data + 1;
  size_t streamSize = size - 1 - programSize;

  // An exact-size heap copy, so that any read past the end is caught. Odd
  // program lengths hand the buffer to the loader to own.
  char* stream = new char[streamSize];
  if (streamSize > 0) std::memcpy(stream, program + programSize, streamSize);
  bool owned = programSize % 2 == 1;
  ZelFileLoader loader;
  loader.SetBuffer(stream, static_cast<int>(streamSize), owned);
  Check(loader.GetBufferLength() == streamSize);

  for (size_t i = 0; i < programSize; ++i) {
    RunOperation(loader, program[i] % 11u, program[i] / 11u);
  }
  if (!owned) delete[] stream;
  return 0;
}
