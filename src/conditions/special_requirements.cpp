/*
 * Asks whether to change the special requirements and, if so, walks the items with each prompt
 * showing the value that stands, asking every item again until its ValueRange admits it.
 * set_special_defaults runs first, so a first walk starts from the vehicle defaults and a repeated
 * walk from the previous walk's results. End of input at any prompt returns kEndOfInput; a Wohler
 * exponent not above 0 ends the dialogue with kWohlerSlope instead of kOk.
 */
#include "conditions/special_requirements.hpp"

#include "compute/vehicle_rules.hpp"
#include "conditions/range_check.hpp"
#include "console/answers.hpp"

namespace vorta {

namespace {

constexpr auto kQuestion = "/ '$VORTA? ZVLASTNI POZADAVKY NA SPEKTRA     (A/N)'' /N/ ? ' $"_layout;
constexpr auto kIntro =
    "/ / '$Odpoved \"/\" ponecha puvodni hodnotu (radek),' / ' zadana hodnota ji prepise:' /"_layout;
constexpr auto kLC = "'$celkova ujeta draha           /Lc =' F8.1 '/ [km] :' $"_layout;
constexpr auto kLAMD = "'$drahove vyuziti red. stupnu' '   /LAMD(1)=' F5.3 ' LAMD(2)=' F5.3 '/ [1]  :' $"_layout;
constexpr auto kLAMDSum = "/ ' VORTA: SOUCET VYUZITI RED.STUPNU NENI ROVEN 1' /"_layout;
constexpr auto kZPAT = "'$pomerne drahove vyuziti zpatecky /ZPAT =' F5.3 '/  [1] :' $"_layout;
constexpr auto kPLIZ = "'$pomerne drahove vyuziti crawleru /PLIZ =' F5.3 '/  [1] :' $"_layout;
constexpr auto kNY = "'$otackove vyuziti             /NY(' 2A1 ') =' F5.3 '/  [1] :' $"_layout;
constexpr auto kTR = "'$doba razeni                  /TR(' 2A1 ') =' F5.3 '/  [s] :' $"_layout;
constexpr auto kETA = "'$ucinnost                    /ETA(' 2A1 ') =' F5.3 '/  [1] :' $"_layout;
constexpr auto kFI = "'$soucinitel adheze                /FI =' F5.3 '/  [1] :' $"_layout;
constexpr auto kW = "'$exponent W-krivky            /W(' I2 ') =' F7.4 '/' X4 ':' $"_layout;
constexpr auto kUnloaded = "'$respektovat drahu nezatizeneho hnaciho ustroji (A/N)'' /A/ ? ' $"_layout;
constexpr auto kAgain = "/ '$VORTA? DALSI ZVLASTNI POZADAVKY NA SPEKTRA     (A/N)'' /N/ ? ' $"_layout;

// Done ends the dialogue with the status set by the walk, Again walks once more, Ended means the
// input ran out.
enum class Walk { Done, Again, Ended };

// "NY" with the stage as its prompt shows it: characters 2 and 3 of the label, " 4" as 4.
std::string stage_item(const char* item, const std::string& label) {
  // Characters 2 and 3 of a label: " 4" gives "NY(4)", "12" gives "NY(12)".
  std::string stage = label.substr(1, 2);
  if (stage[0] == ' ') stage.erase(0, 1);
  return std::string(item) + "(" + stage + ")";
}

// The walk through the items, from the values that stand: trip length, path shares, reverse
// and creeper shares, the three per-stage items, adhesion, exponents and the switch; then the
// question whether to walk again. Done carries kOk or kWohlerSlope in `status`.
Walk walk(Console& console, const BasicData& d, const StageLabels& labels, SpecialRequirements& s,
          std::int16_t& status) {
  for (;;) {  // an unreadable trip length starts the walk again
    console.write(kTerminal, kIntro);
    console.write(kTerminal, kLC, {s.LC});
    // The answer goes into a copy, so a refused trip length leaves s.LC, and the prompt, at the
    // old value.
    float lc = s.LC;
    Answer a = ask_numbers(console, {lc});
    if (a == Answer::EndOfInput) return Walk::Ended;
    // Any answer other than a readable one, refused included, rewrites the intro and asks the trip
    // length again.
    if (a != Answer::Answered) continue;
    if (kTripLengthRange.admits(lc)) {
      s.LC = lc;
      break;
    }
    write_refusal(console, {kTripLengthRange.item, kTripLengthRange.text});
  }
  // Path shares are asked only when a second auxiliary stage exists.
  if (d.UID[1] != 0.0f) {
    for (;;) {
      if (!ask_numbers_until(
              console, kLAMD,
              [&] {
                return Values{s.LAMD[0], s.LAMD[1]};
              },
              {s.LAMD[0], s.LAMD[1]},
              [&]() -> std::optional<Refusal> {
                // Each share is refused separately as LAMD(1) or LAMD(2); the pair is judged only
                // afterwards.
                for (int k : {0, 1})
                  if (!kPathShareRange.admits(s.LAMD[static_cast<size_t>(k)]))
                    return Refusal{std::string("LAMD(") + char('1' + k) + ")", kPathShareRange.text};
                return std::nullopt;
              }))
        return Walk::Ended;
      // Shares 0.4 and 0.5 pass their ranges but sum to 0.9, so the message is written and both
      // are asked again; 0 and 0 are accepted.
      if (path_shares_acceptable(s.LAMD)) break;
      console.write(kTerminal, kLAMDSum);
    }
  }
  auto one = [&](const Layout& prompt, float& value, const ValueRange& range) {
    return ask_numbers_until(
        console, prompt, [&] { return Values{value}; }, {value}, range_check(range, value, range.item));
  };
  // Reverse and creeper shares are asked only when the vehicle has such stages (NZ, NC not 0).
  if (d.NZ != 0 && !one(kZPAT, s.ZPAT, kReverseShareRange)) return Walk::Ended;
  if (d.NC != 0 && !one(kPLIZ, s.PLIZ, kCreeperShareRange)) return Walk::Ended;
  auto per_stage = [&](const Layout& prompt, std::array<float, kMaxStages>& values, const ValueRange& range) {
    // One prompt per reduction stage NR, never more than kMaxStages.
    for (int i = 0; i < d.NR && i < kMaxStages; ++i) {
      const std::string& label = labels[static_cast<size_t>(i)];
      float& value = values[static_cast<size_t>(i)];
      if (!ask_numbers_until(
              console, prompt,
              [&] {
                // The two A1 fields take characters 2 and 3 of the label, then the value that
                // stands.
                return Values{std::string(1, label[1]), std::string(1, label[2]), value};
              },
              {value}, range_check(range, value, stage_item(range.item, label))))
        return false;
    }
    return true;
  };
  // The NY range admits 0, which leaves the stage's engine-speed utilization to the model.
  if (!per_stage(kNY, s.NY, kEngineSpeedRange)) return Walk::Ended;
  if (!per_stage(kTR, s.TR, kShiftTimeRange)) return Walk::Ended;
  if (!per_stage(kETA, s.ETA, kEfficiencyRange)) return Walk::Ended;
  if (!one(kFI, s.FI, kAdhesionRange)) return Walk::Ended;
  // The exponents: an unreadable answer starts them again from the first; a decimal comma
  // asks the same one again.
  for (int k = 0; k < 6;) {
    console.write(kTerminal, kW, {k + 1, s.W[static_cast<size_t>(k)]});
    Answer a = ask_numbers(console, {s.W[static_cast<size_t>(k)]});
    if (a == Answer::EndOfInput) return Walk::Ended;
    if (a == Answer::Refused) continue;
    k = a == Answer::Answered ? k + 1 : 0;
  }
  // The exponents are judged only after all six are read; the first one not above 0 ends the
  // dialogue before the unloaded-path switch and the repeat question.
  for (float w : s.W) {
    if (!wohler_exponent_valid(w)) {
      status = kWohlerSlope;
      return Walk::Done;
    }
  }
  console.write(kTerminal, kUnloaded);
  char answer = ' ';
  if (ask_character(console, answer) == Answer::EndOfInput) return Walk::Ended;
  // A blank answer sets 1 and N sets 0; any other character keeps the value that stands.
  if (answer == ' ') s.respect_unloaded = 1;
  if (answer == 'N' || answer == 'n') s.respect_unloaded = 0;
  console.write(kTerminal, kAgain);
  if (ask_character(console, answer) == Answer::EndOfInput) return Walk::Ended;
  // Only A or a walks again; any other answer, blank included, ends with kOk.
  return answer == 'A' || answer == 'a' ? Walk::Again : Walk::Done;
}

}  // namespace

std::int16_t ask_special_requirements(Console& console, const BasicData& data, const StageLabels& labels,
                                      SpecialRequirements& special) {
  // The defaults overwrite every item before the question, so answering anything but A leaves
  // exactly the vehicle defaults.
  set_special_defaults(special, data);
  console.write(kTerminal, kQuestion);
  char answer = ' ';
  if (ask_character(console, answer) == Answer::EndOfInput) return kEndOfInput;
  if (answer != 'A' && answer != 'a') return kOk;
  for (;;) {
    std::int16_t status = kOk;
    // Again loops without restoring defaults, so the next walk shows the values this walk left.
    switch (walk(console, data, labels, special, status)) {
      case Walk::Ended: return kEndOfInput;
      case Walk::Done: return status;
      case Walk::Again: continue;
    }
  }
}

}  // namespace vorta
