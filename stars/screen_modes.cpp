#include "stars/screen_modes.hpp"

namespace stars {

void require_mode_set(bool mode_set, const std::string& refusal_reason, common::Runtime& runtime,
                      common::CallSite at) {
    if (!mode_set) {
        runtime.fatal({common::ErrorNumber::illegal_function_call, "", refusal_reason},
                      at.location());
    }
}

common::VideoMode text_mode_after(common::DisplayMode current) {
    return current.text_columns == 40 ? common::VideoMode::text_40x25
                                      : common::VideoMode::text_80x25;
}

}  // namespace stars
