#include "input/basic_data_file.hpp"

#include <sstream>

#include "console/answers.hpp"
#include "input/basic_data_fields.hpp"
#include "status_codes.hpp"

namespace vorta {

namespace {

constexpr auto kReadNamePrompt =
    "/ '$VORTA? VSTUP:' X30 '1...............................34' / "
    "' VORTA? JMENO SOUBORU ?                   : ' $"_layout;
constexpr auto kNoSuchFile = "/ ' VORTA: SOUBOR NEEXISTUJE'"_layout;
constexpr auto kSaveNamePrompt =
    "/ '$VORTA? ULOZENI DAT:' X24 '1...............................34' / "
    "' VORTA? JMENO SOUBORU ?                   : ' $"_layout;
constexpr auto kOverwrite = "' VORTA: SOUBOR EXISTUJE. PREPSAT? (A/N)  /N/: ' $"_layout;

constexpr const char* kDefaultName = "vorta.dat";

std::int16_t status_of(Answer answer) {
  switch (answer) {
    case Answer::Answered: return kOk;
    case Answer::EndOfInput: return kEndOfInput;
    case Answer::Unreadable:
    case Answer::Refused: return kUnreadableValue;
  }
  return kUnreadableValue;
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Reads the text written for a record back as a file is read. Nothing when it gives the same
// record within the printed digits; else the item at fault ("?" when none can be named).
std::optional<std::string> read_back_fault(const std::string& text, const BasicData& data) {
  std::istringstream lines(text);
  BasicData again;
  const std::int16_t status =
      parse_basic_data([&lines](std::string& line) { return static_cast<bool>(std::getline(lines, line)); }, again);
  if (status == kOk) return first_difference(data, again);
  // The text did not read at all: a value without room in its field is the likely cause.
  for (const RecordReal& real : record_reals(data))
    if (!entry_admits({Sign::Any, real.limit.field}, real.value)) return real.item;
  return "?";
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

std::int16_t read_basic_data_file(Console& console, std::int16_t in_channel, std::string& file_name,
                                  BasicData& data) {
  console.close(in_channel);
  for (;;) {
    console.write(kTerminal, kReadNamePrompt);
    Answer answer = ask_fitting_file_name(console, file_name);
    if (answer == Answer::EndOfInput) return kNameDialogueEnded;
    if (answer != Answer::Answered || blank(file_name)) continue;
    if (!console.file_exists(file_name)) {
      console.write(kTerminal, kNoSuchFile);
      continue;
    }
    // A folder, a device or a pipe is refused with a notice, and the name asked again.
    if (console.open_existing(in_channel, file_name)) break;
  }
  std::int16_t status =
      parse_basic_data([&](std::string& line) { return console.read_file_line(in_channel, line); }, data);
  if (status != kOk) return status;
  return check_basic_data(data);
}

void write_basic_data(Console& console, std::int16_t channel, const BasicData& d) {
  for (const std::string* designation : {&d.VOZIDLO, &d.MOTOR, &d.PREVODOVKA}) {
    Values chars;
    append_chars(chars, pad_text(*designation, kDesignationWidth));
    console.write(channel, kDesignationLine, chars);
  }
  console.write(channel, kEngineKindLine, {std::string(1, d.DRUH_MOTORU)});
  console.write(channel, kEngineLine, {d.MM, d.NM, d.LW, d.NL, d.GP, d.GN, d.MS});
  console.write(channel, kSplitterLine, {d.UIS[0], d.UIS[1], d.UIS[2]});
  console.write(channel, kCountsLine, {d.NP, d.NZ, d.NC});
  int ratios = d.NP + d.NZ + d.NC;
  if (ratios <= 0) {
    console.write(channel, kRatioLine);  // one empty line in place of the ratios
  } else {
    for (int i = 0; i < ratios && i < kMaxRatios; ++i) console.write(channel, kRatioLine, {d.UIG[static_cast<size_t>(i)]});
  }
  console.write(channel, kAxleLine, {d.UID[0], d.UID[1], d.DMD, d.UIK, d.DND, d.UIR, d.RD, d.GK});
}

std::int16_t save_basic_data(Console& console, std::int16_t out_channel, std::int16_t in_channel,
                             std::string& file_name, const BasicData& data) {
  for (;;) {
    file_name = pad_text("", kFileNameWidth);
    console.write(kTerminal, kSaveNamePrompt);
    const Answer answer = ask_fitting_file_name(console, file_name);
    if (answer == Answer::EndOfInput) return kEndOfInput;
    if (answer != Answer::Answered) continue;
    if (blank(file_name)) file_name = pad_text(kDefaultName, kFileNameWidth);
    if (console.file_exists(file_name)) {
      console.write(kTerminal, kOverwrite);
      char yes = ' ';
      if (ask_character(console, yes) == Answer::EndOfInput) return kEndOfInput;
      if (yes != 'A' && yes != 'a') continue;
      // The file may still be open from reading: let go of it before it is replaced.
      if (console.connected(in_channel) && console.channel_name(in_channel) == console.path_of(file_name))
        console.close(in_channel);
    }
    break;
  }
  // The new content replaces an existing file only once it is complete and reads back as
  // the record: a file that would not is dropped, and an old file of the name stays as it was.
  // A device or a pipe receives the lines as they are written; there is nothing to read back.
  console.create(out_channel, file_name);
  write_basic_data(console, out_channel, data);
  std::string written;
  const std::optional<std::string> fault =
      console.writes_in_place(out_channel) ? std::nullopt
      : console.read_back(out_channel, written) ? read_back_fault(written, data)
                                                : std::optional<std::string>("?");
  if (fault) {
    console.close_and_delete(out_channel);
    console.notice("VORTA? DATA NEULOZENA: ZPETNE PRECTENY SOUBOR NESOUHLASI (" + *fault + ")");
    return kSaveNotReadBack;
  }
  console.close(out_channel);
  return kOk;
}

}  // namespace vorta
