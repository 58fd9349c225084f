/*
 * Two terminal dialogues for the basic data record: creation asks each field with fixed prompts,
 * and correction shows the current value in each prompt and lets "/" keep it. Both pass numeric
 * questions to ask_numbers_until with a Check, which repeats the question until the check passes;
 * the count checks capture the record by reference, so they test the values just stored. The
 * splitter and count questions loop together until the total fits kMaxRatios. The ratio questions
 * then fill UIG in order: forward speeds, the creeper, then reverse. End of input stops either
 * dialogue; creation reports it, and correction keeps the answers given so far.
 */
#include "input/entry_dialogues.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/answers.hpp"
#include "input/basic_data_fields.hpp"
#include "record/status_codes.hpp"

namespace vorta {

namespace {

// --- creation ------------------------------------------------------------------------------
constexpr auto kCreateRuler = "/ '              1.................20'"_layout;
constexpr auto kCreateVehicle = "' VOZIDLO    : ' $"_layout;
constexpr auto kCreateEngine = "' MOTOR      : ' $"_layout;
constexpr auto kCreateGearbox = "' PREVODOVKA : ' $"_layout;
constexpr auto kCreateKind = "' DRUH MOTORU   /V = vznetovy, Z = zazehovy/         : ' $"_layout;
constexpr auto kCreateMM = "' MM - MAX.MOMENT MOTORU                       [N.m] : ' $"_layout;
constexpr auto kCreateNM = "' NM - OTACKY PRI MAX.MOMENTU                [1/min] : ' $"_layout;
constexpr auto kCreateLW = "' LW - MAX.VYKON MOTORU                         [kW] : ' $"_layout;
constexpr auto kCreateNL = "' NL - OTACKY MOTORU PRI MAX. VYKONU         [1/min] : ' $"_layout;
constexpr auto kCreateGP = "' GP - POHOTOVOSTNI HMOTNOST VOZIDLA (SOUPRAVY) [kg] : ' $"_layout;
constexpr auto kCreateGN = "' GN - NOSNOST VOZIDLA (SOUPRAVY)               [kg] : ' $"_layout;
constexpr auto kCreateMS = "' MS - PROKLUZOVY MOMENT SPOJKY                [N.m] : ' $"_layout;
constexpr auto kCreateUIS = "' UIS(IS) - PREVODOVE POMERY V DELICI (SPLITU)  (3R) : ' $"_layout;
constexpr auto kCreateNP = "' NP - POCET PREV.STUPNU VPRED     1<=x<=20          : ' $"_layout;
constexpr auto kCreateNZ = "' NZ - POCET PREV.STUPNU VZAD      0<=x<=2           : ' $"_layout;
constexpr auto kCreateNC = "' NC - POCET PLIZIVYCH STUPNU      0<=x<=1           : ' $"_layout;
constexpr auto kCreateCountFault = "/ '$*****  CHYBNY CELKOVY POCET PREV. STUPNU' /"_layout;
// The I2 field is filled from the Values function the ratio questions pass, which is the speed
// number.
constexpr auto kCreateUIG = "' UIG(' I2 ') - PREVODOVY POMER V PREVODOVCE        ' '(1R) : ' $"_layout;
constexpr auto kCreateUIGC = "' UIG(C1) - PREVODOVY POMER PLIZIVEHO STUPNE    (1R) : ' $"_layout;
constexpr auto kCreateUID = "' UID(IP) - PREVODOVE POMERY V PRID. PREVODOVCE (2R) : ' $"_layout;
constexpr auto kCreateDMD =
    "' DMD - PODIL VYKONU VE VETVI ZA MEZINAPRAVOVYM' / '       DIFERENCIALEM                            [1] : ' $"_layout;
constexpr auto kCreateUIK = "' UIK - PREVODOVY POMER V ROZVODOVCE                 : ' $"_layout;
constexpr auto kCreateDND =
    "' DND - PODIL VYKONU VE VETVI ZA NAPRAVOVYM ' / '       DIFERENCIALEM                            [1] : ' $"_layout;
constexpr auto kCreateUIR = "' UIR - PREVODOVY POMER REDUKCE V KOLE               : ' $"_layout;
constexpr auto kCreateRD = "' RD  - DYNAMICKY POLOMER HNACICH KOL            [m] : ' $"_layout;
constexpr auto kCreateGK = "' GK  - ZATIZENI HNACICH KOL                    [kg] : ' $"_layout;

// --- correction ----------------------------------------------------------------------------
constexpr auto kCorrectIntro =
    "/ / '$Odpoved \"/\" ponecha puvodni hodnotu (radek),' / ' zadana hodnota ji prepise:' /"_layout;
constexpr auto kCorrectRuler = "/ X39 '1.................20'"_layout;
constexpr auto kCorrectVehicle = "'$VOZIDLO    : /' 20A1 '/ : ' $"_layout;
constexpr auto kCorrectEngine = "'$MOTOR      : /' 20A1 '/ : ' $"_layout;
constexpr auto kCorrectGearbox = "'$PREVODOVKA : /' 20A1 '/ : ' $"_layout;
constexpr auto kCorrectKind = "'$DRUH MOTORU   /V = vznetovy, Z = zazehovy/         : ' '      /' A1 '/ : ' $"_layout;
// Each F7 field of a correction prompt is filled from the shown values, so the current value
// stands between the slashes.
constexpr auto kCorrectMM = "'$MM - MAX.MOMENT MOTORU                       [N.m] : /' F7.2 '/ : ' $"_layout;
constexpr auto kCorrectNM = "'$NM - OTACKY PRI MAX.MOMENTU                [1/min] : /' F7.2 '/ : ' $"_layout;
constexpr auto kCorrectLW = "'$LW - MAX.VYKON MOTORU                         [kW] : /' F7.2 '/ : ' $"_layout;
constexpr auto kCorrectNL = "'$NL - OTACKY MOTORU PRI MAX. VYKONU         [1/min] : /' F7.2 '/ : ' $"_layout;
constexpr auto kCorrectGP = "'$GP - POHOTOVOSTNI HMOTNOST VOZIDLA (SOUPRAVY) [kg] : /' F7.0 '/ : ' $"_layout;
constexpr auto kCorrectGN = "'$GN - NOSNOST VOZIDLA (SOUPRAVY)               [kg] : /' F7.0 '/ : ' $"_layout;
constexpr auto kCorrectMS = "'$MS - PROKLUZOVY MOMENT SPOJKY                [N.m] : /' F7.2 '/ : ' $"_layout;
constexpr auto kCorrectUIS =
    "'$UIS(IS) - PREVODOVE POMERY V DELICI (SPLITU)' / X11 '(3R)' X13 '/' 3F7.3 '/ : ' $"_layout;
constexpr auto kCorrectNP = "'$NP - POCET PREV.STUPNU VPRED     1<=x<=20          : ' '     /' I2 '/ : ' $"_layout;
constexpr auto kCorrectNZ = "'$NZ - POCET PREV.STUPNU VZAD      0<=x<=2           : ' '     /' I2 '/ : ' $"_layout;
constexpr auto kCorrectNC = "'$NC - POCET PLIZIVYCH STUPNU      0<=x<=1           : ' '     /' I2 '/ : ' $"_layout;
constexpr auto kCorrectCountFault = "'$CHYBNY CELKOVY POCET PREV. STUPNU'"_layout;
constexpr auto kCorrectUIG = "'$UIG(' I2 ') - PREVODOVY POMER V PREVODOVCE        (1R)' ' : /' F7.3 '/ : ' $"_layout;
constexpr auto kCorrectUIGC = "'$UIG(C1) - PREVODOVY POMER PLIZIVEHO STUPNE         : /' F7.3 '/ : ' $"_layout;
// These two prompts have no value field; they are used when the counts changed and the old ratios
// no longer match their positions.
constexpr auto kAfreshUIG = "'$UIG(' I2 ') - PREVODOVY POMER V PREVODOVCE        ' '(1R)' X12 ' : ' $"_layout;
constexpr auto kAfreshUIGC = "'$UIG(C1)  - PREVODOVY POMER PLIZIVEHO STUPNE' X20 ': ' $"_layout;
constexpr auto kCorrectUID =
    "'$UID(IP) - PREVODOVE POMERY V PRID. PREVODOVCE' / X11 '(2R)' X13 X7 '/' 2F7.3 '/ : ' $"_layout;
constexpr auto kCorrectDMD =
    "'$DMD - PODIL VYKONU VE VETVI ZA MEZINAPRAVOVYM' / '       DIFERENCIALEM                            [1] : /' "
    "F7.3 '/ : ' $"_layout;
constexpr auto kCorrectUIK = "'$UIK - PREVODOVY POMER V ROZVODOVCE                 : /' F7.3 '/ : ' $"_layout;
constexpr auto kCorrectDND =
    "'$DND - PODIL VYKONU VE VETVI ZA NAPRAVOVYM ' / '       DIFERENCIALEM                            [1] : /' "
    "F7.3 '/ : ' $"_layout;
constexpr auto kCorrectUIR = "'$UIR - PREVODOVY POMER REDUKCE V KOLE               : /' F7.3 '/ : ' $"_layout;
constexpr auto kCorrectRD = "'$RD  - DYNAMICKY POLOMER HNACICH KOL            [m] : /' F7.3 '/ : ' $"_layout;
constexpr auto kCorrectGK = "'$GK  - ZATIZENI HNACICH KOL                    [kg] : /' F7.0 '/ : ' $"_layout;

// The first refusal of several checks.
Check first_refusal(std::vector<Check> checks) {
  // The checks are moved into the closure and run in order; only the first refusal is returned, so
  // with UIS(2) and UIS(3) both wrong only UIS(2) is reported.
  return [checks = std::move(checks)]() -> std::optional<Refusal> {
    for (const Check& check : checks)
      if (std::optional<Refusal> refusal = check()) return refusal;
    return std::nullopt;
  };
}

// The three splitter ratios, each at least 0.
Check splitter_check(const BasicData& d) {
  return first_refusal({entry_check(entry::kUIS, d.UIS[0], "UIS(1)"), entry_check(entry::kUIS, d.UIS[1], "UIS(2)"),
                        entry_check(entry::kUIS, d.UIS[2], "UIS(3)")});
}
Check auxiliary_check(const BasicData& d) {
  // The two ratios have separate limits, kUID1 and kUID2.
  return first_refusal({entry_check(entry::kUID1, d.UID[0], "UID(1)"), entry_check(entry::kUID2, d.UID[1], "UID(2)")});
}

// The counts of the gearbox.
Check forward_count_check(const BasicData& d) {
  // d is held by reference, so the check sees the NP just typed. The product with NS must reach 2:
  // an NP of 1 passes only with an NS of at least 2.
  return [&d]() -> std::optional<Refusal> {
    if (d.NP * d.NS >= 2) return std::nullopt;
    return Refusal{"NP", "NP*NS >= 2"};
  };
}
Check count_check(const std::int16_t& count, const char* item, int highest) {
  // Inclusive range: a highest of 2 accepts 0, 1 and 2 and otherwise refuses with "0 .. 2".
  return [&count, item, highest]() -> std::optional<Refusal> {
    if (count >= 0 && count <= highest) return std::nullopt;
    return Refusal{item, "0 .. " + std::to_string(highest)};
  };
}

void refuse_engine_kind(Console& console) { write_refusal(console, {"DRUH MOTORU", "V, Z, v, z"}); }

// The ratio item as its prompt shows the speed: UIG(7), UIG(C1), UIG(-1).
std::string ratio_item(const std::string& speed) { return "UIG(" + speed + ")"; }

// True for empty text too, since find_first_not_of then returns npos.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The counts of the gearbox: is a creeper speed asked for at all, and does the total fit?
bool creeper_asked(const BasicData& d) { return d.NP * d.NS >= 6 && d.GP + d.GN > 3500.0f; }
// A negative total fails as well. With NP 6, NC 0, NZ 1 and NS 3 the total is 21, which does not
// fit.
bool total_fits(const BasicData& d) {
  int total = (d.NP + d.NC + d.NZ) * d.NS;
  return total >= 0 && total <= kMaxRatios;
}

// Speed numbers as the driver counts them: forward position i is NP+NC-i+1, reverse position j
// is -(NZ-j+1).
int forward_speed(const BasicData& d, int i) { return d.NP + d.NC - i + 1; }
// With NP 6 and NC 1, forward positions 1 to 6 show speeds 7 down to 2. With NZ 2, reverse
// positions 1 and 2 show -2 and -1.
int reverse_speed(const BasicData& d, int j) { return -(d.NZ - j + 1); }

}  // namespace

// Each designation is asked until it is Answered; any answer other than end of input repeats the
// prompt.
std::int16_t create_basic_data(Console& console, BasicData& d) {
  // Designations and engine kind.
  for (;;) {
    console.write(kTerminal, kCreateRuler);
    console.write(kTerminal, kCreateVehicle);
    Answer a = ask_text(console, kDesignationWidth, d.VOZIDLO);
    if (a == Answer::EndOfInput) return kEndOfInput;
    if (a == Answer::Answered) break;
  }
  for (auto [prompt, field] : {std::pair{&kCreateEngine, &d.MOTOR}, std::pair{&kCreateGearbox, &d.PREVODOVKA}}) {
    for (;;) {
      console.write(kTerminal, *prompt);
      Answer a = ask_text(console, kDesignationWidth, *field);
      if (a == Answer::EndOfInput) return kEndOfInput;
      if (a == Answer::Answered) break;
    }
  }
  for (;;) {
    console.write(kTerminal, kCreateKind);
    char kind = ' ';
    // A kind that valid_engine_kind refuses is reported and asked again; only end of input leaves
    // the loop early.
    if (ask_character(console, kind) == Answer::EndOfInput) return kEndOfInput;
    if (valid_engine_kind(kind)) {
      d.DRUH_MOTORU = kind;
      break;
    }
    refuse_engine_kind(console);
  }

  // No shown values in creation. A false result means the input ended, and every caller returns
  // kEndOfInput on it.
  auto ask = [&](const Layout& prompt, std::initializer_list<NumberRef> targets, Check check) {
    return ask_numbers_until(console, prompt, {}, targets, check);
  };
  if (!ask(kCreateMM, {d.MM}, entry_check(entry::kMM, d.MM, "MM"))) return kEndOfInput;
  if (!ask(kCreateNM, {d.NM}, entry_check(entry::kNM, d.NM, "NM"))) return kEndOfInput;
  if (!ask(kCreateLW, {d.LW}, entry_check(entry::kLW, d.LW, "LW"))) return kEndOfInput;
  if (!ask(kCreateNL, {d.NL}, entry_check(entry::kNL, d.NL, "NL"))) return kEndOfInput;
  if (!ask(kCreateGP, {d.GP}, entry_check(entry::kGP, d.GP, "GP"))) return kEndOfInput;
  if (!ask(kCreateGN, {d.GN}, entry_check(entry::kGN, d.GN, "GN"))) return kEndOfInput;
  if (!ask(kCreateMS, {d.MS}, entry_check(entry::kMS, d.MS, "MS"))) return kEndOfInput;

  // Splitter and counts; a total that does not fit goes back to the splitter, which keeps the
  // ratios just typed.
  d.UIS = {0.0f, 0.0f, 0.0f};
  for (;;) {
    if (!ask(kCreateUIS, {d.UIS[0], d.UIS[1], d.UIS[2]}, splitter_check(d))) return kEndOfInput;
    derive_splitter_count(d);
    if (!ask(kCreateNP, {d.NP}, forward_count_check(d))) return kEndOfInput;
    if (!ask(kCreateNZ, {d.NZ}, count_check(d.NZ, "NZ", 2))) return kEndOfInput;
    // Cleared on each pass, so a creeper count from an earlier pass does not survive when
    // creeper_asked is false this time.
    d.NC = 0;
    // The creeper question comes only when NP*NS is at least 6 and GP+GN exceeds 3500; otherwise
    // NC stays 0.
    if (creeper_asked(d) && !ask(kCreateNC, {d.NC}, count_check(d.NC, "NC", 1))) return kEndOfInput;
    derive_ratio_count(d);
    if (total_fits(d)) break;
    console.write(kTerminal, kCreateCountFault);
  }

  // Forward ratios fill UIG from index 0 while the prompt counts the speed down: NP 6 and NC 0 ask
  // UIG(6) first and store it in UIG[0].
  for (int i = 1; i <= d.NP; ++i) {
    float& ratio = d.UIG[static_cast<size_t>(i - 1)];
    if (!ask_numbers_until(
            console, kCreateUIG, [&] { return Values{forward_speed(d, i)}; }, {ratio},
            entry_check(entry::kUIG, ratio, ratio_item(std::to_string(forward_speed(d, i))))))
      return kEndOfInput;
  }
  if (d.NC == 1) {
    // The creeper ratio sits right after the forward ratios, at index NP.
    float& ratio = d.UIG[static_cast<size_t>(d.NP)];
    if (!ask(kCreateUIGC, {ratio}, entry_check(entry::kUIG, ratio, ratio_item("C1")))) return kEndOfInput;
  }
  for (int j = 1; j <= d.NZ; ++j) {
    // With NP 6, NC 1 and NZ 1, the reverse ratio goes to index 7 with speed -1.
    float& ratio = d.UIG[static_cast<size_t>(d.NP + d.NC + j - 1)];
    if (!ask_numbers_until(
            console, kCreateUIG, [&] { return Values{reverse_speed(d, j)}; }, {ratio},
            entry_check(entry::kUIG, ratio, ratio_item(std::to_string(reverse_speed(d, j))))))
      return kEndOfInput;
  }

  // Each preset is stored before its question, so the field starts from it.
  d.UID = {0.0f, 0.0f};
  if (!ask(kCreateUID, {d.UID[0], d.UID[1]}, auxiliary_check(d))) return kEndOfInput;
  d.DMD = 1.0f;
  if (!ask(kCreateDMD, {d.DMD}, entry_check(entry::kDMD, d.DMD, "DMD"))) return kEndOfInput;
  d.UIK = 0.0f;
  if (!ask(kCreateUIK, {d.UIK}, entry_check(entry::kUIK, d.UIK, "UIK"))) return kEndOfInput;
  d.DND = 1.0f;
  if (!ask(kCreateDND, {d.DND}, entry_check(entry::kDND, d.DND, "DND"))) return kEndOfInput;
  d.UIR = 0.0f;
  if (!ask(kCreateUIR, {d.UIR}, entry_check(entry::kUIR, d.UIR, "UIR"))) return kEndOfInput;
  // A UIR still 0 after its question becomes 1.
  if (d.UIR == 0.0f) d.UIR = 1.0f;
  if (!ask(kCreateRD, {d.RD}, entry_check(entry::kRD, d.RD, "RD"))) return kEndOfInput;
  if (!ask(kCreateGK, {d.GK}, entry_check(entry::kGK, d.GK, "GK"))) return kEndOfInput;
  return kOk;
}

namespace {

// The designations and the engine kind of the correction: a blank answer or one beginning with
// "/" keeps the shown text. False when the input ended.
bool correct_designations(Console& console, BasicData& d) {
  // A blank answer or one starting with "/" keeps the field; any other answer replaces it as
  // typed.
  for (auto [prompt, field] : {std::pair{&kCorrectVehicle, &d.VOZIDLO}, std::pair{&kCorrectEngine, &d.MOTOR},
                               std::pair{&kCorrectGearbox, &d.PREVODOVKA}}) {
    Values shown;
    append_chars(shown, *field);
    console.write(kTerminal, *prompt, shown);
    std::string answer;
    if (ask_text(console, kDesignationWidth, answer) == Answer::EndOfInput) return false;
    if (!blank(answer) && answer[0] != '/') *field = answer;
  }
  for (;;) {
    console.write(kTerminal, kCorrectKind, {std::string(1, d.DRUH_MOTORU)});
    std::string answer;
    if (ask_text(console, kDesignationWidth, answer) == Answer::EndOfInput) return false;
    // Starting from the current kind makes a blank or "/" answer keep it.
    char kind = d.DRUH_MOTORU;
    if (!blank(answer) && answer[0] != '/') {
      // A letter followed only by blanks, such as "Z  ", counts as one character.
      kind = blank(answer.substr(1)) ? answer[0] : ' ';  // more than one character: refused
    }
    if (!valid_engine_kind(kind)) {
      refuse_engine_kind(console);
      continue;
    }
    d.DRUH_MOTORU = kind;
    return true;
  }
}

}  // namespace

// Every question that meets the end of input returns at once, leaving the fields changed so far.
void correct_basic_data(Console& console, BasicData& d) {
  console.write(kTerminal, kCorrectIntro);
  console.write(kTerminal, kCorrectRuler);
  if (!correct_designations(console, d)) return;

  auto ask = [&](const Layout& prompt, std::initializer_list<NumberRef> targets, std::function<Values()> shown,
                 Check check) { return ask_numbers_until(console, prompt, shown, targets, check); };
  // The returned function reads v each time it is called, so a repeated prompt shows the value
  // then stored.
  auto one = [](const float& v) { return [&v] { return Values{v}; }; };
  if (!ask(kCorrectMM, {d.MM}, one(d.MM), entry_check(entry::kMM, d.MM, "MM"))) return;
  if (!ask(kCorrectNM, {d.NM}, one(d.NM), entry_check(entry::kNM, d.NM, "NM"))) return;
  if (!ask(kCorrectLW, {d.LW}, one(d.LW), entry_check(entry::kLW, d.LW, "LW"))) return;
  if (!ask(kCorrectNL, {d.NL}, one(d.NL), entry_check(entry::kNL, d.NL, "NL"))) return;
  if (!ask(kCorrectGP, {d.GP}, one(d.GP), entry_check(entry::kGP, d.GP, "GP"))) return;
  if (!ask(kCorrectGN, {d.GN}, one(d.GN), entry_check(entry::kGN, d.GN, "GN"))) return;
  if (!ask(kCorrectMS, {d.MS}, one(d.MS), entry_check(entry::kMS, d.MS, "MS"))) return;

  // The counts from before the correction decide whether the old ratios can be shown.
  const std::int16_t old_NP = d.NP, old_NZ = d.NZ, old_NC = d.NC;
  for (;;) {
    if (!ask(
            kCorrectUIS, {d.UIS[0], d.UIS[1], d.UIS[2]},
            [&] {
              return Values{d.UIS[0], d.UIS[1], d.UIS[2]};
            },
            splitter_check(d)))
      return;
    derive_splitter_count(d);
    auto count = [](const std::int16_t& v) { return [&v] { return Values{v}; }; };
    if (!ask(kCorrectNP, {d.NP}, count(d.NP), forward_count_check(d))) return;
    if (!ask(kCorrectNZ, {d.NZ}, count(d.NZ), count_check(d.NZ, "NZ", 2))) return;
    // When the creeper question is skipped, NC keeps the value it had.
    if (creeper_asked(d) && !ask(kCorrectNC, {d.NC}, count(d.NC), count_check(d.NC, "NC", 1))) return;
    derive_ratio_count(d);
    if (total_fits(d)) break;
    console.write(kTerminal, kCorrectCountFault);
  }

  // The ratios are shown when the counts stand as before; otherwise the positions no longer
  // hold the same speeds and every ratio is asked afresh.
  const bool same = d.NP == old_NP && d.NZ == old_NZ && d.NC == old_NC;
  auto ask_ratio = [&](size_t position, int speed) {
    // Positions at or past kMaxRatios are skipped and count as answered.
    if (position >= static_cast<size_t>(kMaxRatios)) return true;
    float& ratio = d.UIG[position];
    Check check = entry_check(entry::kUIG, ratio, ratio_item(std::to_string(speed)));
    // Unchanged counts show the speed and the stored ratio; otherwise only the speed is shown.
    if (same)
      return ask(
          kCorrectUIG, {ratio},
          [&] {
            return Values{speed, ratio};
          },
          check);
    return ask(
        kAfreshUIG, {ratio}, [&] { return Values{speed}; }, check);
  };
  for (int i = 1; i <= d.NP; ++i)
    if (!ask_ratio(static_cast<size_t>(i - 1), forward_speed(d, i))) return;
  if (d.NC == 1) {
    float& ratio = d.UIG[static_cast<size_t>(d.NP)];
    Check check = entry_check(entry::kUIG, ratio, ratio_item("C1"));
    bool answered = same ? ask(kCorrectUIGC, {ratio}, one(ratio), check) : ask(kAfreshUIGC, {ratio}, {}, check);
    if (!answered) return;
  }
  for (int j = 1; j <= d.NZ; ++j)
    if (!ask_ratio(static_cast<size_t>(std::max(d.NP + d.NC + j - 1, 0)), reverse_speed(d, j))) return;

  if (!ask(
          kCorrectUID, {d.UID[0], d.UID[1]},
          [&] {
            return Values{d.UID[0], d.UID[1]};
          },
          auxiliary_check(d)))
    return;
  if (!ask(kCorrectDMD, {d.DMD}, one(d.DMD), entry_check(entry::kDMD, d.DMD, "DMD"))) return;
  if (!ask(kCorrectUIK, {d.UIK}, one(d.UIK), entry_check(entry::kUIK, d.UIK, "UIK"))) return;
  if (!ask(kCorrectDND, {d.DND}, one(d.DND), entry_check(entry::kDND, d.DND, "DND"))) return;
  if (!ask(kCorrectUIR, {d.UIR}, one(d.UIR), entry_check(entry::kUIR, d.UIR, "UIR"))) return;
  if (!ask(kCorrectRD, {d.RD}, one(d.RD), entry_check(entry::kRD, d.RD, "RD"))) return;
  if (!ask(kCorrectGK, {d.GK}, one(d.GK), entry_check(entry::kGK, d.GK, "GK"))) return;
}

}  // namespace vorta
