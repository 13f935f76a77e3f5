/*
 * Runs several programs at the same time and collects what they write, using a single thread and
 * poll. Each program is spawned with its output and errors on two pipes; one loop reads whichever
 * pipe has something until all are at their end, and only then are the children waited for. The
 * order matters: a child with more to write than a pipe holds would block, and waiting for it
 * first would never return.
 */
#include "tools/cli/child_programs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillmere::cli {

namespace {

// Points into the caller's vector of runs, which therefore must not grow or move while children
// are running.
struct Running {
    ChildRun* run;
    pid_t pid = -1;
    int output = -1; // read ends; -1 once at their end
    int errors = -1;
};

// Ends still at -1 were never opened and are passed over, so this also suits a start that failed
// between the two pipes.
void closeBoth(int (&ends)[2])
{
    for (int& end : ends)
        if (end >= 0)
            ::close(end);
}

// Starts `run` with its output and errors on pipes; false, with the reason in the run, when it cannot.
bool start(ChildRun& run, Running& running)
{
    int output[2] = {-1, -1};
    int errors[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<char*> argv;
    // The pointers lead into the strings of `run` itself, which stay unchanged until the program
    // has been spawned.
    for (std::string& argument : run.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int error = 0;
    // O_CLOEXEC keeps these ends out of the other children: a write end held open elsewhere would
    // delay the end of this pipe. The copies made by dup2 below do not carry the flag, so the
    // child keeps its own streams.
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
        error = errno;
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        // posix_spawnp returns the error number instead of setting errno, unlike pipe2 above.
        error = posix_spawnp(&running.pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        closeBoth(output);
        closeBoth(errors);
        run.startError = "cannot run " + run.arguments.front() + ": " + std::strerror(error);
        return false;
    }
    ::close(output[1]);
    ::close(errors[1]);
    // With the parent's write ends closed, reading reports the end once the child's side has
    // closed its own.
    running.output = output[0];
    running.errors = errors[0];
    run.started = true;
    return true;
}

// Reads what waits on `fd` into `text`, keeping at most `limit` bytes; closes it at its end.
void drain(int& fd, std::string& text, std::size_t limit, bool& cut)
{
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero is the end of the stream, and a read error is treated the same. Setting `fd` to -1
    // through the reference is what takes the stream out of the poll loop.
    if (got <= 0) {
        ::close(fd);
        fd = -1;
        return;
    }
    // With a limit of 100 and 90 bytes held, 30 new ones leave room for 10: 10 are kept and `cut`
    // is set. The rest is read and dropped, so the child never blocks on a full pipe.
    const std::size_t room = limit - std::min(limit, text.size());
    const auto kept = std::min(room, static_cast<std::size_t>(got));
    text.append(buffer, kept);
    cut = cut || kept < static_cast<std::size_t>(got);
}

} // namespace

void runChildren(std::vector<ChildRun>& runs, std::size_t outputLimit)
{
    std::vector<Running> running;
    // A program that cannot be started keeps its startError and gets no entry, so the others still
    // run.
    for (ChildRun& run : runs) {
        Running child{&run};
        if (start(run, child))
            running.push_back(child);
    }
    // One stream still open: where it is read into.
    struct Stream {
        int* fd;
        std::string* text;
        bool* cut;
    };
    // The list is rebuilt each round, since streams drop out as they end; `streams` and `fds`
    // share their indexes.
    while (true) {
        std::vector<pollfd> fds;
        std::vector<Stream> streams;
        for (Running& child : running) {
            for (const Stream stream : {Stream{&child.output, &child.run->output, &child.run->outputCut},
                                        Stream{&child.errors, &child.run->errors, &child.run->outputCut}}) {
                if (*stream.fd < 0)
                    continue;
                fds.push_back({*stream.fd, POLLIN, 0});
                streams.push_back(stream);
            }
        }
        if (fds.empty())
            break;
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                drain(*streams[i].fd, *streams[i].text, outputLimit, *streams[i].cut);
    }
    // Streams are still open here only when poll failed; closing them keeps a child from blocking
    // on a pipe nobody reads while it is waited for.
    for (Running& child : running) {
        for (int* fd : {&child.output, &child.errors})
            if (*fd >= 0)
                ::close(*fd);
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        child.run->exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

} // namespace quillmere::cli
