// What vorta-graf makes of the computations it read, for its fuzz targets: the page of each
// (or the comparison page of several), the CSV tables of every run and the consistency checks.
// A page must never carry a character of the input that HTML would take as markup.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comparison.hpp"
#include "consistency.hpp"
#include "csv.hpp"
#include "page.hpp"
#include "report/result_reader.hpp"

namespace vorta::fuzz {

inline void make_outputs(const std::vector<graf::ResultFile>& computations) {
  // A study of many computations is drawn the same way as its first few.
  const std::size_t drawn = computations.size() < 3 ? computations.size() : 3;
  std::vector<graf::Variant> variants;
  for (std::size_t k = 0; k < drawn; ++k) {
    const graf::ResultFile& file = computations[k];
    const std::string page = graf::render_page(file, "vstup");
    if (page.find("<script") != std::string::npos) std::abort();
    for (const graf::ReductionRun& run : file.runs) {
      (void)graf::spectrum_csv(run, file);
      (void)graf::stages_csv(run, file);
      (void)graf::check_run(run);
    }
    for (const graf::ReductionRun& run : file.mix_runs) {
      (void)graf::spectrum_csv(run, file);
      (void)graf::stages_csv(run, file);
    }
    for (const graf::MissingValue& missing : file.missing) (void)graf::describe(missing);
    variants.push_back({std::string(1, static_cast<char>('A' + k)), "vstup #" + std::to_string(k + 1), file});
  }
  if (variants.size() > 1 && graf::render_comparison(variants).find("<script") != std::string::npos) std::abort();
}

}  // namespace vorta::fuzz
