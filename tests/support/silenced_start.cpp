#include "silenced_start.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "child_process.hpp"
#include "test_sandbox.hpp"

namespace test_support {

pid_t start_silenced(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment) {
    (void)enter_sandbox();
    // Made before the fork: the child only redirects and execs.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = merged_environment(environment);
    const std::vector<char*> args = exec_array(arguments);
    const std::vector<char*> envp = exec_array(variables);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

}  // namespace test_support
