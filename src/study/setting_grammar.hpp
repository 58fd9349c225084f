// The grammar of a study's items as they are typed on the command line or given in a job:
// NAME=VALUES of --set (special requirements and the free model), --data (basic data items) and
// --vary (a swept item), the condition sets of -c and the mixes of --mix. Each function reads
// one item; what it does not understand comes back as the message to give.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "compute/computation.hpp"

namespace vorta::study {

/// A condition set: one code, or one per reduction stage ("12/16").
using ConditionSet = std::vector<std::int16_t>;

/// A mix of uses as typed, with its condition sets and their shares of the distance.
struct MixOfUses {
  std::string text;
  std::vector<std::pair<ConditionSet, double>> uses;
};

/// The parts of `text` between separators; a separator at the end leaves an empty last part.
std::vector<std::string> split(const std::string& text, char separator);

/// NAME=VALUES split at the first '='; false without a name or an '='.
bool name_and_values(const std::string& item, std::string& name, std::string& values);

/// Reads a condition set of known codes, one or two of them: "11" or "12/16".
bool parse_condition_set(const std::string& text, ConditionSet& codes);
/// The condition set as typed in its canonical form: "11" or "12/16".
std::string codes_text(const ConditionSet& codes);

/// Reads a mix "SET:SHARE,SET:SHARE,..." whose shares lie in (0, 1] and add up to 1; what
/// follows "--mix TEXT: " in the message of a fault, or empty.
std::string parse_mix(const std::string& text, MixOfUses& mix);

/// Path shares as typed "[VEHICLE.dat=]L1,L2": the vehicle's file (empty for every vehicle
/// whose reduction needs them; a file name may hold a '=' itself, the last one ends it) and the
/// shares LAMD(1), LAMD(2); what follows "--path-shares TEXT: " in the message of a fault, or
/// empty. Their range and sum are checked with the vehicle.
std::string parse_path_shares(const std::string& text, std::string& file, std::array<float, 2>& LAMD);

/// Is NAME an item of --set (else a --vary of it changes the basic data)?
bool is_setting_name(const std::string& name);

/// Applies NAME=VALUES to the special requirements (and the free model's figures); the message
/// of a name or value not understood, or empty.
std::string apply_setting(const std::string& name, const std::string& text, SpecialRequirements& special,
                          Conditions& conditions);

/// Applies NAME=VALUE (or NAME(i)=VALUE, or NAME=V1,V2,... for a list) to the record; the
/// message of a name or value not understood or out of its range, or empty.
std::string apply_data(const std::string& typed_name, const std::string& text, BasicData& data);

/// The last position NAME=V1,V2,... or NAME(i)=V1,... sets in a list item: 2 for UIG=3.5,2.1.
std::size_t highest_position(const std::string& name, const std::string& values);

}  // namespace vorta::study
