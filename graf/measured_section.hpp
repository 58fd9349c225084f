// The vehicle's own recording beside the synthesised spectrum: its curves on the charts of the
// spectra (dashed, in the colour of their stage), its facts, its coast distribution and the
// ratios recording / model, on the page of a computation and on the comparison page.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "charts.hpp"
#include "comparison.hpp"
#include "report/records.hpp"

namespace vorta::graf {

/// The recording's counts on the stage list of `run`, when the file has a recording and `run` is
/// one of the runs it was counted on (the runs of the mix for a mix, else the computation's).
const RecordingRun* recording_of(const ResultFile& file, const ReductionRun& run);

/// The dashes of the recording's curves: of a run, the first of these that none of its
/// synthesised curves has, so that a recording's curve is never drawn like a computed one.
inline constexpr std::array<const char*, 4> kRecordingDashes{"9 4", "5 3", "12 3 3 3", "2 2"};

/// The recording's curves of a run: one per stage, dashed in the colour of the synthesised
/// stage it stands beside (its key "<stage> zaznam"), then the total, dashed black (when the
/// recording knew its stages). At the clutch shaft, the revolutions without a known stage
/// follow, dashed grey. Empty without a recording of the run. `synthesised` are the run's own
/// curves, of which the colours are taken.
std::vector<Curve> recording_curves(const ResultFile& file, const ReductionRun& run, Reference reference,
                                    const std::vector<Curve>& synthesised);

/// The recording's curve that stands beside a synthesised stage curve (by key), if any.
const Curve* recording_curve_of(const std::vector<Curve>& recorded, const Curve& synthesised);

/// A run's part of the recording: its coast distribution (never added to the drive counts) on a
/// chart of its own, and per stage the share of time against TAU, C and MI against the model.
void recording_run_part(std::string& h, const ResultFile& file, const ReductionRun& run);

/// The recording's section: the recording (file, shaft, duration, distance, scale, gaps), and the
/// ratios recording / model per level, per exponent and of the components' damage. Nothing
/// without a recording.
void recording_section(std::string& h, const ResultFile& file);
inline constexpr const char* kRecordingSectionId = "zaznam";

/// The stylesheet of these parts.
extern const char* const kRecordingStyle;

/// The comparison page: per variant with a recording, its total cycles and equivalent torques
/// beside the model's, one row a variant. Nothing when no variant has a recording.
void recording_comparison(std::string& h, const std::vector<const Variant*>& variants,
                          const std::function<std::string(const Variant&)>& label);

/// A variant's recorded total (all runs) as a curve beside its synthesised total on the chart of
/// the comparison page: dashed in the variant's colour. None without a recording.
std::optional<Curve> recording_variant_curve(const Variant& variant, Reference reference);

}  // namespace vorta::graf
