#include "input/basic_data_dialogue.hpp"

#include <cstring>
#include <optional>
#include <sstream>

#include "console/answers.hpp"
#include "input/basic_data_fields.hpp"
#include "input/basic_data_file.hpp"
#include "record/status_codes.hpp"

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

std::int16_t read_basic_data_file(Console& console, std::int16_t in_channel, std::string& file_name, BasicData& data) {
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
  // A name the system refuses (no permission, a folder, a read-only disk or file) is said with
  // its reason, and the data can be saved under another name: nothing typed is lost.
  if (const std::string refused = console.try_create(out_channel, file_name); !refused.empty()) {
    console.notice("VORTA? DATA NEULOZENA: CHYBA SOUBORU " + console.path_of(file_name) + ": " + refused);
    return kSaveNotReadBack;
  }
  write_basic_data(console, out_channel, data);
  // A disk that is full refuses the lines when they leave the memory: the save says so in the
  // system's words and the data can be saved again once there is room.
  if (const int error = console.write_out(out_channel); error != 0) {
    console.notice("VORTA? DATA NEULOZENA: CHYBA SOUBORU " + console.path_of(file_name) + ": " + std::strerror(error));
    return kSaveNotReadBack;
  }
  std::string written;
  const std::optional<std::string> fault = console.writes_in_place(out_channel)      ? std::nullopt
                                           : console.read_back(out_channel, written) ? read_back_fault(written, data)
                                                                                     : std::optional<std::string>("?");
  if (fault) {
    console.close_and_delete(out_channel);
    console.notice("VORTA? DATA NEULOZENA: ZPETNE PRECTENY SOUBOR NESOUHLASI (" + *fault + ")");
    return kSaveNotReadBack;
  }
  if (const std::string refused = console.try_close(out_channel); !refused.empty()) {
    console.notice("VORTA? DATA NEULOZENA: CHYBA SOUBORU " + console.path_of(file_name) + ": " + refused);
    return kSaveNotReadBack;
  }
  return kOk;
}

}  // namespace vorta
