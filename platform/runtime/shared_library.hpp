// A shared library opened by its soname while the program runs (dlopen), for
// what only some runs use: a library that the program is linked with is
// mapped, relocated and partly read at every start, needed or not. It stays
// open until the end of the run, so that the functions taken from it stay
// valid.
#pragma once

#include <optional>
#include <string>

namespace platform {

class SharedLibrary {
  public:
    // Nothing, with the loader's reason (which names the library) in
    // `why_not`, when `soname` cannot be opened.
    static std::optional<SharedLibrary> open(const std::string& soname, std::string& why_not);

    // Sets `function` to the library's function `name`, of the type the
    // caller's declaration of it gives. False, with the reason (which names
    // the function) in `why_not`, when the library has none of that name.
    template <typename Function>
    bool take(const char* name, Function*& function, std::string& why_not) const {
        function = reinterpret_cast<Function*>(address_of(name, why_not));
        return function != nullptr;
    }

  private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    [[nodiscard]] void* address_of(const char* name, std::string& why_not) const;

    void* handle_ = nullptr;
};

}  // namespace platform
