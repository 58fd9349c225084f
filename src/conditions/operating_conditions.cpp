/*
 * Runs the operating-conditions dialogue: one condition code for the whole trip, or one per
 * reduction stage when condition_questions asks for two, each checked against the catalogue and
 * the vehicle's specific mass P before it is stored in S. Code 0 selects the free model, allowed
 * only with a single question, which then asks BETA, GAMA and DELTA for each class admitted for P
 * until the DELTA shares sum to 1. With two questions, a stage whose path share LAMD is 0 is not
 * asked and takes the other stage's code.
 */
#include "conditions/operating_conditions.hpp"

#include <cmath>
#include <string>

#include "compute/condition_catalogue.hpp"
#include "compute/vehicle_rules.hpp"
#include "conditions/range_check.hpp"
#include "console/answers.hpp"

namespace vorta {

namespace {

constexpr auto kOneQuestion = "/ '$VORTA? PROVOZNI PODMINKY             (0,1-' I1 ',11-' I2 ') : ' $"_layout;
constexpr auto kBlankLine = "' '"_layout;
constexpr auto kStageQuestion =
    "'$VORTA? PROVOZNI PODMINKY PRO ' I1 '. RED. STUPEN (1-' I1 ',11-' I2 ')' ' : ' $"_layout;
constexpr auto kNotAdmitted =
    "' VORTA: SPATNE ZADANE PROVOZNI PODMINKY' / '        PRO DANOU HMOTNOST A VYKON VOZIDLA !'"_layout;
constexpr auto kSpecificMass = "'        P= ' F5.1 ' [kg/kW]'"_layout;
constexpr auto kNoFreeModel =
    "/ ' VORTA: pri zadanem vyuziti redukcnich stupnu nelze' / ' pouzit volny model prepravniho nasazeni'"_layout;
constexpr auto kBeta = "/ '$PROVOZNI PODMINKY S = ' I1 / '$POMERNA DRAHA JIZDY S NAKLADEM      BETA(' I1 ') : '"_layout;
constexpr auto kGama = "'$VYUZITI NOSNOSTI                    GAMA(' I1 ') : '"_layout;
constexpr auto kDelta = "'$DRAHOVE VYUZITI V PROV. PODMINKACH  DELTA(' I1 '): '"_layout;
constexpr auto kDeltaSum =
    "/ ' VORTA: chybny soucet drahoveho vyuziti v provoznich podminkach:' / '        SUMA DELTA =' F8.4 /"_layout;

// A check of one figure of class i against its range, refused as "BETA(2)".
Check in_range(const ValueRange& range, const float& value, int road_class) {
  // The check holds a reference to the value, so it tests the figure as the latest answer left it.
  return range_check(range, value, std::string(range.item) + "(" + std::to_string(road_class) + ")");
}

// The free model: three figures for every admitted class until the distance shares sum to 1.
bool free_model(Console& console, float P, Conditions& c) {
  for (;;) {
    // The sum restarts on every round, so each round asks all admitted classes again and only this
    // round's DELTA values count.
    double sum = 0.0;
    for (int i = 1; i <= 6; ++i) {
      // Classes not admitted for P are skipped; their figures keep what they held and stay out of
      // the sum.
      if (!class_admitted(i, P)) continue;
      auto k = static_cast<size_t>(i - 1);
      if (!ask_numbers_until(
              console, kBeta,
              [&] {
                return Values{i, i};
              },
              {c.BETA[k]}, in_range(kLoadedShareRange, c.BETA[k], i)))
        return false;
      if (!ask_numbers_until(
              console, kGama, [&] { return Values{i}; }, {c.GAMA[k]}, in_range(kPayloadUseRange, c.GAMA[k], i)))
        return false;
      if (!ask_numbers_until(
              console, kDelta, [&] { return Values{i}; }, {c.DELTA[k]}, in_range(kClassShareRange, c.DELTA[k], i)))
        return false;
      sum += c.DELTA[k];
    }
    // DELTA 0.5, 0.3 and 0.2 sum to 1 and end the model; 0.5 and 0.3 alone write the sum 0.8 and
    // every class is asked again.
    if (std::fabs(sum - 1.0) < kDeltaSumTolerance) return true;
    console.write(kTerminal, kDeltaSum, {static_cast<float>(sum)});
  }
}

}  // namespace

std::int16_t ask_operating_conditions(Console& console, const BasicData& data, const std::array<float, 2>& LAMD,
                                      Conditions& c) {
  const float P = specific_mass(data);
  const Admission a = admission_for(P);
  const int questions = condition_questions(data, LAMD);
  // Records that stage 1 was skipped for a zero share, so it can take stage 2's code later.
  bool first_skipped = false;
  int r = 1;
  while (r <= questions) {
    // A zero share skips its stage only with two questions; skipping stage 2 copies stage 1's code
    // and ends the dialogue.
    if (questions == 2 && LAMD[static_cast<size_t>(r - 1)] == 0.0f) {
      if (r == 1) {
        first_skipped = true;
        r = 2;
        continue;
      }
      c.S[1] = c.S[0];
      return kOk;
    }
    if (questions == 1) {
      console.write(kTerminal, kOneQuestion, {a.highest_class, a.highest_model});
    } else {
      // The blank line comes only before the first stage's question.
      if (r == 1) console.write(kTerminal, kBlankLine);
      console.write(kTerminal, kStageQuestion, {r, a.highest_class, a.highest_model});
    }
    std::int16_t code = -1;
    Answer answer = ask_numbers(console, {code});
    if (answer == Answer::EndOfInput) return kEndOfInput;
    if (answer == Answer::Unreadable) {
      // An unreadable answer restarts from stage 1; codes stored so far stay until overwritten.
      r = 1;
      continue;
    }
    if (answer == Answer::Refused) continue;
    // An unknown code is refused with the codes admitted for P and this number of questions.
    if (!known_code(code)) {
      // The item as the question names it.
      write_refusal(console, {questions == 1 ? "PROVOZNI PODMINKY"
                                             : "PROVOZNI PODMINKY PRO " + std::to_string(r) + ". RED. STUPEN",
                              admitted_codes_text(P, questions)});
      continue;
    }
    // A known code that P does not admit is refused with P shown to one decimal.
    if (!code_admitted(code, P)) {
      console.write(kTerminal, kNotAdmitted);
      console.write(kTerminal, kSpecificMass, {P});
      continue;
    }
    // The free model cannot be chosen per stage.
    if (code == 0 && questions == 2) {
      console.write(kTerminal, kNoFreeModel);
      continue;
    }
    if (code == 0) {
      c.S = {0, 0};
      return free_model(console, P, c) ? kOk : kEndOfInput;
    }
    if (questions == 1) {
      // A single question stores the same code for both stages.
      c.S = {code, code};
      return kOk;
    }
    c.S[static_cast<size_t>(r - 1)] = code;
    // With LAMD 0 and 1, stage 1 is skipped and an answer of 12 for stage 2 gives S = {12, 12}.
    if (first_skipped) c.S[0] = code;
    ++r;
  }
  return kOk;
}

}  // namespace vorta
