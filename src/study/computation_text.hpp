// The text of one computation in the JSON document and in the tidy CSV tables. Every number is
// the single-precision value the program computed, in its shortest exact form; each is formatted
// once and serves both outputs.
#pragma once

#include <span>
#include <string>

#include "format/csv_style.hpp"
#include "study/study.hpp"

namespace vorta::study {

using vorta::CsvStyle;

enum class CsvTable { Runs, Stages, Spectrum, Components, ComponentStages, MeasuredSpectrum, MeasuredComparison };

/// The file name and the header line of a CSV table, whose key ends in a column per item the
/// study sets (`items`).
const char* csv_file_name(CsvTable table);
std::string csv_header(CsvTable table, const CsvStyle& style, std::span<const std::string> items);

/// Fills `done.texts`: the computation's JSON object (when `json`) and its CSV rows (when `csv`).
void render_texts(Done& done, bool json, bool csv, const CsvStyle& style);

/// The JSON document around the computations' objects: its head, the separator before the
/// k-th object (k from 0) and its tail.
std::string json_document_head();
const char* json_separator(std::size_t k);
const char* json_document_tail(std::size_t objects);

}  // namespace vorta::study
