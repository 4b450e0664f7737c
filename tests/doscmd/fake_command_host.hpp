// In-memory stand-ins for the interpreter's host. Standard output and error are
// strings, standard input is a string given up front, redirection files are
// strings under their upper-cased names (made when missing), and directories are
// tables of entries under host paths, with the DOS paths that name them.
// Times are told in UTC.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dos/command_host.hpp"
#include "common/dos/directory_host.hpp"
#include "common/text.hpp"
#include "string_source.hpp"

namespace test_support {

using common::dos::EntryDetails;
using common::dos::LocalTime;
using common::dos::RedirectionTarget;
using common::dos::WriteFault;

// Text written, or from the first write on the fault that `fault` holds.
class StringSink final : public common::dos::TextSink {
  public:
    std::optional<WriteFault> write(std::string_view bytes) override {
        if (fault) {
            return fault;
        }
        text += bytes;
        return std::nullopt;
    }

    std::string text;
    std::optional<WriteFault> fault;
};

class FakeCommandHost final : public common::dos::CommandHost {
  public:
    explicit FakeCommandHost(std::string input = {}) : input_(std::move(input), 5) {}

    common::dos::TextSink& standard_output() override { return output; }
    common::dos::TextSink& standard_error() override { return error; }
    common::dos::ByteSource& standard_input() override { return input_; }
    bool input_is_terminal() override { return terminal; }
    std::optional<std::string> current_directory_dos_form() override { return current; }

    std::unique_ptr<RedirectionTarget> open_redirection(std::string_view dos_path,
                                                        bool append) override {
        const std::string name = common::upper_case(dos_path);
        journal.push_back("open " + name + (append ? " >>" : " >"));
        if (refused.contains(name)) {
            return nullptr;
        }
        if (name == "NUL" || name == "CON") {
            return std::make_unique<Device>(
                name == "NUL" ? RedirectionTarget::Kind::nowhere : RedirectionTarget::Kind::console,
                output);
        }
        std::string& file = files[name];
        if (!append) {
            file.clear();
        }
        return std::make_unique<File>(*this, name);
    }

    StringSink output;
    StringSink error;
    bool terminal = false;
    std::optional<std::string> current = "WORK";
    std::map<std::string, std::string> files;
    std::set<std::string> refused;         // targets that cannot be opened
    std::optional<WriteFault> file_fault;  // every write into a file fails with it
    std::vector<std::string> journal;      // opens and undos

  private:
    class File final : public RedirectionTarget {
      public:
        File(FakeCommandHost& host, std::string name)
            : host_(host), name_(std::move(name)), found_(host.files[name_]) {}
        [[nodiscard]] Kind kind() const override { return Kind::file; }
        std::optional<WriteFault> write(std::string_view bytes) override {
            if (host_.file_fault) {
                host_.files[name_] += bytes.substr(0, bytes.size() / 2);  // cut short
                return host_.file_fault;
            }
            host_.files[name_] += bytes;
            return std::nullopt;
        }
        void undo_writes() override {
            host_.journal.push_back("undo " + name_);
            host_.files[name_] = found_;
        }

      private:
        FakeCommandHost& host_;
        std::string name_;
        std::string found_;
    };

    class Device final : public RedirectionTarget {
      public:
        Device(Kind kind, common::dos::TextSink& console) : kind_(kind), console_(console) {}
        [[nodiscard]] Kind kind() const override { return kind_; }
        std::optional<WriteFault> write(std::string_view bytes) override {
            return kind_ == Kind::console ? console_.write(bytes) : std::nullopt;
        }
        void undo_writes() override {}

      private:
        Kind kind_;
        common::dos::TextSink& console_;
    };

    StringSource input_;  // in pieces of 5 bytes
};

struct FakeDirectory {
    std::string dos_form;                                       // "WORK"
    std::vector<std::pair<std::string, EntryDetails>> entries;  // in the system's order
    EntryDetails itself{true, true, 0, 0};                      // what "." and ".." show
    bool readable = true;
    // Memory runs out (std::bad_alloc) at this question of the volume: DIR asks
    // before the heading (1) and, the entries written, before the summary (2).
    // 0: never.
    int out_of_memory_at_volume = 0;
};

class FakeDirectoryHost final : public common::dos::DirectoryHost {
  public:
    std::optional<std::string> directory_named(std::string_view dos_path) override {
        const auto named = dos_paths.find(std::string(dos_path));
        if (named == dos_paths.end() || !directories.contains(named->second)) {
            return std::nullopt;
        }
        return named->second;
    }

    std::optional<std::string> dos_form_of(const std::string& host_directory) override {
        return directories.at(host_directory).dos_form;
    }

    std::unique_ptr<common::dos::ListedDirectory> open_listing(
        const std::string& host_directory) override {
        return std::make_unique<Listed>(directories.at(host_directory));
    }

    std::optional<LocalTime> local_time(std::int64_t seconds) override {
        using namespace std::chrono;
        const sys_seconds at{seconds_type(seconds)};
        const sys_days day = floor<days>(at);
        const year_month_day date(day);
        const hh_mm_ss<seconds_type> time(at - day);
        return LocalTime{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                         static_cast<int>(unsigned(date.day())),
                         static_cast<int>(time.hours().count()),
                         static_cast<int>(time.minutes().count())};
    }

    std::map<std::string, std::string> dos_paths;  // DOS path as DIR asks for it: host directory
    std::map<std::string, FakeDirectory> directories;  // by host path

  private:
    using seconds_type = std::chrono::seconds;

    class Listed final : public common::dos::ListedDirectory {
      public:
        explicit Listed(const FakeDirectory& directory) : directory_(directory) {}
        std::optional<std::vector<std::string>> entry_names() override {
            if (!directory_.readable) {
                return std::nullopt;
            }
            std::vector<std::string> names;
            for (const auto& entry : directory_.entries) {
                names.push_back(entry.first);
            }
            return names;
        }
        [[nodiscard]] EntryDetails details_of(const std::string& name) const override {
            if (name == "." || name == "..") {
                return directory_.itself;
            }
            for (const auto& entry : directory_.entries) {
                if (entry.first == name) {
                    return entry.second;
                }
            }
            return {};
        }
        common::dos::Volume volume() override {
            if (++volumes_asked_ == directory_.out_of_memory_at_volume) {
                throw std::bad_alloc();
            }
            return {0x1A2B3C4D, 987654321};
        }

      private:
        const FakeDirectory& directory_;
        int volumes_asked_ = 0;
    };
};

}  // namespace test_support
