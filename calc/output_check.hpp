// The check of a study's outputs, made once the whole study is planned and before anything is
// computed or opened: what each part writes, whether the files of its computations keep apart,
// and that no output replaces a file the study reads.
#pragma once

#include <string>
#include <vector>

#include "job.hpp"
#include "output_names.hpp"
#include "study/computation_text.hpp"
#include "study/planner.hpp"

namespace vorta::calc {

/// Every part asks for an output and writes a mix only to JSON and CSV; no placeholder's value
/// adds or leaves a folder; the outputs are compared as files (the same name, a link to it, a
/// table of a --csv folder): the print and result files of different computations are
/// different files, no two outputs are one file, only the JSON goes to standard output, and no
/// output is a vehicle file of the study or the job file. The print and result names are made
/// from the computations' indices, never listed, so the check needs the same memory at any
/// size. The message of the first fault (for the usage line), or empty. `locked` gets the
/// outputs the study's lock is to hold.
std::string check_outputs(const std::vector<Part>& parts, const study::StudyPlan& study, const std::string& job_file,
                          std::vector<LockedOutput>* locked = nullptr);

/// Several spellings of one JSON document or CSV folder ("x.json", "./x.json") become the
/// first one, so that the parts naming it write one file.
void unify_spellings(std::vector<Part>& parts);

/// Every print and result file of the computations [first, last) can be written: its folder
/// is there and writable, no folder or other special file has its name, and it may be replaced
/// (a file nobody may write only with `replace_read_only`). The message of the first fault,
/// naming the file and the system's reason, or empty.
std::string check_classic_writable(const std::vector<Part>& parts, const study::StudyPlan& study, std::size_t first,
                                   std::size_t last, bool replace_read_only);

/// The CSV style of each part; parts that write the same folder must write it alike. The
/// message of a fault (for the usage line), or empty.
std::string csv_styles(const std::vector<Part>& parts, std::vector<CsvStyle>& styles);

}  // namespace vorta::calc
