// Where records go: a report writes its records, each one layout with its values, to a
// numbered channel of a sink and knows nothing of terminals or files. The dialogue's console is
// one sink (terminal and file channels); a program without a dialogue gives its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "format/layout.hpp"

namespace vorta {

/// Local calendar date for the page headers.
struct Date {
  std::int16_t year = 0;
  std::int16_t month = 0;
  std::int16_t day = 0;
};

/// Today's local date.
Date local_date();

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  /// Writes one layout with its values on a channel; a channel the sink does not serve
  /// swallows it.
  virtual void write(std::int16_t channel, Layout layout, std::span<const Value> values) = 0;

  void write(std::int16_t channel, Layout layout) { write(channel, layout, std::span<const Value>()); }
  void write(std::int16_t channel, Layout layout, std::initializer_list<Value> values) {
    write(channel, layout, std::span<const Value>(values.begin(), values.size()));
  }

 protected:
  RecordSink() = default;
  RecordSink(const RecordSink&) = default;
  RecordSink& operator=(const RecordSink&) = default;
};

}  // namespace vorta
