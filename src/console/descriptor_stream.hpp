// The process's terminal as streams: a stream buffer over a file descriptor (the keyboard on
// standard input, the screen on standard output). The program's console needs nothing more
// of the standard streams, and these cost less to start than the standard ones.
#pragma once

#include <array>
#include <streambuf>

namespace vorta {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(int descriptor);
  ~DescriptorBuffer() override;  ///< writes what is still buffered
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_out();

  int descriptor_;
  std::array<char, 8192> buffer_{};
};

}  // namespace vorta
