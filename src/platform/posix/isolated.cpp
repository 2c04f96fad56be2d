// Work run apart (see platform.h): fork, one pipe for everything the child writes, poll
// with a silence limit, waitpid.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace veskar {

namespace {

int child_channel = -1;   // in the child: the write end of the pipe

void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

[[noreturn]] void child_run(int channel, IsolatedBody body, void* context) {
    child_channel = channel;
    // The engine's own handlers (the private folder's removal) are not the child's.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) signal(sig, SIG_DFL);
    }
    // Standard output and error go into the pipe; standard input is not the child's.
    dup2(channel, 1);
    dup2(channel, 2);
    const int nowhere = open("/dev/null", O_RDONLY);
    if (nowhere >= 0) dup2(nowhere, 0);
    // Unbuffered: what the body prints arrives where it was printed, among the marks.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    body(context);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);   // no exit handlers: they belong to the engine
}

}  // namespace

void isolated_send(const std::string& text) {
    if (child_channel < 0) return;
    std::fflush(stdout);   // what the library printed before comes first
    std::fflush(stderr);
    write_all(child_channel, text.data(), text.size());
}

IsolatedRun run_isolated(IsolatedBody body, void* context, int quiet_seconds) {
    IsolatedRun run;
    run.supported = true;
    int channel[2];
    if (pipe(channel) != 0) return run;
    std::fflush(stdout);   // nothing buffered is written twice
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return run;
    }
    if (child == 0) {
        close(channel[0]);
        child_run(channel[1], body, context);
    }
    close(channel[1]);
    run.ran = true;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        pollfd wait_for{channel[0], POLLIN, 0};
        const int ready = poll(&wait_for, 1, quiet_seconds * 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;   // the end: the child has gone (or closed its output)
        run.said.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    // A child that closed its output is given the same time to end.
    int status = 0;
    for (int waited = 0; !killed; ++waited) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        if (waited >= quiet_seconds * 10) {
            kill(child, SIGKILL);
            killed = true;
        } else {
            usleep(100000);
        }
    }
    if (killed) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.completed = !killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace veskar
