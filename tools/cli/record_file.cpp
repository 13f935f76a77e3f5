/*
 * Appends change records to a file, one flushed line per write, and hands failures back as text.
 */
#include "tools/cli/record_file.h"

#include <cerrno>
#include <cstring>

namespace quillmere::cli {

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, std::string& problem)
{
    auto record = std::make_unique<RecordFile>();
    record->path_ = path;
    record->file_.reset(std::fopen(path.c_str(), "ab"));
    if (!record->file_) {
        problem = std::strerror(errno);
        return nullptr;
    }
    return record;
}

bool RecordFile::write(const ChangeRecord& record, std::string& problem)
{
    // A record without a file counts as written, so callers need no test.
    if (!file_)
        return true;
    const std::string line = changeRecordLine(record);
    // Cleared first, so that an older error is not given as the reason.
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() || std::fflush(file_.get()) != 0) {
        problem = errno ? std::strerror(errno) : "the file could not be written";
        return false;
    }
    return true;
}

} // namespace quillmere::cli
