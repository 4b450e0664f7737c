// Runs a program and writes the most memory it held (its peak resident set, in
// KiB) to a file, so that a test can bound a program's memory from outside.
//
//   peak_memory REPORT PROGRAM [ARGUMENT...]
//
// The program inherits the standard handles; the exit status is the program's
// (128 and the signal number when a signal ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return 2;
    }
    if (pid == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) {
        return 2;
    }
    std::ofstream(argv[1], std::ios::trunc) << usage.ru_maxrss << "\n";
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
