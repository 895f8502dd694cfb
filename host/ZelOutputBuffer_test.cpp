#include "brindle/ZelOutputBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// `count` bytes counting up from `first`, so that a byte out of place shows.
std::vector<char> Counting(size_t count, unsigned first) {
  std::vector<char> bytes(count);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<char>(first + i * 7);
  }
  return bytes;
}

std::vector<char> Contents(const ZelOutputBuffer& buffer) {
  if (buffer.Data() == nullptr) return {};
  return std::vector<char>(buffer.Data(), buffer.Data() + buffer.Size());
}

TEST(ZelOutputBuffer, StartsEmptyWithoutABlock) {
  ZelOutputBuffer buffer;
  EXPECT_EQ(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_EQ(buffer.Room(0, 1), nullptr);
  EXPECT_TRUE(buffer.Append(nullptr, 0));
  EXPECT_EQ(buffer.Size(), 0u);
}

// Writes of every size, through the room where it has them and by Append
// where it has not, keep every byte in order however often the block grows.
TEST(ZelOutputBuffer, KeepsEveryWriteInOrderWhileItGrows) {
  const size_t sizes[] = {1, 3, 0, 252, 1, 256, 4096, 7, 3u << 20, 12, 65536};
  ZelOutputBuffer buffer;
  std::vector<char> expected;
  unsigned first = 1;
  for (int round = 0; round < 3; ++round) {
    for (size_t size : sizes) {
      const std::vector<char> bytes = Counting(size, first++);
      if (char* at = buffer.Room(0, size)) {
        std::copy(bytes.begin(), bytes.end(), at);
        buffer.Wrote(size);
      } else {
        ASSERT_TRUE(buffer.Append(bytes.data(), size));
      }
      expected.insert(expected.end(), bytes.begin(), bytes.end());
      ASSERT_EQ(buffer.Size(), expected.size());
    }
  }
  EXPECT_EQ(Contents(buffer), expected);
}

// A size written before its data is set once the data is written, wherever
// the block has moved since; the bytes around it stay.
TEST(ZelOutputBuffer, PatchesASizeWrittenBeforeTheBlockGrew) {
  ZelOutputBuffer buffer;
  buffer.Reserve(16);
  const std::vector<char> head = Counting(10, 3);
  ASSERT_TRUE(buffer.Append(head.data(), head.size()));
  const uint64_t sizeAt = buffer.Size();
  const char placeholder[8] = {};
  // The placeholder straddles the end of the first block.
  ASSERT_TRUE(buffer.Append(placeholder, sizeof(placeholder)));
  const std::vector<char> data = Counting(5u << 20, 9);
  ASSERT_TRUE(buffer.Append(data.data(), data.size()));
  const char size[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  buffer.Patch(sizeAt, size, sizeof(size));

  std::vector<char> expected = head;
  expected.insert(expected.end(), size, size + sizeof(size));
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(Contents(buffer), expected);
}

TEST(ZelOutputBuffer, ClearKeepsTheBlockAndFreeGivesItBack) {
  ZelOutputBuffer buffer;
  const std::vector<char> bytes = Counting(1000, 5);
  ASSERT_TRUE(buffer.Append(bytes.data(), bytes.size()));
  const char* block = buffer.Data();

  buffer.Clear();
  EXPECT_EQ(buffer.Size(), 0u);
  // The next stream is written where the last one was, without growing.
  EXPECT_EQ(buffer.Room(0, bytes.size()), block);
  ASSERT_TRUE(buffer.Append("ab", 2));
  EXPECT_EQ(buffer.Data(), block);
  EXPECT_EQ(Contents(buffer), (std::vector<char>{'a', 'b'}));

  buffer.Free();
  EXPECT_EQ(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_EQ(buffer.Room(0, 1), nullptr);
}

// A reserved block takes every write up to its size without moving.
TEST(ZelOutputBuffer, AReservedBlockDoesNotMove) {
  ZelOutputBuffer buffer;
  buffer.Reserve(1u << 20);
  const char* block = buffer.Room(0, 1u << 20);
  ASSERT_NE(block, nullptr);
  const std::vector<char> bytes = Counting(1000, 11);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(buffer.Append(bytes.data(), bytes.size()));
  }
  EXPECT_EQ(buffer.Data(), block);
  EXPECT_EQ(buffer.Size(), 1000u * 1000u);
}

// Past kMaxBytes nothing is written, whatever the sizes add up to; room is
// never answered for more than the block has, even where the sizes would
// overflow.
TEST(ZelOutputBuffer, RefusesAStreamPastItsLimit) {
  ZelOutputBuffer buffer;
  ASSERT_TRUE(buffer.Append("abcd", 4));
  const char byte = 0;
  // Refused before any byte is read from the pointer or any block taken.
  EXPECT_FALSE(buffer.Append(&byte, ZelOutputBuffer::kMaxBytes));
  EXPECT_FALSE(buffer.Append(&byte, UINT64_MAX));
  EXPECT_EQ(buffer.Size(), 4u);
  EXPECT_EQ(buffer.Room(UINT64_MAX, 1), nullptr);
  EXPECT_EQ(buffer.Room(1, UINT64_MAX), nullptr);
  EXPECT_EQ(Contents(buffer), (std::vector<char>{'a', 'b', 'c', 'd'}));
}

}  // namespace
