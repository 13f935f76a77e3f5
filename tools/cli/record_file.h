#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "presentation/change_record.h"

namespace quillmere::cli {

// The --record file: one JSON line per plan line and device, appended, so
// that the runs of one plan add up to its history. Each line is flushed as
// it is written, so that a run that ends early leaves every line it did.
class RecordFile {
public:
    // Unopened: writes nothing and never fails.
    RecordFile() = default;
    // None, with `problem` saying why, when the file cannot be opened for appending.
    static std::unique_ptr<RecordFile> open(const std::string& path, std::string& problem);

    // False, with the system's reason in `problem`, when the line did not reach the file whole.
    bool write(const ChangeRecord& record, std::string& problem);

    const std::string& path() const { return path_; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::string path_;
};

} // namespace quillmere::cli
