/*
 * Writes the gear-stage utilization table of one reduction run. A title with the stage count and
 * an engine line come first; the engine line names the reduction stage only when there is more
 * than one reduction. Column heads follow, with the Wohler exponents printed above the MI columns.
 * Then come one row per stage, a summary row and a closing rule. Each row shows
 * report::gearbox_ratio and report::overall_ratio, which are computed from the computation and the
 * run.
 */
#include "report/utilization_table.hpp"

#include "report/report_common.hpp"

namespace vorta {

namespace {

constexpr auto kTitle = "/ X3 'VYUZITI PREVODOVYCH STUPNU' X81 '       POCET STUPNU: ' I2"_layout;
constexpr auto kEngine = "X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]'"_layout;
constexpr auto kEngineAndRun = "X3 'MM =' F8.2 ' [N.m]      NL=' F7.1 ' [ot/min]' X68 'REDUKCNI STUPEN: ' I2"_layout;
constexpr auto kRule = "X1 134( '-' )"_layout;
constexpr auto kColumnTitles =
    "' !    !' X5 'MOMENTOVE VYUZITI   (k MM)' X6 '!' X6 'VYUZITI' X6 '!RAZOVY !POC.RAZ! DOBA ! UCIN-!MER.HN.! POCET CYKLU ! PREVOD ! PREVOD !' / ' ! PR.!' 37( '-' ) '!' 19( '-' ) '! SOUC. ! 100KM ! RAZ. ! NOST ! SILA  ! TAHU MOTORU !   V    !' ' CELKOVY!'"_layout;
constexpr auto kWohlerExponents =
    "' ! ST.!' 6F6.3 ' !  CAS. DRAH. OTAC. !' '-------!' '-------!' 2( '------!' ) '-------!-------------! PREVO- !' X8 '!'"_layout;
constexpr auto kColumnNames =
    "' !    !  MI1   MI2   MI3   MI4   MI5' '   MI6  !  TAU   LAM   NY   ! DZETA !  NRAZ !  TR  !  ETA !' '  PSI  !      C      ! DOVCE  !        !'"_layout;
constexpr auto kDoubleRule =
    "' !====!' 37( '=' ) '!' 19( '=' ) '!' '=======!' '=======!' 2( '======!' ) '=======!=============!========!========!'"_layout;
constexpr auto kStageRow =
    "' !' 4A1 '!' 6F6.3 ' !' 3F6.3 ' !' F6.3 ' ! ' I4 '  !' 2( F5.2 ' !' ) F6.3 ' !' F12.0 ' !' F7.3 ' !' F7.3 ' !'"_layout;
constexpr auto kSummaryTitles =
    "' !    !    POMERNE EKVIVALENTNI MOMENTY     !' '  TAUC  LAMC  NYC  ! DZETC ! NRAZC !  PDR ! ETAC ! EPSLC !     CC      !' '  ROZSAH PREVODU ' '!'"_layout;
constexpr auto kSummaryRow =
    "' !    !' 6F6.3 ' !' 3F6.3 ' !' F6.3 ' ! ' I4 '  !' F5.2 ' !' F5.2 ' !' F6.3 ' !' F12.0 ' !' X5 F7.3 X5 '!'"_layout;

}  // namespace

void write_utilization_table(RecordSink& sink, std::int16_t channel, const Computation& computation,
                             const RunResults& run) {
  const BasicData& d = computation.data;
  const SpecialRequirements& s = computation.special;

  // The title shows run.NR, while the rows below are counted by report::stage_rows.
  sink.write(channel, kTitle, {run.NR});
  if (computation.stages.NRED > 1)
    sink.write(channel, kEngineAndRun, {d.MM, d.NL, run.run});
  else
    sink.write(channel, kEngine, {d.MM, d.NL});
  sink.write(channel, kRule);
  sink.write(channel, kColumnTitles);
  // The six exponents fill the head row above the six MI columns.
  sink.write(channel, kWohlerExponents, {s.W[0], s.W[1], s.W[2], s.W[3], s.W[4], s.W[5]});
  sink.write(channel, kColumnNames);
  sink.write(channel, kDoubleRule);

  // Each stage row follows the kStageRow layout's order: label, six MI, TAU, LAM, NYR, DZETA,
  // NRAZ, TR, ETA, PSI, C, then the two ratios.
  for (int i = 0; i < report::stage_rows(run); ++i) {
    const auto k = static_cast<size_t>(i);
    Values row;
    report::append_fixed(row, run.labels[k], kStageLabelWidth);
    for (float mi : run.MI[k]) row.emplace_back(mi);
    row.emplace_back(run.TAU[k]);
    row.emplace_back(run.LAM[k]);
    row.emplace_back(run.NYR[k]);
    row.emplace_back(run.DZETA[k]);
    row.emplace_back(run.NRAZ[k]);
    row.emplace_back(s.TR[k]);
    row.emplace_back(s.ETA[k]);
    row.emplace_back(run.PSI[k]);
    row.emplace_back(run.C[k]);
    // Here the gearbox ratio comes from report::gearbox_ratio, where the result file writes d.UIG.
    row.emplace_back(report::gearbox_ratio(computation, run, i));
    row.emplace_back(report::overall_ratio(computation, run, i));
    sink.write(channel, kStageRow, row);
  }

  sink.write(channel, kDoubleRule);
  sink.write(channel, kSummaryTitles);
  Values summary;
  for (float mis : run.MIS) summary.emplace_back(mis);
  for (float v : {run.TAUC, run.LAMC, run.NYC, run.DZETC}) summary.emplace_back(v);
  summary.emplace_back(run.NRAZC);
  for (float v : {run.PDR, run.ETAC, run.EPSLC, run.CC}) summary.emplace_back(v);
  // The ratio range depends only on the basic data, so it is the same in the summary of every run.
  summary.emplace_back(report::ratio_range(d));
  sink.write(channel, kSummaryRow, summary);
  // Closes the table with the same rule that opens its head.
  sink.write(channel, kRule);
}

}  // namespace vorta
