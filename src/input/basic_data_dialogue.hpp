// The dialogues of the basic data file: the file-name question, reading the record for
// correction or computation, and saving it at the end of the entry and correction dialogues.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "record/basic_data.hpp"

namespace vorta {

/// Asks for a file name and reads the record from it on channel `in_channel`. Returns 0, 30
/// (the file ended too early), 40 (an unreadable value), the status of a failed check (2, 8,
/// 12, 13), or kNameDialogueEnded.
std::int16_t read_basic_data_file(Console& console, std::int16_t in_channel, std::string& file_name, BasicData& data);

/// Asks for a file name and saves the record on channel `out_channel`; the file still open on
/// `in_channel` from reading is closed before it is replaced. What was written is read back
/// before it replaces the file of that name: when it does not give the same record (within the
/// printed digits), nothing is replaced, the terminal says so and kSaveNotReadBack is returned;
/// so too when the file cannot be written (a full disk), the message naming the system's reason.
/// Returns 0, kSaveNotReadBack, or 30 at the end of the input.
std::int16_t save_basic_data(Console& console, std::int16_t out_channel, std::int16_t in_channel,
                             std::string& file_name, const BasicData& data);

}  // namespace vorta
