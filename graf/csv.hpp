// CSV files of a reduction run (RFC 4180: comma-separated, CRLF line ends, dot decimals, the
// units in the header row) for spreadsheets and plotting tools.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "result_reader.hpp"

namespace vorta::graf {

/// The cycle spectrum: one row per stage and torque level (stage, level, relative torque,
/// cycles as in the file, reverse stages behind the gearbox negative), then the total "CEL.".
std::string spectrum_csv(const ReductionRun& run);

/// The stage rows of the utilization table, one row per stage.
std::string stages_csv(const ReductionRun& run, const InputData& input);

/// A field quoted where RFC 4180 asks for it (a comma, a quote or a line break inside).
std::string csv_field(std::string_view text);

/// Writes `content` to `path` through a temporary file in the same folder that replaces the
/// target only when complete, so a failure never leaves a half-written file.
bool write_file_replacing(const std::filesystem::path& path, std::string_view content, std::string& error);

/// spectrum_runN.csv and stages_runN.csv for every run (N its reduction stage) in `folder`,
/// created when missing. The names written are appended to `written`.
bool write_csv_files(const ResultFile& file, const std::filesystem::path& folder,
                     std::vector<std::filesystem::path>& written, std::string& error);

}  // namespace vorta::graf
