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

// The functions of library `soname`, taken by `take_all(library, functions,
// why_not)` at the first call and kept for the run; nothing, with the reason,
// when the library or one of the functions cannot be had (asked again, the
// same reason). One set of functions for each `Functions` and `take_all`.
template <typename Functions, typename TakeAll>
const Functions* functions_of_library(const char* soname, TakeAll take_all, std::string& why_not) {
    struct Loaded {
        Functions functions{};
        bool complete = false;
        std::string why_not;
    };
    static const Loaded loaded = [&] {
        Loaded taken;
        if (const std::optional<SharedLibrary> library =
                SharedLibrary::open(soname, taken.why_not)) {
            taken.complete = take_all(*library, taken.functions, taken.why_not);
        }
        return taken;
    }();
    if (!loaded.complete) {
        why_not = loaded.why_not;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace platform
