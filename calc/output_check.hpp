// The check of a study's outputs, made once the whole study is planned and before anything is
// computed or opened: what each part writes, whether the files of its computations keep apart,
// and that no output replaces a file the study reads.
#pragma once

#include <string>
#include <vector>

#include "computation_text.hpp"
#include "job.hpp"
#include "planner.hpp"

namespace vorta::calc {

/// Every part asks for an output and writes a mix only to JSON and CSV; the print and result
/// files of different computations have different names, a JSON document is named like none of
/// them, only the JSON goes to standard output, and no output is a vehicle file of the study or
/// the job file. The message of the first fault (for the usage line), or empty.
std::string check_outputs(const std::vector<Part>& parts, const StudyPlan& study, const std::string& job_file);

/// The CSV style of each part; parts that write the same folder must write it alike. The
/// message of a fault (for the usage line), or empty.
std::string csv_styles(const std::vector<Part>& parts, std::vector<CsvStyle>& styles);

}  // namespace vorta::calc
