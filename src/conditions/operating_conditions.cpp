#include "conditions/operating_conditions.hpp"

#include <cmath>

#include "console/answers.hpp"

namespace vorta {

namespace {

constexpr auto kOneQuestion = "/ '$VORTA? PROVOZNI PODMINKY             (0,1-' I1 ',11-' I2 ') : ' $"_layout;
constexpr auto kBlankLine = "' '"_layout;
constexpr auto kStageQuestion = "'$VORTA? PROVOZNI PODMINKY PRO ' I1 '. RED. STUPEN (1-' I1 ',11-' I2 ')' ' : ' $"_layout;
constexpr auto kNotAdmitted = "' VORTA: SPATNE ZADANE PROVOZNI PODMINKY' / '        PRO DANOU HMOTNOST A VYKON VOZIDLA !'"_layout;
constexpr auto kSpecificMass = "'        P= ' F5.1 ' [kg/kW]'"_layout;
constexpr auto kNoFreeModel =
    "/ ' VORTA: pri zadanem vyuziti redukcnich stupnu nelze' / ' pouzit volny model prepravniho nasazeni'"_layout;
constexpr auto kBeta = "/ '$PROVOZNI PODMINKY S = ' I1 / '$POMERNA DRAHA JIZDY S NAKLADEM      BETA(' I1 ') : '"_layout;
constexpr auto kGama = "'$VYUZITI NOSNOSTI                    GAMA(' I1 ') : '"_layout;
constexpr auto kDelta = "'$DRAHOVE VYUZITI V PROV. PODMINKACH  DELTA(' I1 '): '"_layout;
constexpr auto kDeltaSum =
    "/ ' VORTA: chybny soucet drahoveho vyuziti v provoznich podminkach:' / '        SUMA DELTA =' F8.4 /"_layout;

constexpr std::int16_t kEndOfInput = 30;

bool known_code(std::int16_t code) { return (code >= 0 && code <= 6) || (code >= 11 && code <= 16); }

// The free model: three figures for every admitted class until the distance shares sum to 1.
bool free_model(Console& console, float P, Conditions& c) {
  for (;;) {
    double sum = 0.0;
    for (int i = 1; i <= 6; ++i) {
      if (!class_admitted(i, P)) continue;
      auto k = static_cast<size_t>(i - 1);
      auto share = [](float v) { return v >= 0.0f && v <= 1.0f; };
      if (!ask_numbers_until(console, kBeta, [&] { return Values{i, i}; }, {c.BETA[k]}, [&] { return share(c.BETA[k]); }))
        return false;
      if (!ask_numbers_until(console, kGama, [&] { return Values{i}; }, {c.GAMA[k]}, [&] { return c.GAMA[k] >= 0.0f; }))
        return false;
      if (!ask_numbers_until(console, kDelta, [&] { return Values{i}; }, {c.DELTA[k]}, [&] { return share(c.DELTA[k]); }))
        return false;
      sum += c.DELTA[k];
    }
    if (std::fabs(sum - 1.0) < 0.0001) return true;
    console.write(kTerminal, kDeltaSum, {static_cast<float>(sum)});
  }
}

}  // namespace

Admission admission_for(float P) {
  if (P > 70.0f) return {6, 16};
  if (P > 35.0f) return {5, 15};
  if (P > 17.5f) return {4, 13};
  return {3, 12};
}

bool code_admitted(std::int16_t code, float P) {
  switch (code) {
    case 0: case 1: case 2: case 3: case 11: case 12: return true;
    case 4: case 13: return P > 17.5f;
    case 5: case 14: case 15: return P > 35.0f;
    case 6: case 16: return P > 70.0f;
    default: return false;
  }
}

bool class_admitted(int road_class, float P) {
  if (road_class == 4) return P > 17.5f;
  if (road_class == 5) return P > 35.0f;
  if (road_class == 6) return P > 70.0f;
  return road_class >= 1 && road_class <= 3;
}

std::int16_t ask_operating_conditions(Console& console, float P, const std::array<float, 2>& UID,
                                      const std::array<float, 2>& LAMD, Conditions& c) {
  const Admission a = admission_for(P);
  const int questions = UID[1] != 0.0f && std::fabs(LAMD[0] + LAMD[1] - 1.0f) < 0.0001f ? 2 : 1;
  bool first_skipped = false;
  int r = 1;
  while (r <= questions) {
    if (questions == 2 && LAMD[static_cast<size_t>(r - 1)] == 0.0f) {
      if (r == 1) {
        first_skipped = true;
        r = 2;
        continue;
      }
      c.S[1] = c.S[0];
      return 0;
    }
    if (questions == 1) {
      console.write(kTerminal, kOneQuestion, {a.highest_class, a.highest_model});
    } else {
      if (r == 1) console.write(kTerminal, kBlankLine);
      console.write(kTerminal, kStageQuestion, {r, a.highest_class, a.highest_model});
    }
    std::int16_t code = -1;
    Answer answer = ask_numbers(console, {code});
    if (answer == Answer::EndOfInput) return kEndOfInput;
    if (answer == Answer::Unreadable) {
      r = 1;
      continue;
    }
    if (!known_code(code)) continue;  // ignored silently
    if (!code_admitted(code, P)) {
      console.write(kTerminal, kNotAdmitted);
      console.write(kTerminal, kSpecificMass, {P});
      continue;
    }
    if (code == 0 && questions == 2) {
      console.write(kTerminal, kNoFreeModel);
      continue;
    }
    if (code == 0) {
      c.S = {0, 0};
      return free_model(console, P, c) ? 0 : kEndOfInput;
    }
    if (questions == 1) {
      c.S = {code, code};
      return 0;
    }
    c.S[static_cast<size_t>(r - 1)] = code;
    if (first_skipped) c.S[0] = code;
    ++r;
  }
  return 0;
}

int condition_name_index(std::int16_t code, float P) {
  if (code == 0) return 9;
  if (P < 35.0f) {
    if (code == 3) return 7;
    if (code == 4) return 8;
    if (code == 13) return 10;
  }
  return code;
}

char condition_letter(std::int16_t code) { return code >= 1 && code <= 6 ? 'S' : 'M'; }

}  // namespace vorta
