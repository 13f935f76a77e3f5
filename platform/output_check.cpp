/*
 * Puts a checking buffer between std::cout and its own buffer, then judges the result when the
 * process exits. Writes and flushes pass straight through, and the first one that falls short
 * leaves its errno behind. The exit handler weighs that record against the state of stdio's stdout
 * and replaces the exit status if output was lost.
 */
#include "platform/output_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace quillmere::platform {

void CheckedOutput::fail()
{
    if (failed_)
        return;
    failed_ = true;
    error_ = errno;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    // Cleared first, so that a failure which sets no errno is kept as 0 and not as some older
    // error.
    errno = 0;
    const int_type put = inner_->sputc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(put, traits_type::eof()))
        fail();
    return put;
}

std::streamsize CheckedOutput::xsputn(const char* text, std::streamsize size)
{
    errno = 0;
    const std::streamsize put = inner_->sputn(text, size);
    if (put < size)
        fail();
    return put;
}

int CheckedOutput::sync()
{
    errno = 0;
    const int synced = inner_->pubsync();
    if (synced != 0)
        fail();
    return synced;
}

namespace {

// Never destroyed: std::cout writes through it until the very end.
CheckedOutput* standardOutput = nullptr;
const char* checkedProgram = "";
int outputFailureStatus = 1;

extern "C" void checkStandardOutput()
{
    // std::cout goes first, since its flush may hand text to stdout, which the fflush below then
    // pushes out.
    std::cout.flush();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    int error = errno;
    if (flushed && !standardOutput->failed() && std::cout.good())
        return;
    // The buffer's error wins over that of fflush, because it came first.
    if (standardOutput->failed() && standardOutput->error() != 0)
        error = standardOutput->error();
    if (error != EPIPE) {
        const std::string line = std::string(checkedProgram) + ": could not write the output: "
                                 + (error != 0 ? std::strerror(error) : "the system gave no reason") + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    // Already inside exit(), which must not be called again; _Exit ends at once with the new
    // status.
    std::_Exit(outputFailureStatus);
}

} // namespace

void checkOutputAtExit(const char* programName, int failureStatus)
{
    if (standardOutput)
        return;
    // Only the pointer is kept, so the name must live until the process ends.
    checkedProgram = programName;
    outputFailureStatus = failureStatus;
    standardOutput = new CheckedOutput(std::cout.rdbuf());
    std::cout.rdbuf(standardOutput);
    std::atexit(checkStandardOutput);
}

} // namespace quillmere::platform
