#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

// CSV as RFC 4180 writes it: fields separated by `separator`, records by CRLF
// or LF; a field in double quotes may hold separators, line breaks and
// doubled quotes. Spaces around a field are dropped, as spreadsheets write
// "a, b"; a line whose first character is '#' is a comment, read as a blank
// record. Positions count from 1 in the text's lines.
struct CsvField {
    std::string text;
    std::size_t column = 0; // of the field's first character (inside the quotes)
};

struct CsvRecord {
    int line = 0; // where the record starts
    std::vector<CsvField> fields;
    bool blank = false; // nothing but spaces, or a comment
};

struct CsvError {
    int line = 0;
    std::size_t column = 0;
    std::string message;
};

// The records of `text`; stops at the first quoting fault, which goes into `error`.
std::vector<CsvRecord> parseCsv(std::string_view text, char separator, CsvError& error);

// ';' when the first line that is not blank and not a '#' comment has a
// semicolon before any comma outside quotes (as spreadsheets of some locales
// write CSV), else ','.
char guessSeparator(std::string_view text);

} // namespace quillmere::cli
