/*
 * Drives the operating-conditions, special-requirements and road-terrain share dialogues through a
 * Console that reads a string stream. It then checks the values they set, the status they return
 * and the exact prompt and refusal text they write. A Keyboard pairs the typed input with the
 * captured output for one dialogue. An answer of "/" keeps the value the prompt shows, and input
 * that runs out before the dialogue ends yields status 30. Small builders make vehicles with a
 * chosen specific mass, total mass, engine letter, stage counts and auxiliary or splitter ratios.
 * With them, code admission, defaults and share rules can be checked without a data file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "compute/condition_catalogue.hpp"
#include "compute/request_check.hpp"
#include "compute/vehicle_rules.hpp"
#include "conditions/operating_conditions.hpp"
#include "conditions/reduction_path.hpp"
#include "conditions/special_requirements.hpp"
#include "console/console.hpp"

namespace vorta {
namespace {

// in and out are declared before console, so they are constructed before the Console receives
// them; reordering these members would hand it unconstructed streams. echo_answers puts each typed
// answer into the output after its prompt, and the expected texts below rely on that.
struct Keyboard {
  explicit Keyboard(const std::string& typed) : in(typed), console(in, out) { console.echo_answers = true; }
  std::istringstream in;
  std::ostringstream out;
  Console console;
};

// A vehicle of the given specific mass [kg/kW], with the given auxiliary gearbox.
BasicData of_specific_mass(float P, std::array<float, 2> uid = {0, 0}) {
  // LW is fixed at 100 and GP set to P times 100, so their ratio is P; for example, P 20 gives GP
  // 2000.
  BasicData d;
  d.LW = 100.0f;
  d.GP = P * 100.0f;
  d.UID = uid;
  return d;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  // The search resumes one character past each hit, so overlapping occurrences are counted too.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(OperatingConditions, AdmissionBySpecificMass) {
  struct Case {
    float P;
    const char* admitted;
    const char* refused;
  } cases[] = {
      {17.5f, "0 1 2 3 11 12", "4 13 5 14 15 6 16"},  {17.6f, "0 1 2 3 4 11 12 13", "5 14 15 6 16"},
      {35.0f, "0 1 2 3 4 11 12 13", "5 14 15 6 16"},  {70.0f, "0 1 2 3 4 5 11 12 13 14 15", "6 16"},
      {70.1f, "0 1 2 3 4 5 6 11 12 13 14 15 16", ""},
  };
  // Every code in a case's admitted list must pass and every code in its refused list must fail.
  // The pairs 17.5/17.6 and 70.0/70.1 place the limits: at exactly 17.5 code 4 is still refused,
  // and at exactly 70.0 code 6 still is.
  for (const auto& c : cases) {
    std::istringstream admitted(c.admitted), refused(c.refused);
    for (int code; admitted >> code;)
      EXPECT_TRUE(code_admitted(static_cast<std::int16_t>(code), c.P)) << c.P << " " << code;
    for (int code; refused >> code;)
      EXPECT_FALSE(code_admitted(static_cast<std::int16_t>(code), c.P)) << c.P << " " << code;
  }
  // admission_for reports the highest admitted model and class, in agreement with the code lists
  // above: 12 at 17.5, class 4 at 35 and model 15 at 70.
  EXPECT_EQ(admission_for(17.5f).highest_model, 12);
  EXPECT_EQ(admission_for(35.0f).highest_class, 4);
  EXPECT_EQ(admission_for(70.0f).highest_model, 15);
}

TEST(OperatingConditions, IgnoredAndRefusedCodesAskAgain) {
  // 7, 17, -1 and x fail as unknown, negative or unreadable, 5 fails because P 20 does not admit
  // it, and 2 is accepted. That makes six prompts in all.
  Keyboard k("7\n17\n-1\nx\n5\n2\n");
  Conditions c;
  EXPECT_EQ(ask_operating_conditions(k.console, of_specific_mass(20.0f), {0, 0}, c), 0);
  // With no shares, the one accepted code fills both slots.
  EXPECT_EQ(c.S, (std::array<std::int16_t, 2>{2, 2}));
  const std::string& s = k.out.str();
  EXPECT_EQ(count(s, "VORTA? PROVOZNI PODMINKY             (0,1-4,11-13) : "), 6u);
  EXPECT_NE(s.find(": 5\nVORTA: SPATNE ZADANE PROVOZNI PODMINKY\n       PRO DANOU HMOTNOST A VYKON VOZIDLA !\n"
                   "       P=  20.0 [kg/kW]\n"),
            std::string::npos)
      << s;
}

TEST(OperatingConditions, FreeModelSumMustBeOne) {
  // P 20: classes 1 to 4 are asked. 0.5 + 0.3 + 0.1 gives the sum message with 0.9.
  Keyboard k(
      "0\n1 0.7 0.5\n0.7\n0.5\n1\n0.7\n0.3\n0.5\n1\n0.1\n0.5\n1\n0\n"
      "/\n/\n/\n/\n/\n/\n/\n/\n0.2\n/\n/\n/\n");
  Conditions c;
  c.DELTA[5] = 0.7f;  // a class not asked for this vehicle counts for nothing
  EXPECT_EQ(ask_operating_conditions(k.console, of_specific_mass(20.0f), {0, 0}, c), 0);
  EXPECT_EQ(c.S, (std::array<std::int16_t, 2>{0, 0}));
  // After the sum of 0.9 is refused, all classes are asked again. "/" keeps the first answers and
  // 0.2 replaces 0.1 for class 3, so the sum becomes 0.5 + 0.3 + 0.2 = 1.
  EXPECT_FLOAT_EQ(c.DELTA[2], 0.2f);
  const std::string& s = k.out.str();
  EXPECT_NE(s.find("VORTA: chybny soucet drahoveho vyuziti v provoznich podminkach:\n       SUMA DELTA =  0.9000\n"),
            std::string::npos)
      << s;
  // S = 4 appears twice, once per pass, while class 5 is never offered at P 20.
  EXPECT_EQ(count(s, "PROVOZNI PODMINKY S = 4"), 2u);
  EXPECT_EQ(count(s, "PROVOZNI PODMINKY S = 5"), 0u);
  // The BETA(1) answer line holds extra numbers, yet GAMA(1) reads the next line; the rest of an
  // answer line is not passed on to the following question.
  EXPECT_NE(s.find("\nPROVOZNI PODMINKY S = 1\nPOMERNA DRAHA JIZDY S NAKLADEM      BETA(1) : 1 0.7 0.5\n"
                   "VYUZITI NOSNOSTI                    GAMA(1) : 0.7\n"),
            std::string::npos)
      << s;
}

TEST(OperatingConditions, TwoReductionStages) {
  struct Case {
    std::array<float, 2> lamd;
    const char* typed;
    std::array<std::int16_t, 2> S;
    size_t questions;
  } cases[] = {
      {{0.4f, 0.6f}, "0\n2\n5\n", {2, 5}, 3},  // code 0 refused with two stages
      {{0.0f, 1.0f}, "3\n", {3, 3}, 1},        // only the second stage is asked
      {{1.0f, 0.0f}, "4\n", {4, 4}, 1},        // only the first, copied
      {{0.0f, 0.0f},
       "0\n1\n1\n1\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n",
       {0, 0},
       0},  // no shares: one question, the free model allowed
  };
  // Every case uses P 40 with ratios 1 and 2. The shares decide which per-stage questions come,
  // and the last case shows that without shares the per-stage wording never appears.
  for (const auto& c : cases) {
    Keyboard k(c.typed);
    Conditions cond;
    EXPECT_EQ(ask_operating_conditions(k.console, of_specific_mass(40.0f, {1.0f, 2.0f}), c.lamd, cond), 0) << c.typed;
    EXPECT_EQ(cond.S, c.S) << c.typed;
    EXPECT_EQ(count(k.out.str(), ". RED. STUPEN (1-5,11-15) : "), c.questions) << k.out.str();
  }
  Keyboard refused("0\n");
  Conditions cond;
  // With both shares positive, the answer 0 is refused with the free-model message; the input then
  // runs out and the dialogue returns 30.
  EXPECT_EQ(ask_operating_conditions(refused.console, of_specific_mass(40.0f, {1.0f, 2.0f}), {0.5f, 0.5f}, cond), 30);
  EXPECT_NE(refused.out.str().find("VORTA: pri zadanem vyuziti redukcnich stupnu nelze\npouzit volny model"),
            std::string::npos);
}

TEST(OperatingConditions, ConditionNames) {
  // The name index depends on the mass as well as the code: code 4 switches name between P 34.9
  // and 35.0.
  EXPECT_EQ(condition_name_index(4, 34.9f), 8);  // " Mesto"
  EXPECT_EQ(condition_name_index(4, 35.0f), 4);  // " Lehky teren"
  EXPECT_EQ(condition_name_index(3, 20.0f), 7);
  EXPECT_EQ(condition_name_index(13, 20.0f), 10);
  EXPECT_EQ(condition_name_index(0, 50.0f), 9);
  EXPECT_EQ(condition_name_index(16, 80.0f), 16);
  // Codes 0 and 11 share the letter M.
  EXPECT_EQ(condition_letter(0), 'M');
  EXPECT_EQ(condition_letter(6), 'S');
  EXPECT_EQ(condition_letter(11), 'M');
}

BasicData vehicle(float gp, float gn, char kind, std::int16_t np, std::int16_t nc, std::int16_t nz,
                  std::array<float, 2> uid = {0, 0}) {
  BasicData d;
  d.GP = gp;
  d.GN = gn;
  d.DRUH_MOTORU = kind;
  d.NP = np;
  d.NC = nc;
  d.NZ = nz;
  // NR is kept equal to NP + NC + NZ, so the record stays consistent with its stage counts.
  d.NR = static_cast<std::int16_t>(np + nc + nz);
  d.UID = uid;
  return d;
}

TEST(SpecialRequirements, DefaultsByMassAndEngine) {
  struct Case {
    const char* what;
    BasicData d;
    float ZPAT, NY_forward, ETA;
  } cases[] = {
      {"truck 12000 kg diesel", vehicle(8000, 4000, 'V', 6, 0, 1), 1.0f, 0.0f, 0.9f},
      {"car 3500 kg diesel", vehicle(2500, 1000, 'v', 5, 0, 1), 0.2f, 0.75f, 0.95f},
      {"3500.1 kg diesel", vehicle(2500.1f, 1000, 'V', 5, 0, 1), 1.0f, 0.0f, 0.9f},
      {"truck spark ignition", vehicle(8000, 4000, 'z', 6, 1, 1), 1.0f, 0.6f, 0.9f},
  };
  // Answering N declines the special requirements, so every field keeps its vehicle-derived
  // default. The mass limit for ZPAT, NY and ETA lies between GP + GN of 3500 and 3500.1 kg; for
  // example, 8000 + 4000 falls above it.
  for (const auto& c : cases) {
    SpecialRequirements s;
    Keyboard k("N\n");
    ASSERT_EQ(ask_special_requirements(k.console, c.d, {}, s), 0) << c.what;
    EXPECT_FLOAT_EQ(s.LC, 100.0f) << c.what;
    EXPECT_EQ(s.LAMD, (std::array<float, 2>{0, 0}));
    EXPECT_FLOAT_EQ(s.ZPAT, c.ZPAT) << c.what;
    EXPECT_FLOAT_EQ(s.PLIZ, 1.0f);
    EXPECT_FLOAT_EQ(s.NY[0], c.NY_forward) << c.what;
    EXPECT_FLOAT_EQ(s.NY[static_cast<size_t>(c.d.NP)], 0.0f) << c.what;  // creeper or reverse
    EXPECT_FLOAT_EQ(s.TR[3], 1.5f);
    EXPECT_FLOAT_EQ(s.ETA[2], c.ETA) << c.what;
    EXPECT_FLOAT_EQ(s.FI, 0.8f);
    // The default exponents are 2, 3, 10/3, 6, 9 and 10, whatever the vehicle.
    EXPECT_EQ(s.W, (std::array<float, 6>{2, 3, 10.0f / 3.0f, 6, 9, 10}));
    EXPECT_EQ(s.respect_unloaded, 1);
  }
}

StageLabels labels_for(int nr) {
  StageLabels labels;
  for (int i = 0; i < kMaxStages; ++i) labels[static_cast<size_t>(i)] = "    ";
  // Labels count down from nr to 1 in four-character fields, with blanks for unused stages; nr 3
  // gives "  3 ", "  2 ", "  1 ".
  for (int i = 0; i < nr; ++i) labels[static_cast<size_t>(i)] = "  " + std::to_string(nr - i) + " ";
  return labels;
}

TEST(SpecialRequirements, WalkRepeatAndExponents) {
  BasicData d = vehicle(8000, 4000, 'V', 3, 0, 0, {1.0f, 1.5f});
  // Walk: LC 250; LAMD 0.5+0.4 refused, then 0 0 (no road-terrain use) accepted; NY, TR, ETA by
  // "/", FI; an unreadable exponent starts the exponents again; switch N; repeat once with "/".
  std::string walk =
      "A\n250\n0.5 0.4\n0 0\n0.5\n/\n/\n/\n/\n/\n/\n/\n/\n0.7\n2.5\nx\n/\n/\n/\n/\n/\n/\nN\nA\n"
      "/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\nX\n\n";
  Keyboard k(walk);
  SpecialRequirements s;
  ASSERT_EQ(ask_special_requirements(k.console, d, labels_for(3), s), 0) << k.out.str();
  EXPECT_FLOAT_EQ(s.LC, 250.0f);
  EXPECT_EQ(s.LAMD, (std::array<float, 2>{0, 0}));
  EXPECT_FLOAT_EQ(s.NY[0], 0.5f);
  EXPECT_FLOAT_EQ(s.FI, 0.7f);
  EXPECT_FLOAT_EQ(s.W[0], 2.5f);
  EXPECT_EQ(s.respect_unloaded, 0);  // "X" on the repeat keeps what the first pass set
  const std::string& out = k.out.str();
  EXPECT_NE(out.find("VORTA? ZVLASTNI POZADAVKY NA SPEKTRA     (A/N)' /N/ ? A\n"), std::string::npos);
  EXPECT_NE(out.find("celkova ujeta draha           /Lc =   100.0/ [km] :250\n"), std::string::npos) << out;
  // The repeat pass shows the 250 entered on the first pass as its default, not 100.
  EXPECT_NE(out.find("celkova ujeta draha           /Lc =   250.0/ [km] :/\n"), std::string::npos) << out;
  EXPECT_NE(out.find("drahove vyuziti red. stupnu   /LAMD(1)=0.000 LAMD(2)=0.000/ [1]  :0.5 0.4\n\n"
                     "VORTA: SOUCET VYUZITI RED.STUPNU NENI ROVEN 1\n\n"),
            std::string::npos)
      << out;
  // The first NY prompt is numbered 3, the label of stage index 0, and its answer lands in NY[0].
  EXPECT_NE(out.find("otackove vyuziti             /NY( 3) =0.000/  [1] :0.5\n"), std::string::npos) << out;
  // The unreadable x given for W(2) sends the dialogue back to W(1), whose prompt now shows the
  // 2.5 already accepted.
  EXPECT_NE(
      out.find(
          "exponent W-krivky            /W( 2) = 3.0000/    :x\nexponent W-krivky            /W( 1) = 2.5000/    :"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("respektovat drahu nezatizeneho hnaciho ustroji (A/N)' /A/ ? N\n"), std::string::npos);
  // With NC and NZ both 0, neither ZPAT nor PLIZ is asked.
  EXPECT_EQ(out.find("ZPAT"), std::string::npos);  // no reverse, no creeper
  EXPECT_EQ(out.find("PLIZ"), std::string::npos);
}

TEST(SpecialRequirements, NonPositiveExponentGivesStatus11AndRangesAskAgain) {
  BasicData d = vehicle(8000, 4000, 'V', 2, 0, 1);
  Keyboard k(
      "A\n-5\n100\n-1\n/\n"
      "/\n/\n/\n"
      "/\n/\n/\n"
      "/\n0\n/\n/\n"
      "/\n"
      "0\n/\n/\n/\n/\n/\n");
  SpecialRequirements s;
  // A zero exponent is not asked again; it ends the dialogue with status 11. Earlier out-of-range
  // answers (LC -5, ZPAT -1, ETA 0) were refused and asked again, and ZPAT kept its default 1
  // through the "/".
  EXPECT_EQ(ask_special_requirements(k.console, d, labels_for(3), s), 11) << k.out.str();
  EXPECT_FLOAT_EQ(s.ZPAT, 1.0f);
  EXPECT_NE(k.out.str().find("ucinnost                    /ETA( 2) =0.900/  [1] :0\n"
                             "VORTA? NEPRIPUSTNA HODNOTA ETA(2) (PRIPUSTNE > 0)\n"
                             "ucinnost                    /ETA( 2) =0.900/  [1] :/\n"),
            std::string::npos)
      << k.out.str();
}

// Every range refusal of the special requirements and the operating conditions writes one
// line naming the item (as its prompt shows it) and the range, in the words check_request
// uses for a request without a dialogue; then the same question comes again.
TEST(Refusals, NameTheItemAndItsRange) {
  struct Case {
    const char* what;
    std::function<void(Console&)> dialogue;
    const char* typed;
    std::vector<std::string> reasons;  // in order
  } cases[] = {
      {"special requirements",
       [](Console& console) {
         SpecialRequirements s;
         EXPECT_EQ(ask_special_requirements(console, vehicle(8000, 4000, 'V', 2, 1, 1, {1.0f, 2.0f}), labels_for(4), s),
                   0);
       },
       "A\n-1\n100\n1.5 0\n0.4 0.6\n-1\n/\n-0.5\n/\n"  // LC, LAMD, ZPAT, PLIZ
       "-1\n/\n/\n/\n/\n"
       "/\n-2\n/\n/\n/\n"
       "0\n/\n/\n/\n/\n"  // NY, TR, ETA of four stages
       "-1\n/\n"
       "/\n/\n/\n/\n/\n/\n"
       "\nN\n",  // FI, exponents, switch, no repeat
       {"VORTA? NEPRIPUSTNA HODNOTA LC (PRIPUSTNE >= 0)", "VORTA? NEPRIPUSTNA HODNOTA LAMD(1) (PRIPUSTNE 0 .. 1)",
        "VORTA? NEPRIPUSTNA HODNOTA ZPAT (PRIPUSTNE >= 0)", "VORTA? NEPRIPUSTNA HODNOTA PLIZ (PRIPUSTNE >= 0)",
        "VORTA? NEPRIPUSTNA HODNOTA NY(4) (PRIPUSTNE >= 0)", "VORTA? NEPRIPUSTNA HODNOTA TR(3) (PRIPUSTNE >= 0)",
        "VORTA? NEPRIPUSTNA HODNOTA ETA(4) (PRIPUSTNE > 0)", "VORTA? NEPRIPUSTNA HODNOTA FI (PRIPUSTNE >= 0)"}},
      {"free model and an unknown code",
       [](Console& console) {
         Conditions c;
         // At P 10 the offered codes shrink to 0, 1 .. 3 and 11 .. 12, which the refusal of 7
         // quotes.
         EXPECT_EQ(ask_operating_conditions(console, of_specific_mass(10.0f), {0, 0}, c), 0);
       },
       "7\n0\n1.5\n1\n-1\n0.7\n2\n1\n0\n0\n0\n0\n0\n0\n",
       {"VORTA? NEPRIPUSTNA HODNOTA PROVOZNI PODMINKY (PRIPUSTNE 0, 1 .. 3, 11 .. 12)",
        "VORTA? NEPRIPUSTNA HODNOTA BETA(1) (PRIPUSTNE 0 .. 1)", "VORTA? NEPRIPUSTNA HODNOTA GAMA(1) (PRIPUSTNE >= 0)",
        "VORTA? NEPRIPUSTNA HODNOTA DELTA(1) (PRIPUSTNE 0 .. 1)"}},
      {"an unknown code per reduction stage",
       [](Console& console) {
         Conditions c;
         EXPECT_EQ(ask_operating_conditions(console, of_specific_mass(40.0f, {1.0f, 2.0f}), {0.5f, 0.5f}, c), 0);
       },
       "2\n17\n5\n",
       {"VORTA? NEPRIPUSTNA HODNOTA PROVOZNI PODMINKY PRO 2. RED. STUPEN (PRIPUSTNE 1 .. 5, 11 .. 15)"}},
  };
  // The reasons must appear in the listed order, each as a whole line, because each search starts
  // from the previous hit. The count check then forbids any refusal not listed.
  for (const Case& c : cases) {
    Keyboard k(c.typed);
    c.dialogue(k.console);
    const std::string& out = k.out.str();
    size_t at = 0;
    for (const std::string& reason : c.reasons) {
      at = out.find("\n" + reason + "\n", at);
      ASSERT_NE(at, std::string::npos) << c.what << ": " << reason << "\n" << out;
    }
    EXPECT_EQ(count(out, "VORTA? NEPRIPUSTNA HODNOTA "), c.reasons.size()) << c.what << "\n" << out;
  }
  // The same words for a request without a dialogue.
  Request request;
  // A default request broken only in LC reports LC first, with the same range words the dialogue
  // prints.
  set_special_defaults(request.special, request.data);
  request.special.LC = -1;
  const auto problems = check_request(request);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].item, "LC");
  EXPECT_EQ(problems[0].range, ">= 0");
}

TEST(SpecialRequirements, EndOfInputGivesStatus30) {
  BasicData d = vehicle(8000, 4000, 'V', 2, 0, 1);
  std::string full = "A\n100\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n/\n";
  // Every prefix of the answer sequence, the empty one included, must end the dialogue with status
  // 30 and not with any other result.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    Keyboard k(full.substr(0, cut));
    SpecialRequirements s;
    EXPECT_EQ(ask_special_requirements(k.console, d, labels_for(3), s), 30) << cut;
  }
}

BasicData five_speed(std::array<float, 2> uid, std::array<float, 3> uis = {0, 0, 0}) {
  BasicData d = vehicle(8000, 4000, 'V', 5, 0, 0, uid);
  // Gear ratios run from 1 to 6; the auxiliary and splitter ratios vary per case.
  d.UIG = {1.0f, 1.6f, 2.5f, 4.0f, 6.0f};
  d.UIS = uis;
  return d;
}

TEST(RoadTerrainShares, PromptedOnlyWhenTheRowsOverlap) {
  // Shares are asked for only while both LAMD are 0; the ratio cases show which auxiliary rows
  // count as overlapping.
  EXPECT_TRUE(road_terrain_shares_needed(five_speed({1, 2}), {0, 0}));
  EXPECT_FALSE(road_terrain_shares_needed(five_speed({1, 8}), {0, 0}));      // range change
  EXPECT_FALSE(road_terrain_shares_needed(five_speed({1, 1.25f}), {0, 0}));  // halving split
  EXPECT_FALSE(road_terrain_shares_needed(five_speed({1, -2}), {0, 0}));     // Fuller
  EXPECT_FALSE(road_terrain_shares_needed(five_speed({1, 0}), {0, 0}));
  EXPECT_FALSE(road_terrain_shares_needed(five_speed({1, 2}), {0.4f, 0.6f}));  // given already
  // The splitter span widens the rows: 1.25 x 1.3 overlaps 1.6 x 1.
  EXPECT_TRUE(road_terrain_shares_needed(five_speed({1, 1.25f}, {1.0f, 1.3f, 0}), {0, 0}));
  // F2 here equals the last and largest of the three splitter ratios.
  EXPECT_EQ(splitter_span(five_speed({0, 0}, {1.0f, 1.2f, 1.4f})).F2, 1.4f);
}

TEST(RoadTerrainShares, AskedUntilTheySumToOne) {
  // A refused sum brings back the road-terrain notice and the prompt, while the unreadable x
  // brings back the prompt alone. The two shares may come on separate lines.
  Keyboard k("0.5 0.4\nx\n0.5\n0.5\n");
  std::array<float, 2> lamd{0, 0};
  EXPECT_EQ(ask_road_terrain_shares(k.console, lamd), 0);
  EXPECT_EQ(lamd, (std::array<float, 2>{0.5f, 0.5f}));
  EXPECT_EQ(k.out.str(),
            "\nVORTA: redukce typu silnice-teren\n\nVORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): 0.5 0.4\n"
            "VORTA:  SOUCET VYUZITI RED. STUPNU NENI = 1\n"
            "\nVORTA: redukce typu silnice-teren\n\nVORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): x\n"
            "\nVORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): 0.5\n0.5\n");
  Keyboard ended("0.5 0.4\n");
  // Input that ends after a refused pair gives status 30.
  EXPECT_EQ(ask_road_terrain_shares(ended.console, lamd), 30);
}

TEST(RoadTerrainShares, ListBuilderDemandsTheFinerTolerance) {
  // A third and two thirds to five decimals pass the first tolerance but not this one.
  Keyboard k("0.33333 0.66667\n");
  // The stored 0.33333 + 0.66666 misses 1 by about 1e-5, which this check refuses, so the sum
  // message, notice and prompt are written and the typed pair is read.
  std::array<float, 2> lamd{0.33333f, 0.66666f};
  EXPECT_EQ(confirm_road_terrain_shares(k.console, lamd, SharesPrompt::Supplied), 0);
  EXPECT_EQ(k.out.str(),
            "ORTA:  SOUCET VYUZITI RED. STUPNU NENI = 1\n"
            "VORTA: redukce typu silnice-teren \n"
            "ORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): 0.33333 0.66667\n");
  // Recognised by the ratios: the notice and the prompt, without the sum message.
  Keyboard asked("0.4 0.6\n");
  std::array<float, 2> none{0, 0};
  // Shares found needed from the ratios get the notice and the prompt without any sum message.
  EXPECT_EQ(confirm_road_terrain_shares(asked.console, none, SharesPrompt::ByRatios), 0);
  EXPECT_EQ(asked.out.str(),
            "VORTA: redukce typu silnice-teren \n"
            "ORTA? DRAHOVE VYUZITI RED. STUPNU  LAMD(1), LAMD(2): 0.4 0.6\n");
}

}  // namespace
}  // namespace vorta
