// A stream buffer that writes to a file descriptor it does not own (the
// program's standard output) and keeps the system's error number of the
// first write that failed, so that a command can say why its output was
// lost. After a failure it writes nothing more and the stream goes bad.
#ifndef BRINDLE_TOOLS_DESCRIPTOROUTPUT_H_
#define BRINDLE_TOOLS_DESCRIPTOROUTPUT_H_

#include <streambuf>
#include <vector>

class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd);
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;
  ~DescriptorOutput() override;

  // 0 while every write succeeded, else the errno of the first failure.
  int GetError() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

#endif  // BRINDLE_TOOLS_DESCRIPTOROUTPUT_H_
