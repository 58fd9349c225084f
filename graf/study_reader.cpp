#include "study_reader.hpp"

#include <simdjson.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_value.hpp"
#include "study/json_keys.hpp"
#include "study_computation.hpp"

namespace vorta::graf {

namespace {

// ---- Where an element of the list ends -----------------------------------------------------

// Where an element begins and ends is found by a scan of the text, the one thing simdjson has
// no call for (its parse_many and iterate_many split a text of whole documents side by side, not
// the elements of a list inside one, and need the whole text at once). The scan follows only
// what JSON's grammar needs to tell the structure: a string runs from a quote to the next quote
// that no backslash escapes, and outside strings the brackets open and close lists and objects,
// a comma ends an element. Everything else (the escapes themselves, numbers, literals, UTF-8,
// the order of the brackets) simdjson checks. The scan agrees with simdjson on every valid
// document; where the text is not valid JSON it may cut it wrongly, but then the frame or an
// element is not valid either and the document is refused.

// The next character of a kind in a text: eight characters at a time, each word of them
// compared with the kind's characters at once (the bytes of the word that equal one become
// zero, and the lowest zero byte of a word is found exactly by subtraction), the rest one by one.
template <class Kind>
const char* next_of(const char* p, const char* const end) {
  if constexpr (std::endian::native == std::endian::little)
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (const std::uint64_t marks = Kind::marks(word)) return p + std::countr_zero(marks) / 8;
    }
  while (p != end && !Kind::is(*p)) ++p;
  return p;
}

// The byte `c` in each byte of a word.
constexpr std::uint64_t each_byte(unsigned char c) { return 0x0101010101010101u * c; }
// The high bit of each byte of the word that equals `c`: exact up to the lowest such byte (a
// borrow may mark a byte above it, which the scan never looks at).
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char c) {
  const std::uint64_t zeros = word ^ each_byte(c);
  return (zeros - each_byte(1)) & ~zeros & each_byte(0x80);
}
// A bracket: '[' and '{' differ in one bit (0x20), as do ']' and '}'.
constexpr std::uint64_t brackets(std::uint64_t word) {
  return bytes_equal(word | each_byte(0x20), '{') | bytes_equal(word | each_byte(0x20), '}');
}

// What ends the text of a string: its quote, or a backslash that escapes the next character.
struct StringEnd {
  static bool is(char c) { return c == '"' || c == '\\'; }
  static std::uint64_t marks(std::uint64_t word) { return bytes_equal(word, '"') | bytes_equal(word, '\\'); }
};
// What tells the structure inside an element: a string's quote, a bracket.
struct Structure {
  static bool is(char c) { return c == '"' || c == '{' || c == '}' || c == '[' || c == ']'; }
  static std::uint64_t marks(std::uint64_t word) { return bytes_equal(word, '"') | brackets(word); }
};
// ... and outside its brackets, the comma that ends it.
struct StructureOrComma {
  static bool is(char c) { return c == ',' || Structure::is(c); }
  static std::uint64_t marks(std::uint64_t word) { return bytes_equal(word, ',') | Structure::marks(word); }
};

// The scan of an element of the list of computations for its end, the text given in pieces:
// the brackets still open, and whether the scan is in a string, just after a backslash there.
struct ElementScan {
  std::size_t depth = 0;
  bool in_string = false, escaped = false;

  // The comma or bracket in [p, end) that ends the element, or `end` where the element goes on.
  const char* find_end(const char* p, const char* const end) {
    while (p != end) {
      if (escaped) {
        escaped = false;  // the character after a backslash is the escape's, even a quote
        ++p;
        continue;
      }
      p = in_string   ? next_of<StringEnd>(p, end)
          : depth > 0 ? next_of<Structure>(p, end)
                      : next_of<StructureOrComma>(p, end);
      if (p == end) break;
      const char c = *p;
      if (in_string) {
        if (c == '\\')
          escaped = true;
        else
          in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (depth == 0) {
        return p;  // the comma or bracket after the element
      } else {
        --depth;
      }
      ++p;
    }
    return end;
  }
};

// ---- The document, read as it comes ---------------------------------------------------------

// Reads a JSON document of vorta-calc keeping only the computations. simdjson parses a value
// only when it holds the whole of its text, so the document is parsed in parts: each element of
// the list `computations` on its own (turned into the model and let go before the next), and at
// the end the frame of the document, its text with a 0 in place of each element. Replacing a
// valid value by another keeps a document valid, so the document is valid JSON exactly when
// the frame and every element are. From a file the text is read piece by piece and only the
// text of the element being read is kept besides the frame (a few hundred bytes for a document
// of vorta-calc), so that a study of any length needs the memory of one computation's text and
// of the models read. A fault of the document's syntax anywhere outranks a fault of a
// computation; a fault of a computation ends the reading of the computations, and the rest of
// the document is only checked.
class StudyDocumentReader {
 public:
  explicit StudyDocumentReader(std::string_view text) : data_(text.data()), size_(text.size()) {}
  StudyDocumentReader(InputFile& file, std::string head) : file_(&file), storage_(std::move(head)) { sync(); }

  StudyOutcome read() {
    const bool valid = scan() && parser_.parse(frame_).error() == simdjson::SUCCESS;
    StudyOutcome outcome;
    if (!valid) {
      outcome.error = "neplatny dokument JSON";
    } else if (list_ != List::Read) {
      outcome.error = "neni to dokument programu vorta-calc (chybi computations)";
    } else if (fault_) {
      outcome.error = *fault_;
    } else if (computations_.empty()) {
      // Nothing to draw: a document of a study without computations (an empty shard) is said so.
      outcome.error = "dokument neobsahuje zadny vypocet";
    } else {
      outcome.ok = true;
      outcome.computations = std::move(computations_);
    }
    return outcome;
  }

 private:
  static constexpr std::size_t kPiece = 1 << 16;

  // The list of computations: not met yet, a member of another kind, being read, read.
  enum class List { None, Wrong, Reading, Read };

  // ---- The text ----

  void sync() {
    data_ = storage_.data();
    size_ = storage_.size();
  }
  // More of the input; false at its end.
  bool more() {
    if (file_ == nullptr) return false;
    const bool got = file_->read(storage_, kPiece);
    sync();
    return got;
  }
  // The text before the current place is let go (it is in the frame, or read as an element).
  void let_go() {
    if (file_ != nullptr && pos_ > 0) {
      storage_.erase(0, pos_);
      pos_ = 0;
      sync();
    }
  }
  int peek() {
    while (pos_ == size_)
      if (!more()) return -1;
    return static_cast<unsigned char>(data_[pos_]);
  }
  static bool blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // ---- The frame ----

  // The document to its end; false where it is not JSON.
  bool scan() {
    // A byte order mark may stand before the document; simdjson does not take one.
    for (const int mark : {0xEF, 0xBB, 0xBF}) {
      if (peek() != mark) {
        if (mark == 0xEF) break;
        return false;  // a byte order mark cut short
      }
      ++pos_;
    }
    for (int c = peek(); c >= 0; c = peek()) {
      if (list_ == List::Reading && depth_ == 2 && !in_string_ && !blank(c) && c != ',' && c != ']' && c != '}') {
        if (!element()) return false;
        continue;
      }
      ++pos_;
      frame_.push_back(static_cast<char>(c));
      frame_byte(c);
      if (pos_ >= kPiece) let_go();
    }
    return true;
  }

  // A character of the frame. Only the members of the top object are followed: a key, its
  // colon, and whether the value of `computations` is a list.
  void frame_byte(int c) {
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
        if (depth_ == 1) string_end_ = frame_.size();
      }
      return;
    }
    if (depth_ == 1 && top_object_ && member_value_ && !blank(c)) {
      member_value_ = false;
      if (computations_key_) begin_list(c == '[');
    }
    switch (c) {
      case '"':
        in_string_ = true;
        if (depth_ == 1) string_at_ = frame_.size() - 1;
        break;
      case ':':
        if (depth_ == 1 && top_object_) {
          member_value_ = true;
          computations_key_ = is_computations(std::string_view(frame_).substr(string_at_, string_end_ - string_at_));
        }
        break;
      case '{':
      case '[':
        if (depth_ == 0) top_object_ = c == '{';
        ++depth_;
        break;
      case '}':
      case ']':
        if (depth_ > 0) --depth_;
        if (depth_ == 1 && list_ == List::Reading) list_ = List::Read;
        break;
      default: break;
    }
  }

  // Is the key (its text with the quotes) "computations", once its escapes are read?
  bool is_computations(std::string_view key) {
    if (key.size() < 2) return false;
    if (key.find('\\') == std::string_view::npos)
      return key.front() == '"' && key.back() == '"' && key.substr(1, key.size() - 2) == study::json_key::computations;
    std::string_view text;
    return parser_.parse(key.data(), key.size()).get(text) == simdjson::SUCCESS &&
           text == study::json_key::computations;
  }

  // The member `computations` begins: the last member of the name counts.
  void begin_list(bool list) {
    computations_.clear();
    fault_.reset();
    index_ = 0;
    list_ = list ? List::Reading : List::Wrong;
  }

  // ---- The computations ----

  // An element of the list of computations, from its first character to the comma or bracket
  // that ends it, parsed by simdjson and read as a computation; false where it is not JSON.
  bool element() {
    if (pos_ >= kPiece) let_go();
    const std::size_t start = pos_;
    ElementScan scan;
    for (;;) {
      if (pos_ == size_ && !more()) return false;  // the document ends inside the list
      const char* const end = data_ + size_;
      const char* const found = scan.find_end(data_ + pos_, end);
      pos_ = static_cast<std::size_t>(found - data_);
      if (found != end) break;
    }
    return read_element(start);
  }

  // The text from `start` to the current place: a computation, once simdjson has parsed it.
  bool read_element(std::size_t start) {
    // Read from a file, the element is parsed where it stands, in a buffer with the room past its
    // end that simdjson reads into; a text given whole simdjson copies into such a buffer.
    const bool room = file_ != nullptr;
    if (room && storage_.capacity() < pos_ + simdjson::SIMDJSON_PADDING) {
      storage_.reserve(pos_ + simdjson::SIMDJSON_PADDING);
      sync();
    }
    simdjson::dom::element value;
    if (parser_.parse(data_ + start, pos_ - start, !room).get(value) != simdjson::SUCCESS) return false;
    frame_.push_back('0');
    if (fault_) return true;
    ComputationOutcome computation = read_computation(JsonValue(value), index_);
    if (computation.file)
      computations_.push_back(std::move(*computation.file));
    else
      fault_ = std::move(computation.fault);
    ++index_;
    return true;
  }

  InputFile* file_ = nullptr;
  std::string storage_;
  const char* data_ = nullptr;
  std::size_t size_ = 0, pos_ = 0;

  simdjson::dom::parser parser_;
  std::string frame_;  // the document without the elements of its lists of computations
  std::size_t depth_ = 0;
  bool in_string_ = false, escaped_ = false;
  bool top_object_ = false;
  std::size_t string_at_ = 0, string_end_ = 0;  // the last string of the top object, in the frame
  bool member_value_ = false, computations_key_ = false;
  List list_ = List::None;
  std::vector<ResultFile> computations_;
  std::optional<std::string> fault_;
  std::size_t index_ = 0;
};

// The text after a UTF-8 byte order mark, which an editor of Windows may put before a document.
std::string_view after_byte_order_mark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

}  // namespace

bool looks_like_json(std::string_view text) {
  const std::string_view content = after_byte_order_mark(text);
  const auto first = content.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && content[first] == '{';
}

StudyOutcome parse_study_text(std::string_view text) { return StudyDocumentReader(text).read(); }

InputOutcome read_input(const std::filesystem::path& path) {
  InputOutcome outcome;
  InputFile file;
  if (!file.open(path, outcome.error)) return outcome;
  // The kind of input is told by its first character other than a blank (after a byte order mark).
  std::string text;
  while ((text.size() < 3 || after_byte_order_mark(text).find_first_not_of(" \t\r\n") == std::string::npos) &&
         file.read(text, 1 << 16)) {
  }
  if (file.failed()) {
    outcome.error = file.error();
    return outcome;
  }
  if (!looks_like_json(text)) {
    // A result file is a few kilobytes: read whole.
    while (file.read(text, 1 << 16)) {
    }
    if (file.failed()) {
      outcome.error = file.error();
      return outcome;
    }
    ReadOutcome read = parse_result_text(text);
    if (!read.ok) {
      outcome.error = read.error;
      return outcome;
    }
    outcome.computations.push_back(std::move(read.file));
    outcome.ok = true;
    return outcome;
  }
  StudyOutcome study = StudyDocumentReader(file, std::move(text)).read();
  // A file that cannot be read to its end is said so, not taken for a document cut short.
  if (file.failed()) {
    outcome.error = file.error();
    return outcome;
  }
  if (!study.ok) {
    outcome.error = {0, study.error};
    return outcome;
  }
  outcome.computations = std::move(study.computations);
  outcome.ok = true;
  return outcome;
}

}  // namespace vorta::graf
