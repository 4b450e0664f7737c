// In-memory stand-ins for the DOS files and the process control of the launcher.
// Files are byte strings under their normal DOS names, the interpreter "writes"
// a listing the test gives, and loading a program throws ProgramLoaded so that a
// test can see which program the run ended in.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/dos/dos_files.hpp"
#include "common/dos/dos_names.hpp"
#include "common/dos/line_reader.hpp"
#include "common/dos/process_control.hpp"
#include "fake_runtime_services.hpp"
#include "string_source.hpp"

namespace test_support {

using common::ErrorNumber;
using common::Result;

struct ProgramLoaded {
    std::string host_path;
};

class FakeDosFiles final : public common::dos::DosFiles {
  public:
    explicit FakeDosFiles(Journal& journal) : journal_(journal) {}

    Result<std::unique_ptr<common::dos::LineInput>> open_for_line_input(
        std::string_view name) override {
        const std::string key = *common::dos::normal_dos_name(name);
        journal_.push_back("open " + key);
        const auto file = files.find(key);
        if (file == files.end()) {
            return ErrorNumber::file_not_found;
        }
        return std::unique_ptr<common::dos::LineInput>(std::make_unique<ClosingLineReader>(
            journal_, key, std::make_unique<StringSource>(file->second, 7)));
    }

    Result<std::unique_ptr<common::dos::RandomAccessFile>> open_for_random_access(
        std::string_view name, std::size_t record_bytes) override {
        const std::string key = *common::dos::normal_dos_name(name);
        journal_.push_back("open " + key + " records of " + std::to_string(record_bytes));
        if (random_access_failure) {
            return *random_access_failure;
        }
        files.try_emplace(key);  // a missing file is created empty
        return std::unique_ptr<common::dos::RandomAccessFile>(
            std::make_unique<Records>(journal_, key, files[key], record_bytes));
    }

    common::Failure delete_file(std::string_view name) override {
        const std::string key = *common::dos::normal_dos_name(name);
        journal_.push_back("delete " + key);
        if (delete_failure) {
            return delete_failure;
        }
        if (files.erase(key) == 0) {
            return ErrorNumber::file_not_found;
        }
        return std::nullopt;
    }

    std::map<std::string, std::string> files;
    common::Failure delete_failure;
    common::Failure random_access_failure;

  private:
    class ClosingLineReader final : public common::dos::LineInput {
      public:
        ClosingLineReader(Journal& journal, std::string name,
                          std::unique_ptr<common::dos::ByteSource> source)
            : journal_(journal), name_(std::move(name)), reader_(std::move(source)) {}
        ~ClosingLineReader() override { journal_.push_back("close " + name_); }
        ClosingLineReader(const ClosingLineReader&) = delete;
        ClosingLineReader& operator=(const ClosingLineReader&) = delete;
        Result<common::Text> read_line(std::size_t columns_kept) override {
            return reader_.read_line(columns_kept);
        }
        Result<bool> at_end() override { return reader_.at_end(); }

      private:
        Journal& journal_;
        std::string name_;
        common::dos::LineReader reader_;
    };

    class Records final : public common::dos::RandomAccessFile {
      public:
        Records(Journal& journal, std::string name, const std::string& bytes,
                std::size_t record_bytes)
            : journal_(journal), name_(std::move(name)), bytes_(bytes), record_(record_bytes) {}
        ~Records() override { journal_.push_back("close " + name_); }
        Records(const Records&) = delete;
        Records& operator=(const Records&) = delete;
        Result<common::Integer> read_integer(int record) override {
            const std::size_t at = static_cast<std::size_t>(record - 1) * record_;
            const auto byte = [&](std::size_t i) {
                return i < bytes_.size() ? static_cast<std::uint8_t>(bytes_[i]) : std::uint8_t{0};
            };
            return common::integer_from_bytes(byte(at), byte(at + 1));
        }

      private:
        Journal& journal_;
        std::string name_;
        const std::string& bytes_;
        std::size_t record_;
    };

    Journal& journal_;
};

class FakeProcessControl final : public common::dos::ProcessControl {
  public:
    FakeProcessControl(Journal& journal, FakeDosFiles& files) : journal_(journal), files_(files) {}

    std::vector<common::Text> environment() override { return environment_entries; }

    std::optional<common::Text> current_directory(char drive) override {
        return drive == 'C' ? current : std::nullopt;
    }

    common::Failure run_interpreter(std::string_view interpreter_path,
                                    std::string_view argument_text) override {
        journal_.push_back("run " + std::string(interpreter_path) + " [" +
                           std::string(argument_text) + "]");
        if (!run_failure && listing) {
            files_.files["TEMP"] = *listing;
        }
        return run_failure;
    }

    Result<common::dos::ExaminedProgram> examine_program(std::string_view program_path) override {
        journal_.push_back("examine " + std::string(program_path));
        if (!programs.contains(std::string(program_path))) {
            return common::Error{ErrorNumber::file_not_found, "missing.exe",
                                 "No such file or directory"};
        }
        return common::dos::ExaminedProgram{std::string(program_path)};
    }

    common::dos::LoadFailed load_program(const common::dos::ExaminedProgram& program) override {
        journal_.push_back("load " + program.host_path);
        if (load_failure) {
            return {*load_failure, "load refused"};
        }
        throw ProgramLoaded{program.host_path};
    }

    std::vector<common::Text> environment_entries;
    std::optional<common::Text> current = "WORK";
    std::optional<std::string> listing;  // what the interpreter writes into TEMP
    common::Failure run_failure;         // the interpreter ran when none
    std::set<std::string> programs{"C:\\WORK\\DATA01.EXE", "C:\\WORK\\DATA02.EXE"};
    std::optional<common::dos::LoadFailure> load_failure;

  private:
    Journal& journal_;
    FakeDosFiles& files_;
};

}  // namespace test_support
