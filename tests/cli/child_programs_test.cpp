// The programs discover --via runs: all at once, their output kept apart and
// within its limit, how each ended.

#include <gtest/gtest.h>

#include "tools/cli/child_programs.h"

using namespace quillmere::cli;

namespace {

ChildRun program(std::vector<std::string> arguments)
{
    ChildRun run;
    run.arguments = std::move(arguments);
    return run;
}

ChildRun shell(const std::string& script)
{
    return program({"sh", "-c", script});
}

} // namespace

TEST(ChildPrograms, EachRunKeepsItsOwnOutputAndStatus)
{
    std::vector<ChildRun> runs = {
        shell("echo out; echo err >&2; exit 3"),
        // Both pipes filled past what a pipe holds, at once: read side by side or it would never end.
        shell("head -c 300000 /dev/zero | tr '\\0' o & head -c 300000 /dev/zero | tr '\\0' e >&2; wait"),
        shell("read line; echo \"input:$line.\""),
        shell("kill -TERM $$"),
        program({"quillmere-no-such-program"}),
    };
    runChildren(runs, 200000);

    EXPECT_EQ(runs[0].output, "out\n");
    EXPECT_EQ(runs[0].errors, "err\n");
    EXPECT_EQ(runs[0].exitStatus, 3);
    EXPECT_FALSE(runs[0].outputCut);

    EXPECT_EQ(runs[1].output, std::string(200000, 'o'));
    EXPECT_EQ(runs[1].errors, std::string(200000, 'e'));
    EXPECT_TRUE(runs[1].outputCut);
    EXPECT_EQ(runs[1].exitStatus, 0);

    EXPECT_EQ(runs[2].output, "input:.\n") << "standard input is empty, never the caller's";
    EXPECT_EQ(runs[3].exitStatus, -1);

    EXPECT_FALSE(runs[4].started);
    EXPECT_NE(runs[4].startError.find("cannot run quillmere-no-such-program"), std::string::npos);
}
