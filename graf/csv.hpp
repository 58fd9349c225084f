// CSV files of a reduction run (RFC 4180: comma-separated, CRLF line ends, dot decimals, the
// units in the header row) for spreadsheets and plotting tools. Every row carries the vehicle,
// LC, the aggregate and the conditions, so that files of several vehicles or uses stack.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "format/csv_style.hpp"
#include "report/result_reader.hpp"

namespace vorta::graf {

using vorta::csv_field;
using vorta::csv_style;
using vorta::CsvStyle;

/// The cycle spectrum: one row per stage and torque level (stage, level, relative torque,
/// cycles as in the file, reverse stages behind the gearbox negative), then the total "CEL.".
std::string spectrum_csv(const ReductionRun& run, const ResultFile& file, const CsvStyle& style = {});

/// The stage rows of the utilization table, one row per stage.
std::string stages_csv(const ReductionRun& run, const ResultFile& file, const CsvStyle& style = {});

/// Writes `content` to `path` through a temporary file in the same folder that replaces the
/// target only when complete, so a failure never leaves a half-written file. A link is followed,
/// a device or a pipe is written in place; a folder, a socket and any of `inputs` are refused, and
/// a file nobody may write unless `replace_read_only` (then it is replaced, its mode kept).
bool write_file_replacing(const std::filesystem::path& path, std::string_view content, std::string& error,
                          const std::vector<std::filesystem::path>& inputs = {}, bool replace_read_only = false);

/// PREFIXspectrum_runN.csv and PREFIXstages_runN.csv for every run (N its reduction stage), and
/// PREFIXspectrum_mixN.csv, PREFIXstages_mixN.csv for a mix, in `folder`, created when missing.
/// The names written are appended to `written`. Files nobody may write are replaced only with
/// `replace_read_only`.
bool write_csv_files(const ResultFile& file, const std::string& prefix, const std::filesystem::path& folder,
                     const CsvStyle& style, std::vector<std::filesystem::path>& written, std::string& error,
                     bool replace_read_only = false);

}  // namespace vorta::graf
