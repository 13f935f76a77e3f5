/*
 * Pins down how CSV text is split into records and fields, at which line and column bad quoting is
 * reported, and which separator is guessed from the text.
 */
#include "tools/cli/csv.h"

#include <gtest/gtest.h>

namespace quillmere::cli {
namespace {

std::vector<std::vector<std::string>> texts(const std::vector<CsvRecord>& records)
{
    std::vector<std::vector<std::string>> out;
    for (const CsvRecord& record : records) {
        out.emplace_back();
        for (const CsvField& field : record.fields)
            out.back().push_back(field.text);
    }
    return out;
}

TEST(ParseCsv, ReadsQuotedFieldsAsRfc4180WritesThem)
{
    CsvError error;
    // Spaces around a field are dropped, a comment becomes a blank record whatever quotes it
    // holds, and the last line needs no line break.
    const auto records = parseCsv("a,\"b,c\",\"say \"\"hi\"\"\"\r\n"
                                  " x , \"two\nlines\" ,\"\"\n"
                                  "# a \"comment, unquoted\n"
                                  "last",
                                  ',', error);
    ASSERT_EQ(error.message, "");
    using Fields = std::vector<std::string>;
    ASSERT_EQ(texts(records), (std::vector<Fields>{{"a", "b,c", "say \"hi\""}, {"x", "two\nlines", ""}, {}, {"last"}}));
    EXPECT_EQ(records[1].line, 2);
    // Columns count from 1: in this line the quote is at 6 and its text starts at 7.
    EXPECT_EQ(records[1].fields[1].column, 7); // inside the quote
    EXPECT_TRUE(records[2].blank);
    EXPECT_EQ(records[3].line, 5); // the quoted line break counts
}

TEST(ParseCsv, NamesWhereTheQuotingGoesWrong)
{
    struct Case {
        const char* text;
        int line;
        std::size_t column;
        const char* message;
    };
    // An open quote is reported where it starts, column 3, not where the text ends; x follows the
    // closing quote at column 4.
    const Case cases[] = {
        {"a,\"b\n\nc", 1, 3, "never closed"},
        {"a\n\"b\"x,c", 2, 4, "after a closing quote"},
        {"a\rb", 1, 2, "carriage return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CsvError error;
        parseCsv(c.text, ',', error);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(GuessSeparator, TakesTheFirstSeparatorOfTheFirstDataLine)
{
    // Comment and blank lines are skipped, and in a;b,c the semicolon comes first.
    EXPECT_EQ(guessSeparator("# a, comment\n\na;b,c\n"), ';');
    // The semicolon is inside quotes and does not count.
    EXPECT_EQ(guessSeparator("\"x;y\",z"), ',');
    EXPECT_EQ(guessSeparator("mac,ip;mask"), ',');
    EXPECT_EQ(guessSeparator("single"), ',');
}

} // namespace
} // namespace quillmere::cli
