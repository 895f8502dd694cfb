/*
 * Collects stream output in a 64 KiB buffer and passes it to write() when the buffer is full, on a
 * flush and on destruction.
 */
#include "tools/DescriptorOutput.h"

#include <unistd.h>

#include <cerrno>

namespace {

constexpr size_t kBufferSize = 1 << 16;

}  // namespace

DescriptorOutput::DescriptorOutput(int fd) : fd_(fd), buffer_(kBufferSize) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() { Drain(); }

bool DescriptorOutput::Drain() {
  const char* next = pbase();
  const char* end = pptr();
  while (error_ == 0 && next < end) {
    // write() may take part of the range, so the loop continues after the bytes it accepted.
    ssize_t written = write(fd_, next, static_cast<size_t>(end - next));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
    } else if (written == 0) {
      error_ = EIO;
    } else {
      next += written;
    }
  }
  // Empties the buffer after a failure too, which drops the unwritten bytes.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }
