#include "stars/star_field.hpp"

namespace stars {

// The frame loop of the program, over the platform interfaces.
template class BasicStarField<platform::Video, platform::Keyboard>;

}  // namespace stars
