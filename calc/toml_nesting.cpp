#include "toml_nesting.hpp"

#include <utility>
#include <vector>

namespace vorta::calc {

namespace {

// Reads the text once, character by character, following what the parser would be reading: a
// key (whose dots are levels), a table header, or a value (whose '[' and '{' open levels).
class NestingScan {
 public:
  explicit NestingScan(std::string_view text) : text_(text) {}

  std::optional<TextPlace> run() {
    for (; i_ < text_.size() && !fault_; ++i_) step(text_[i_]);
    return fault_;
  }

 private:
  void step(char c) {
    switch (c) {
      case '\n':
        next_line();
        if (open_.empty()) start_key(false);
        break;
      case '#':
        while (i_ + 1 < text_.size() && text_[i_ + 1] != '\n') ++i_;
        break;
      case '"':
      case '\'': skip_string(c); break;
      case '.':
        if (key_) level(key_base() + ++dots_);
        break;
      case '=':
        if (key_ && !header_open_) {
          value_ = key_base() + dots_;
          key_ = false;
        }
        break;
      case '[':
      case '{': open(c); break;
      case ']':
      case '}': close(); break;
      case ',':
        if (!open_.empty() && open_.back().first == '{')
          start_key(true);
        else if (!open_.empty())
          value_ = open_.back().second;
        break;
      default: break;
    }
  }

  // A key starts: at a line's start, after '{' or after a ',' of an inline table.
  void start_key(bool in_inline_table) {
    key_ = true;
    dots_ = 0;
    if (!in_inline_table) header_open_ = false;
  }

  // The level a key's first part stands at: its table's.
  int key_base() const {
    if (header_open_) return 1;
    return open_.empty() ? header_ : open_.back().second;
  }

  void open(char c) {
    if (c == '[' && key_ && open_.empty() && !header_open_) {
      // A table header, [a.b] or [[a.b]]: its levels count from the document's.
      header_open_ = true;
      dots_ = 0;
      if (i_ + 1 < text_.size() && text_[i_ + 1] == '[') ++i_;
      return;
    }
    open_.emplace_back(c, value_ + 1);
    level(value_ + 1);
    value_ += 1;
    if (c == '{') start_key(true);
  }

  void close() {
    if (header_open_) {
      header_ = key_base() + dots_;
      header_open_ = false;
      key_ = false;
      dots_ = 0;
      return;
    }
    if (!open_.empty()) open_.pop_back();
    key_ = false;
    if (!open_.empty()) value_ = open_.back().second;
  }

  // Passes over a string, basic ("...", """...""") or literal ('...', '''...'''), and stops on
  // its closing quote; a single-line one ends at its line's end whether closed or not.
  void skip_string(char quote) {
    const bool multiline = text_.substr(i_, 3) == std::string_view(quote == '"' ? "\"\"\"" : "'''");
    i_ += multiline ? 3 : 1;
    for (; i_ < text_.size(); ++i_) {
      const char c = text_[i_];
      if (c == '\\' && quote == '"') {
        ++i_;  // the escaped character, a line end of a multi-line string included
        if (i_ < text_.size() && text_[i_] == '\n') next_line(i_);
      } else if (c == '\n') {
        if (!multiline) {
          --i_;  // the line end is the key's or the value's
          return;
        }
        next_line(i_);
      } else if (c == quote) {
        if (!multiline) return;
        // A multi-line string may end in one or two quotes of its own before its closing three.
        std::size_t run = 1;
        while (i_ + run < text_.size() && text_[i_ + run] == quote) ++run;
        i_ += run - 1;
        if (run >= 3) return;
      }
    }
  }

  void next_line(std::size_t at) {
    ++line_;
    line_start_ = at + 1;
  }
  void next_line() { next_line(i_); }

  void level(int depth) {
    if (depth > kMaxNesting) fault_ = TextPlace{line_, i_ - line_start_ + 1};
  }

  std::string_view text_;
  std::size_t i_ = 0, line_ = 1, line_start_ = 0;
  std::vector<std::pair<char, int>> open_;  // each open '[' or '{' of a value, with its level
  int header_ = 0;                          // levels of the table header in force
  int dots_ = 0;                            // dots of the key being read
  int value_ = 0;                           // the level a value being read stands at
  bool key_ = true;                         // a key is being read, not a value
  bool header_open_ = false;                // between the brackets of a table header
  std::optional<TextPlace> fault_;
};

}  // namespace

std::optional<TextPlace> too_deep(std::string_view text) { return NestingScan(text).run(); }

}  // namespace vorta::calc
