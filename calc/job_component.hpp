// The [[component]] tables of a job: a part of the drivetrain whose life is worked out for
// every computation, by its S-N line and what it is held to. Only the job reader includes this.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "job_values.hpp"

namespace vorta::calc {

/// Reads the [[component]] table numbered `number` (1 the first) of the job `file`; false when
/// it has a fault (each is added to `errors`).
bool read_component(const toml::table& table, std::size_t number, const std::string& file,
                    const ComponentDefaults& defaults, std::vector<std::string>& errors,
                    study::DeclaredComponent& declared);

}  // namespace vorta::calc
