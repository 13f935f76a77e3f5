/*
 * Reads CSV text in one forward pass over a single index, and guesses the separator to read it
 * with. The line number and the line's start move together in newline(), which each line feed
 * passed over must go through, or later positions would be wrong. Blank and comment lines give
 * records too. A fault ends the pass with the records completed so far; `error` is written only
 * then, so it should come in empty.
 */
#include "tools/cli/csv.h"

#include <algorithm>

namespace quillmere::cli {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<CsvRecord> parseCsv(std::string_view text, char separator, CsvError& error)
{
    std::vector<CsvRecord> records;
    int line = 1;
    std::size_t lineStart = 0;
    std::size_t i = 0;
    // Counts bytes from 1: with the line starting at 10, position 12 is column 3.
    const auto column = [&](std::size_t at) { return at - lineStart + 1; };
    const auto newline = [&](std::size_t at) { // `at` is the '\n'
        ++line;
        lineStart = at + 1;
    };
    while (i < text.size()) {
        CsvRecord record;
        record.line = line;
        bool blank = true;
        // A '#' comment runs to the end of its line, quotes and all.
        std::size_t first = i;
        while (first < text.size() && isSpace(text[first]))
            ++first;
        if (first < text.size() && text[first] == '#') {
            // Without a line feed find() gives npos, which min() turns into the end of the text.
            i = std::min(text.find('\n', first), text.size());
            if (i < text.size()) {
                newline(i);
                ++i;
            }
            record.blank = true;
            records.push_back(std::move(record));
            continue;
        }
        // One turn a field. A separator at the end of a line brings one more turn, so "a," has two
        // fields, the second empty.
        while (true) {
            while (i < text.size() && isSpace(text[i]))
                ++i;
            CsvField field;
            field.column = column(i);
            if (i < text.size() && text[i] == '"') {
                // Even an empty pair of quotes counts as content.
                blank = false;
                // Kept for the error, as line breaks inside the quotes move the current position
                // on.
                const int openLine = line;
                const std::size_t openColumn = column(i);
                ++i;
                field.column = column(i);
                bool closed = false;
                while (i < text.size()) {
                    if (text[i] == '"') {
                        // A doubled quote stands for one and does not close the field: "a""b"
                        // reads as a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // The line break stays in the field's text; only the position is updated.
                    if (text[i] == '\n')
                        newline(i);
                    field.text += text[i++];
                }
                if (!closed) {
                    error = {openLine, openColumn, "the quote opened here is never closed"};
                    return records;
                }
                while (i < text.size() && isSpace(text[i]))
                    ++i;
                if (i < text.size() && text[i] != separator && text[i] != '\n' && text[i] != '\r') {
                    error = {line, column(i), "unexpected text after a closing quote"};
                    return records;
                }
            } else {
                const std::size_t start = i;
                while (i < text.size() && text[i] != separator && text[i] != '\n' && text[i] != '\r')
                    ++i;
                std::size_t end = i;
                // Spaces before the field were skipped already. Quoted text never comes through
                // here and keeps its spaces.
                while (end > start && isSpace(text[end - 1]))
                    --end;
                field.text = std::string(text.substr(start, end - start));
                blank = blank && field.text.empty();
            }
            record.fields.push_back(std::move(field));
            if (i < text.size() && text[i] == separator) {
                // A line holding just a separator is two empty fields, not a blank record.
                blank = false;
                ++i;
                continue;
            }
            break;
        }
        // Steps from the CR onto its LF, which the next test consumes.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        else if (i + 1 == text.size() && text[i] == '\r')
            ++i; // a final CR without its LF
        if (i < text.size() && text[i] == '\n') {
            newline(i);
            ++i;
        } else if (i < text.size()) {
            error = {line, column(i), "a carriage return in the middle of a line"};
            return records;
        }
        record.blank = blank;
        records.push_back(std::move(record));
    }
    return records;
}

// The first line with content decides alone. In "a,b";c the comma is inside quotes, so the answer
// is ';'. A doubled quote flips `quoted` twice and changes nothing.
char guessSeparator(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        bool quoted = false;
        for (const char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == ',' || c == ';'))
                return c;
        }
        return ',';
    }
    return ',';
}

} // namespace quillmere::cli
