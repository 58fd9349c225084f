/*
 * Decides which condition codes and road classes a vehicle admits from its specific mass P, using
 * the thresholds 17.5, 35 and 70 throughout. It also builds the fixed-width condition names and
 * letters and supplies the class weights that the spectrum models use. admission_for,
 * code_admitted and class_admitted apply the same strict thresholds, so a code is admitted exactly
 * when it does not exceed the highest class or model admitted for that P.
 */
#include "compute/condition_catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "compute/model_tables.hpp"
#include "compute/vehicle_rules.hpp"

namespace vorta {

namespace {

constexpr std::array<const char*, 16> kConditionNames{
    " Dalnice, rovinata silnice",
    " Kopcovita silnice",
    " Polni a lesni cesty",
    " Lehky teren",
    " Teren",
    " Tezky teren",
    " Mistni komunikace",
    " Mesto",
    " Zvlastni pozadavky na druh provozu",
    " Smiseny a mestsky provoz",
    " Dalkovy provoz",
    " Provoz na kratke a stredni vzdalenosti",
    " Lehky smiseny provoz",
    " Tezky smiseny provoz, specialni provoz",
    " Terenni preprava",
    " Tezka terenni preprava",
};

// A name of the table, blank-padded to its fixed width.
std::string padded(const char* text, int width) {
  std::string s(text);
  // Shorter texts are padded with blanks and longer ones are cut to the width.
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

}  // namespace

Admission admission_for(float P) {
  // The thresholds are strict: P = 35 still gets {4, 13}.
  if (P > 70.0f) return {6, 16};
  if (P > 35.0f) return {5, 15};
  if (P > 17.5f) return {4, 13};
  return {3, 12};
}

std::string admitted_codes_text(float P, int questions) {
  const Admission a = admission_for(P);
  // For example P = 20 gives "0, 1 .. 4, 11 .. 13" with one question, and without the leading "0,
  // " with two.
  return std::string(questions == 1 ? "0, " : "") + "1 .. " + std::to_string(a.highest_class) + ", 11 .. " +
         std::to_string(a.highest_model);
}

bool known_code(std::int16_t code) { return (code >= 0 && code <= 6) || (code >= 11 && code <= 16); }

bool code_admitted(std::int16_t code, float P) {
  switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 11:
    // The free model 0 is admitted here for any P; whether it is offered depends on the number of
    // questions.
    case 12: return true;
    case 4:
    case 13: return P > 17.5f;
    case 5:
    case 14:
    case 15: return P > 35.0f;
    case 6:
    case 16: return P > 70.0f;
    default: return false;
  }
}

bool class_admitted(int road_class, float P) {
  if (road_class == 4) return P > 17.5f;
  if (road_class == 5) return P > 35.0f;
  if (road_class == 6) return P > 70.0f;
  // Classes outside 1..6 are never admitted.
  return road_class >= 1 && road_class <= 3;
}

int condition_questions(const BasicData& d, const std::array<float, 2>& LAMD) {
  return d.UID[1] != 0.0f && shares_sum_to_one(LAMD, kSharesTolerance) ? 2 : 1;
}

int condition_sets(const Conditions& c) { return c.S[0] != c.S[1] ? 2 : 1; }

int condition_name_index(std::int16_t code, float P) {
  // Code 0 always names entry 9.
  if (code == 0) return 9;
  if (P < 35.0f) {
    if (code == 3) return 7;
    if (code == 4) return 8;
    if (code == 13) return 10;
  }
  // Codes 11..16 keep their own index. A negative code falls outside 1..16 and gets a blank name.
  return code;
}

std::string condition_name(std::int16_t code, float P) {
  const int index = condition_name_index(code, P);
  if (index < 1 || index > static_cast<int>(kConditionNames.size())) return std::string(kConditionNameWidth, ' ');
  return padded(kConditionNames[static_cast<std::size_t>(index - 1)], kConditionNameWidth);
}

// Code 0 and every code outside 1..6 give 'M'.
char condition_letter(std::int16_t code) { return code >= 1 && code <= 6 ? 'S' : 'M'; }

float free_model_figure(const std::array<float, kRoadClasses>& figures, int road_class, float P) {
  if (road_class < 1 || road_class > kRoadClasses || !class_admitted(road_class, P)) return 0.0f;
  return figures[static_cast<std::size_t>(road_class - 1)];
}

bool free_model_complete(const Conditions& c, float P) {
  double sum = 0.0;
  // Only the admitted classes count. For P = 20 these are classes 1..4, whatever DELTA holds for
  // classes 5 and 6.
  for (int i = 1; i <= kRoadClasses; ++i) sum += free_model_figure(c.DELTA, i, P);
  return std::fabs(sum - 1.0) < kDeltaSumTolerance;
}

ClassWeights class_weights(std::int16_t code, int road_class, const Conditions& c, float P) {
  const auto k = static_cast<std::size_t>(road_class - 1);
  // A road-class code puts the whole weight on its own class and none on the others.
  if (code >= 1 && code <= 6) return road_class == code ? ClassWeights{1.0, 1.0, 1.0} : ClassWeights{};
  if (code == 0) {
    // A class the free model did not ask for this vehicle takes no part.
    if (!class_admitted(road_class, P)) return {};
    return {c.BETA[k], c.GAMA[k], c.DELTA[k]};
  }
  if (code >= 11 && code <= 16)
    return {model::kModelBeta[k], model::kModelGama[k], model::kModelDelta[static_cast<std::size_t>(code - 11)][k]};
  return {};
}

}  // namespace vorta
