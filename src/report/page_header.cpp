/*
 * Writes the page header of a report page and the echo of the input under it to any channel of the
 * RecordSink, each line a fixed layout filled from a list of values in the order of its items.
 * write_page_header gives the date, the padded title and the page number, the chosen aggregate,
 * the operating conditions through write_conditions, and the vehicle designation. write_input_echo
 * continues under it with the basic data and the figures of the special requirements, writing the
 * gear stages in one or two blocks through write_stage_block. Designations and stage labels go in
 * one character per value, to match the nA1 items of the layouts.
 */
#include "report/page_header.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "compute/condition_catalogue.hpp"
#include "compute/stage_list.hpp"
#include "compute/vehicle_rules.hpp"
#include "format/free_form.hpp"
#include "report/report_common.hpp"

namespace vorta {

namespace {

// Page header.
constexpr auto kHeaderTop =
    "' ' / X3 2( I2 '-' ) I4 X4 A30 X8 'STR.' I4 / X3 'SMLUVNI VYPOCET VYUZITI PREVODOVYCH STUPNU A SPEKTER' ' ZATIZENI'"_layout;
constexpr auto kAggregate = "X3 'na vstupu do : ' A24 / X3 45( '-' ) 16( '-' ) / ' '"_layout;
constexpr auto kFreeModel =
    "X3 'PROVOZNI PODMINKY: Volny model prepravniho nasazeni' / X3 'IS=                                  1      2      3      4      5      6' / X3 'POMERNA DRAHA S NAKLADEM        :' 6F7.3 / X3 'VYUZITI NOSNOSTI                :' 6F7.3 / X3 'DRAHOVE VYUZITI V PODMINKACH IS :' 6F7.3"_layout;
// Used when the request has a single condition set that is not the free model: letter, code and
// the 40-character name.
constexpr auto kOneConditionSet = "X3 'PROVOZNI PODMINKY: ' A1 ' = ' I2 X4 A40"_layout;
// Used for each of two condition sets; the I1 item carries the reduction stage 1 or 2.
constexpr auto kConditionSetOfStage = "X3 'PROVOZNI PODMINKY PRO ' I1 '. REDUKCI: ' A1 ' = ' I2 X4 A40"_layout;
constexpr auto kVehicle = "/ X3 'VOZIDLO : ' 20A1"_layout;

// Input echo.
constexpr auto kKerbMass = "X3 '-------' / X3 'POHOTOVOSTNI HMOTNOST VOZIDLA' X6 'GP=' F9.2 ' [KG]'"_layout;
constexpr auto kPayload = "X3 'NOSNOST VOZIDLA (SOUPRAVY)   ' X6 'GN=' F9.2 ' [KG]'"_layout;
constexpr auto kEngine = "/ X3 'MOTOR: ' 20A1 / X3 '-----'"_layout;
constexpr auto kCompressionIgnition = "X3 'DRUH MOTORU: vznetovy'"_layout;
constexpr auto kSparkIgnition = "X3 'DRUH MOTORU: zazehovy'"_layout;
constexpr auto kMaxTorque = "X3 'MAX. MOMENT MOTORU' X9 'MM=' F9.2 ' [NM] /' F8.2 ' [1/MIN]'"_layout;
constexpr auto kMaxPower = "X3 'MAX. VYKON MOTORU' X10 'LW=' F9.2 ' [KW] /' F8.2 ' [1/MIN]'"_layout;
constexpr auto kClutch = "/ X3 'SPOJKA' / X3 '------' / X3 'PROKLUZOVY MOMENT SPOJKY' X3 'MS=' F9.2 ' [NM]'"_layout;
constexpr auto kGearbox =
    "/ X3 'PREVODOVKA: ' 20A1 / X3 '----------' / X3 'CELKOVY POCET PREVODOVYCH STUPNU VPRED:    NP=' I2 '*' I2"_layout;
constexpr auto kReverseSpeeds = "X3 'CELKOVY POCET PREVODOVYCH STUPNU VZAD:' X5 'NZ=' I2 '*' I2 '  ZPAT=' F4.2"_layout;
constexpr auto kCreeperSpeeds = "X3 'CELKOVY POCET PLIZIVYCH STUPNU:' X12 'NC=' I2 '*' I2 '  PLIZ=' F4.2"_layout;
constexpr auto kSplitter =
    "/ X3 'PULICI REDUKCE' '     UIS1=' F6.3 X4 'UIS2=' F6.3 X4 'UIS3=' F6.3 / / X3 'ZAKLADNI PREVODOVKA'"_layout;
constexpr auto kStageLabels = "X3 '    I :  ' 12( X2 4A1 X2 )"_layout;
constexpr auto kStageRatios = "X3 'UIG(I):' 20F8.3"_layout;
constexpr auto kAuxiliaryGearbox =
    "/ / X3 'PRIDAVNA PREVODOVKA' / X3 3( '------' ) '-' / X5 'UID(1)=' F6.3 X5 'LAMD(1)=' F6.3 / X5 'UID(2)=' F6.3 X5 'LAMD(2)=' F6.3 / / X3 'MEZINAPRAVOVY DIFERENCIAL' X7 'DMD=' F5.3"_layout;
constexpr auto kAxle =
    "/ X3 'NAPRAVA' / X3 '-------' / X3 'PREVODOVY POMER V ROZVODOVCE    UIK=' F6.3 / X3 'NAPRAVOVY DIFERENCIAL' X11 'DND=' F6.3"_layout;
constexpr auto kWheelReduction = "/ '   KOLO:' X2 'REDUKCE V KOLECH' X9 'UIR=' F6.3"_layout;
constexpr auto kWheels =
    "X10 'DYNAMICKY POLOMER PNEU' X3 'RD =' F6.3 ' [M]' / X10 'ZATIZENI HNACICH KOL' X5 'GK =' F7.0 '[KG]' / X10 'ADHEZE' X19 'FI =' F6.3 /"_layout;

// The A30 item of kHeaderTop takes the title padded to exactly this width.
constexpr int kTitleWidth = 30;
constexpr std::string_view kTitle = "TALMERO";

// A block of the gearbox stages holds at most twelve; a longer list is split after ten.
constexpr int kStagesInOneBlock = 12;
// With the split after ten, a list of 13 stages writes stages 1..10 and then 11..13, leaving the
// second block well inside the twelve labels of kStageLabels.
constexpr int kStagesInFirstBlock = 10;

// One set writes either the free model with its 18 figures or one catalogue line; two sets write
// one line per set, filtered by `condition_filter`.
void write_conditions(RecordSink& sink, std::int16_t channel, const Request& request, int condition_filter) {
  const auto& S = request.conditions.S;
  // The specific mass decides the condition names and which free-model classes the vehicle admits.
  const float P = specific_mass(request.data);
  if (condition_sets(request.conditions) == 1) {
    if (S[0] == 0) {
      sink.write(channel, kFreeModel, report::free_model_values(request));
    } else {
      sink.write(channel, kOneConditionSet, {std::string(1, condition_letter(S[0])), S[0], condition_name(S[0], P)});
    }
    return;
  }
  // Two sets: one line each, a free model without its figures.
  for (int k = 1; k <= 2; ++k) {
    // Filter 0 writes both sets; filter 2, for example, skips set 1 and writes only the line of
    // reduction stage 2.
    if (condition_filter != 0 && condition_filter != k) continue;
    // k counts from 1 as printed, while S is indexed from 0.
    const std::int16_t code = S[static_cast<size_t>(k - 1)];
    sink.write(channel, kConditionSetOfStage,
               {k, std::string(1, condition_letter(code)), code, condition_name(code, P)});
  }
}

// Labels and gearbox ratios of stages first..last (1-based).
void write_stage_block(RecordSink& sink, std::int16_t channel, const BasicData& data, const StageLabels& stage_labels,
                       int first, int last) {
  // Each stage adds kStageLabelWidth characters to the labels and one ratio to the ratios, so the
  // two lines stay column for column.
  Values labels;
  Values ratios;
  for (int i = first; i <= last; ++i) {
    const auto k = static_cast<size_t>(i - 1);
    report::append_fixed(labels, stage_labels[k], kStageLabelWidth);
    ratios.emplace_back(data.UIG[k]);
  }
  sink.write(channel, kStageLabels, labels);
  sink.write(channel, kStageRatios, ratios);
}

// Pads the name to kDesignationWidth and splits it into single characters for a 20A1 item.
Values designation(std::string_view name) {
  Values values;
  report::append_fixed(values, name, kDesignationWidth);
  return values;
}

}  // namespace

void write_page_header(RecordSink& sink, std::int16_t channel, const Request& request, const Date& date,
                       std::int16_t page, int condition_filter) {
  // The title is set anew for every page.
  const std::string title = pad_text(kTitle, kTitleWidth);
  // The values follow the items of kHeaderTop: day, month and year for I2-I2-I4, the title for
  // A30, the page for I4.
  sink.write(channel, kHeaderTop, {date.day, date.month, date.year, title, page});
  sink.write(channel, kAggregate, {chosen_aggregate_name(request.aggregate)});
  write_conditions(sink, channel, request, condition_filter);
  sink.write(channel, kVehicle, designation(request.data.VOZIDLO));
}

void write_input_echo(RecordSink& sink, std::int16_t channel, const Request& request) {
  const BasicData& d = request.data;
  const SpecialRequirements& s = request.special;

  sink.write(channel, kKerbMass, {d.GP});
  sink.write(channel, kPayload, {d.GN});
  sink.write(channel, kEngine, designation(d.MOTOR));
  // An engine kind other than V, v, Z or z writes no engine-kind line at all.
  if (d.DRUH_MOTORU == 'V' || d.DRUH_MOTORU == 'v') sink.write(channel, kCompressionIgnition);
  if (d.DRUH_MOTORU == 'Z' || d.DRUH_MOTORU == 'z') sink.write(channel, kSparkIgnition);
  sink.write(channel, kMaxTorque, {d.MM, d.NM});
  sink.write(channel, kMaxPower, {d.LW, d.NL});
  sink.write(channel, kClutch, {d.MS});

  // The gearbox line takes the 20 designation characters, then NS and NP for "NP= I2 '*' I2": NS 2
  // and NP 8 print as " 2* 8".
  Values gearbox = designation(d.PREVODOVKA);
  gearbox.emplace_back(d.NS);
  gearbox.emplace_back(d.NP);
  sink.write(channel, kGearbox, gearbox);
  // Reverse and creeper lines use the same NS-times-count form, followed by their share from the
  // special requirements.
  sink.write(channel, kReverseSpeeds, {d.NS, d.NZ, s.ZPAT});
  // The creeper line appears only when NC is exactly 1.
  if (d.NC == 1) sink.write(channel, kCreeperSpeeds, {d.NS, d.NC, s.PLIZ});
  sink.write(channel, kSplitter, {d.UIS[0], d.UIS[1], d.UIS[2]});

  // The gearbox speeds as entered, labelled as the special requirements name them.
  StageLabels labels;
  label_gearbox_speeds(d, labels);
  // The clamp keeps a hand-made count inside the label and ratio arrays; a negative sum gives 0,
  // so the block loop adds nothing and both block lines are written empty.
  const int stages = std::clamp(d.NP + d.NC + d.NZ, 0, kMaxStages);
  if (stages <= kStagesInOneBlock) {
    write_stage_block(sink, channel, d, labels, 1, stages);
  } else {
    write_stage_block(sink, channel, d, labels, 1, kStagesInFirstBlock);
    write_stage_block(sink, channel, d, labels, kStagesInFirstBlock + 1, stages);
  }

  // The order UID(1), LAMD(1), UID(2), LAMD(2), DMD matches the items of kAuxiliaryGearbox.
  sink.write(channel, kAuxiliaryGearbox, {d.UID[0], s.LAMD[0], d.UID[1], s.LAMD[1], d.DMD});
  sink.write(channel, kAxle, {d.UIK, d.DND});
  sink.write(channel, kWheelReduction, {d.UIR});
  sink.write(channel, kWheels, {d.RD, d.GK, s.FI});
}

}  // namespace vorta
