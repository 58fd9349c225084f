#include "input/basic_data_file.hpp"

#include "format/free_form.hpp"
#include "input/basic_data_fields.hpp"
#include "status_codes.hpp"

namespace vorta {

namespace {

std::int16_t status_of(Answer answer) {
  switch (answer) {
    case Answer::Answered: return kOk;
    case Answer::EndOfInput: return kEndOfInput;
    case Answer::Unreadable:
    case Answer::Refused: return kUnreadableValue;
  }
  return kUnreadableValue;
}

}  // namespace

std::int16_t parse_basic_data(const std::function<bool(std::string&)>& next_line, BasicData& data) {
  std::string line;
  for (std::string* designation : {&data.VOZIDLO, &data.MOTOR, &data.PREVODOVKA}) {
    if (!next_line(line)) return kEndOfInput;
    *designation = pad_text(line, kDesignationWidth);
  }
  if (!next_line(line)) return kEndOfInput;
  data.DRUH_MOTORU = line.size() >= 2 ? line[1] : ' ';

  auto group = [&](std::initializer_list<NumberRef> targets) {
    return status_of(read_numbers(next_line, std::span<const NumberRef>(targets.begin(), targets.size())));
  };
  if (auto s = group({data.MM, data.NM, data.LW, data.NL, data.GP, data.GN, data.MS}); s != kOk) return s;
  if (auto s = group({data.UIS[0], data.UIS[1], data.UIS[2]}); s != kOk) return s;
  derive_splitter_count(data);
  if (auto s = group({data.NP, data.NZ, data.NC}); s != kOk) return s;
  derive_ratio_count(data);
  // A file that asks for more ratios than UIG holds is refused by the count check; nothing
  // more of it is read.
  if (data.NR > kMaxRatios) return kOk;
  if (data.NR > 0) {
    std::vector<NumberRef> ratios;
    for (int i = 0; i < data.NR; ++i) ratios.emplace_back(data.UIG[static_cast<size_t>(i)]);
    if (auto s = status_of(read_numbers(next_line, ratios)); s != kOk) return s;
  } else if (!next_line(line)) {
    // No ratios: the empty line that stands in their place.
    return kEndOfInput;
  }
  return group({data.UID[0], data.UID[1], data.DMD, data.UIK, data.DND, data.UIR, data.RD, data.GK});
}

std::int16_t check_basic_data(const BasicData& d) {
  if (d.NC > 1) return kCreeperCount;
  if (!valid_engine_kind(d.DRUH_MOTORU)) return kEngineKind;
  int total = d.NP + d.NC + d.NZ;
  if (total * d.NS > kMaxRatios || d.NP <= 0) return kWrongStageCount;
  // Negative counts of a hand-made file would let NP alone run past the 20 ratios.
  if (d.NZ < 0 || d.NC < 0 || d.NP > kMaxRatios) return kWrongStageCount;
  for (float positive : {d.GK, d.RD, d.MS, d.GP, d.NL, d.LW, d.MM, d.NM})
    if (!(positive > 0.0f)) return kNotPositive;
  for (float non_negative : {d.DND, d.DMD, d.UIR, d.UIK, d.UID[0], d.UIS[2], d.UIS[1], d.UIS[0], d.GN})
    if (!(non_negative >= 0.0f)) return kNotPositive;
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
  int ratios = d.NP + d.NZ + d.NC;
  if (ratios <= 0) {
    sink.write(channel, kRatioLine);  // one empty line in place of the ratios
  } else {
    for (int i = 0; i < ratios && i < kMaxRatios; ++i) sink.write(channel, kRatioLine, {d.UIG[static_cast<size_t>(i)]});
  }
  sink.write(channel, kAxleLine, {d.UID[0], d.UID[1], d.DMD, d.UIK, d.DND, d.UIR, d.RD, d.GK});
}

}  // namespace vorta
