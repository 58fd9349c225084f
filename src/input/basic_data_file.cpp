/*
 * Reads, checks and writes one basic data record in a fixed line layout. parse_basic_data takes
 * lines from a callback: three designation lines, an engine-kind line, then groups of numbers read
 * by read_numbers. Each group's status stops the read when it is not kOk. An optional
 * BasicDataTrace records the lines read, the line and columns of each value, and the record the
 * input ended in, so a fault can be placed. check_basic_data applies count and range rules to a
 * record read this way, and write_basic_data emits the same layout in the same order, so a written
 * record reads back field for field.
 */
#include "input/basic_data_file.hpp"

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "format/free_form.hpp"
#include "input/basic_data_fields.hpp"
#include "record/status_codes.hpp"

namespace vorta {

namespace {

// Unreadable and Refused both become kUnreadableValue. The return after the switch covers a value
// matched by no case.
std::int16_t status_of(Answer answer) {
  switch (answer) {
    case Answer::Answered: return kOk;
    case Answer::EndOfInput: return kEndOfInput;
    case Answer::Unreadable:
    case Answer::Refused: return kUnreadableValue;
  }
  return kUnreadableValue;
}

// The reading, with or without a trace of where each value stands.

std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data,
                              BasicDataTrace* trace) {
  // Counts the lines handed out, so after a read it holds the 1-based number of the line just
  // read; every traced place depends on it.
  int line_number = 0;
  // Every read goes through counted, so the count and trace->lines stay in step with what
  // next_line delivered; a false from next_line is passed on unchanged.
  const std::function<bool(std::string&)> counted = [&](std::string& line) {
    if (!next_line(line)) return false;
    ++line_number;
    if (trace != nullptr) trace->lines.push_back(line);
    return true;
  };
  // The record the file ends in: its items and those of them not read.
  auto ended = [&](std::vector<std::string> items, std::size_t read, int first_line) {
    // Items from index `read` on are the missing ones: the seven engine items with three read
    // leave NL, GP, GN and MS. missing is filled before items is moved away.
    if (trace != nullptr) {
      trace->missing.assign(items.begin() + static_cast<std::ptrdiff_t>(read), items.end());
      trace->record_items = std::move(items);
      trace->record_line = first_line;
    }
    return kEndOfInput;
  };
  std::string line;
  for (auto [designation, item] : {std::pair{&data.VOZIDLO, "VOZIDLO"}, std::pair{&data.MOTOR, "MOTOR"},
                                   std::pair{&data.PREVODOVKA, "PREVODOVKA"}}) {
    // Input ended before this designation: the record is that one item, none of it read, starting
    // on the line after the last one read.
    if (!counted(line)) return ended({item}, 0, line_number + 1);
    *designation = pad_text(line, kDesignationWidth);
    // The trace places a designation at columns 1 to kDesignationWidth whatever the line's length.
    if (trace != nullptr) trace->values.push_back({item, line_number, 1, kDesignationWidth, line});
  }
  if (!counted(line)) return ended({"DRUH_MOTORU"}, 0, line_number + 1);
  // The engine kind is the second character of its line; a line shorter than two characters gives
  // a blank.
  data.DRUH_MOTORU = line.size() >= 2 ? line[1] : ' ';
  if (trace != nullptr) trace->values.push_back({"DRUH_MOTORU", line_number, 2, 2, std::string(1, data.DRUH_MOTORU)});

  // Without a trace, the answer is only mapped to a status. With one, each token seen is recorded;
  // columns arrive 0-based, so "12.5" at column 4 is placed at columns 5 to 8.
  auto group = [&](std::vector<std::string> items, std::span<const NumberRef> targets) {
    if (trace == nullptr) return status_of(read_numbers(counted, targets));
    const int first_line = line_number + 1;
    int record_line = 0;
    std::size_t read = 0;
    const TokenSeen seen = [&](std::size_t target, std::string_view token, std::size_t column) {
      // The record starts on the line of its first token; if input ends before any token,
      // first_line is used instead.
      if (record_line == 0) record_line = line_number;
      const int first = static_cast<int>(column) + 1;
      trace->values.push_back(
          {items[target], line_number, first, first + static_cast<int>(token.size()) - 1, std::string(token)});
      // After a token for target index 2, three items count as read.
      read = target + 1;
    };
    const Answer answer = read_numbers(counted, targets, seen);
    if (answer == Answer::EndOfInput) return ended(std::move(items), read, record_line != 0 ? record_line : first_line);
    return status_of(answer);
  };
  // indexed("UIS", 3) gives UIS(1), UIS(2), UIS(3).
  auto indexed = [](const char* item, int count) {
    std::vector<std::string> items;
    for (int k = 1; k <= count; ++k) items.push_back(std::string(item) + "(" + std::to_string(k) + ")");
    return items;
  };
  const NumberRef engine[] = {data.MM, data.NM, data.LW, data.NL, data.GP, data.GN, data.MS};
  if (auto s = group({"MM", "NM", "LW", "NL", "GP", "GN", "MS"}, engine); s != kOk) return s;
  const NumberRef splitter[] = {data.UIS[0], data.UIS[1], data.UIS[2]};
  if (auto s = group(indexed("UIS", 3), splitter); s != kOk) return s;
  derive_splitter_count(data);
  const NumberRef counts[] = {data.NP, data.NZ, data.NC};
  if (auto s = group({"NP", "NZ", "NC"}, counts); s != kOk) return s;
  derive_ratio_count(data);
  // A file that asks for more ratios than UIG holds is refused by the count check; nothing
  // more of it is read.
  if (data.NR > kMaxRatios) return kOk;
  // With NR zero or less, the layout keeps one line in place of the ratios; it is read and
  // dropped, matching the empty line write_basic_data writes.
  if (data.NR > 0) {
    std::vector<NumberRef> ratios;
    // One reference per ratio, bounded by the kMaxRatios return above.
    for (int i = 0; i < data.NR; ++i) ratios.emplace_back(data.UIG[static_cast<size_t>(i)]);
    if (auto s = group(indexed("UIG", data.NR), ratios); s != kOk) return s;
  } else if (!counted(line)) {
    // No ratios: the empty line that stands in their place.
    return ended({}, 0, line_number + 1);
  }
  const NumberRef axle[] = {data.UID[0], data.UID[1], data.DMD, data.UIK, data.DND, data.UIR, data.RD, data.GK};
  return group({"UID(1)", "UID(2)", "DMD", "UIK", "DND", "UIR", "RD", "GK"}, axle);
}

}  // namespace

std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data) {
  return parse_basic_data(next_line, data, nullptr);
}

// The trace is cleared first, so it describes only this read.
std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data,
                              BasicDataTrace& trace) {
  trace = {};
  return parse_basic_data(next_line, data, &trace);
}

// Each test is a negated comparison, so a NaN is refused as well. Refusals come in the file's
// order.
std::vector<Refusal> values_out_of_file_range(const BasicData& d) {
  std::vector<Refusal> out;
  auto positive = [&](const char* item, float value) {
    if (!(value > 0.0f)) out.push_back({item, "> 0"});
  };
  auto non_negative = [&](const char* item, float value) {
    if (!(value >= 0.0f)) out.push_back({item, ">= 0"});
  };
  positive("MM", d.MM);
  positive("NM", d.NM);
  positive("LW", d.LW);
  positive("NL", d.NL);
  positive("GP", d.GP);
  non_negative("GN", d.GN);
  positive("MS", d.MS);
  non_negative("UIS(1)", d.UIS[0]);
  non_negative("UIS(2)", d.UIS[1]);
  non_negative("UIS(3)", d.UIS[2]);
  // UID(2) may be negative: an auxiliary gearbox of the Fuller kind.
  non_negative("UID(1)", d.UID[0]);
  non_negative("DMD", d.DMD);
  non_negative("UIK", d.UIK);
  non_negative("DND", d.DND);
  non_negative("UIR", d.UIR);
  positive("RD", d.RD);
  positive("GK", d.GK);
  return out;
}

// The order of the tests decides the status: NC of 2 gives kCreeperCount even when the engine kind
// is also wrong.
std::int16_t check_basic_data(const BasicData& d) {
  if (d.NC > 1) return kCreeperCount;
  if (!valid_engine_kind(d.DRUH_MOTORU)) return kEngineKind;
  int total = d.NP + d.NC + d.NZ;
  // With NP 6, NZ 1 and NC 0 the total is 7; times an NS of 3 gives 21, more than the 20 ratios.
  if (total * d.NS > kMaxRatios || d.NP <= 0) return kWrongStageCount;
  // Negative counts of a hand-made file would let NP alone run past the 20 ratios.
  if (d.NZ < 0 || d.NC < 0 || d.NP > kMaxRatios) return kWrongStageCount;
  // The full list is built only to test whether it is empty.
  if (!values_out_of_file_range(d).empty()) return kNotPositive;
  return kOk;
}

void write_basic_data(RecordSink& sink, std::int16_t channel, const BasicData& d) {
  for (const std::string* designation : {&d.VOZIDLO, &d.MOTOR, &d.PREVODOVKA}) {
    Values chars;
    append_chars(chars, pad_text(*designation, kDesignationWidth));
    sink.write(channel, kDesignationLine, chars);
  }
  sink.write(channel, kEngineKindLine, {std::string(1, d.DRUH_MOTORU)});
  sink.write(channel, kEngineLine, {d.MM, d.NM, d.LW, d.NL, d.GP, d.GN, d.MS});
  sink.write(channel, kSplitterLine, {d.UIS[0], d.UIS[1], d.UIS[2]});
  sink.write(channel, kCountsLine, {d.NP, d.NZ, d.NC});
  // The ratio count comes from the three counts, not from NR, and at most kMaxRatios ratio lines
  // are written.
  int ratios = d.NP + d.NZ + d.NC;
  if (ratios <= 0) {
    sink.write(channel, kRatioLine);  // one empty line in place of the ratios
  } else {
    for (int i = 0; i < ratios && i < kMaxRatios; ++i) sink.write(channel, kRatioLine, {d.UIG[static_cast<size_t>(i)]});
  }
  sink.write(channel, kAxleLine, {d.UID[0], d.UID[1], d.DMD, d.UIK, d.DND, d.UIR, d.RD, d.GK});
}

}  // namespace vorta
