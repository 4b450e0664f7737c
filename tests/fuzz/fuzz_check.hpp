// What the fuzz targets share: a failed property ends the run at once with the
// property's text, so that libFuzzer keeps the input that broke it, and a
// private scratch directory per process for the targets that need real files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void broken(std::string_view property) {
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
                 property.data());
    std::abort();
}

inline void require(bool holds, std::string_view property) {
    if (!holds) {
        broken(property);
    }
}

// A directory of this process's own under the system's temporary directory,
// made the working directory, and removed again when the process ends.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/kd-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
            broken("a private scratch directory can be made");
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path("/", ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The one scratch directory of the process, made on first use.
inline const ScratchDirectory& scratch() {
    static const ScratchDirectory directory;
    return directory;
}

}  // namespace fuzz
