// The syntax errors of a job file in the program's words. The TOML parser describes them in
// English ("Error while parsing table header: expected ']', saw '\n'"); the common ones are said
// here in Czech, and any other with a Czech lead-in, its line and column, and the parser's own
// words marked as such.
#pragma once

#include <string>
#include <string_view>

namespace vorta::calc {

/// What follows "FILE:LINE:COLUMN: chybny zapis TOML: " for the parser's `description` of an
/// error at `line` and `column` (1 the first); `line_text` is that line of the job, for a
/// decimal written with a comma ("LC = 3,73").
std::string toml_error_text(std::string_view description, std::string_view line_text, std::size_t line,
                            std::size_t column);

}  // namespace vorta::calc
