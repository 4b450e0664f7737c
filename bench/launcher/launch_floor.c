/* The floor of the launcher's benchmark: the least that a start through a
 * listing child can cost. Run with a program's path, it starts itself again
 * as the child that stands in for the interpreter (which ends at once), waits
 * for it and replaces itself with the program, as kaldover does with its
 * listing and the started program: three execs of small static programs in a
 * row. Without a path it ends at once: that is the child's part. */
#include <errno.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        return 0;
    }
    char* child_argv[] = {argv[0], NULL};
    /* vfork, the cheapest start of a child (nothing of the parent is copied),
     * as kaldover starts its interpreter. */
    const pid_t child = vfork(); /* NOLINT(clang-analyzer-security.insecureAPI.vfork) */
    if (child == 0) {
        execve("/proc/self/exe", child_argv, environ);
        _exit(127);
    }
    if (child < 0) {
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    execve(argv[1], argv + 1, environ);
    return 127;
}
