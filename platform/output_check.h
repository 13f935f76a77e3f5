#pragma once

#include <streambuf>

namespace quillmere::platform {

// A stream buffer that passes everything on to `inner` and keeps the system's
// error of the first write or flush that did not go through, which the
// stream itself forgets: a file whose writes must be checked (a record the
// program keeps) goes through one.
class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(std::streambuf* inner) : inner_(inner) {}

    bool failed() const { return failed_; }
    int error() const { return error_; } // 0 when the system gave none

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

private:
    void fail();

    std::streambuf* inner_;
    bool failed_ = false;
    int error_ = 0;
};

// Once, at the start of main: standard output (std::cout and stdio alike) is
// flushed and checked when the process ends through exit() or a return from
// main. When something written to it was lost, the program says so on
// standard error ("PROGRAM: could not write the output: REASON") and ends with
// `failureStatus` instead. A reader that went away (a closed pipe) gets no
// message, as when the pipe's signal ends the program.
void checkOutputAtExit(const char* programName, int failureStatus);

} // namespace quillmere::platform
