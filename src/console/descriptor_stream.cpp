/*
 * Implements a stream buffer that reads or writes a raw descriptor through one 8192-byte array.
 * Underflow refills the get area with a single read. Overflow, sync and the destructor drain the
 * put area through write_out.
 */
#include "console/descriptor_stream.hpp"

#include <unistd.h>

#include <cerrno>

namespace vorta {

DescriptorBuffer::DescriptorBuffer(int descriptor) : descriptor_(descriptor) {
  // The same buffer serves reading or writing, whichever the stream does.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  // An empty get area makes the first read call underflow.
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

DescriptorBuffer::~DescriptorBuffer() { write_out(); }

DescriptorBuffer::int_type DescriptorBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t got = 0;
  do {
    got = ::read(descriptor_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  // End of input (zero bytes) and any error other than EINTR both end the stream as eof.
  if (got <= 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!write_out()) return traits_type::eof();
  // An eof argument only asks for a flush; not_eof reports success without storing anything.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorBuffer::sync() { return write_out() ? 0 : -1; }

bool DescriptorBuffer::write_out() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
  }
  // The put area is reset only after every byte has been written.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return true;
}

}  // namespace vorta
