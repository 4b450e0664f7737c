#include "platform/window/picture_scaler.hpp"

#include <algorithm>

namespace platform {

pc::PictureRect picture_area(int width, int height) {
    const bool wider_than_4_3 = width * 3 > height * 4;
    pc::PictureRect area{};
    const int area_width = wider_than_4_3 ? height * 4 / 3 : width;
    const int area_height = wider_than_4_3 ? height : width * 3 / 4;
    area.left = (width - area_width) / 2;
    area.top = (height - area_height) / 2;
    area.right = area.left + area_width;
    area.bottom = area.top + area_height;
    return area;
}

AxisScale::AxisScale(int pixels, int area_px)
    : steps_(static_cast<std::size_t>(std::max(area_px, 0))) {
    const auto count = static_cast<std::int64_t>(pixels);
    const auto area = static_cast<std::int64_t>(area_px);
    for (std::int64_t position = 0; position < area; ++position) {
        Step& step = steps_[static_cast<std::size_t>(position)];
        if (area < count) {
            // Smaller than the picture: pixels cannot be even; the nearest one.
            step.pixel =
                static_cast<int>(std::min(count - 1, (2 * position + 1) * count / (2 * area)));
            continue;
        }
        // In units of 1/area of a picture pixel: where the window pixel starts,
        // and where the picture pixel under its start ends.
        const std::int64_t start = position * count;
        step.pixel = static_cast<int>(start / area);
        const std::int64_t pixel_end = (step.pixel + 1) * area;
        if ((position + 1) * count > pixel_end) {
            const std::int64_t share = (256 * (pixel_end - start) + count / 2) / count;
            step.weight = static_cast<int>(std::clamp<std::int64_t>(share, 1, 255));
        }
    }
}

std::pair<int, int> AxisScale::positions_of(int from, int to) const {
    // The last picture pixel each position shows grows with the position.
    const auto first = std::partition_point(steps_.begin(), steps_.end(), [from](const Step& s) {
        return s.pixel + (s.weight < 256 ? 1 : 0) < from;
    });
    const auto last =
        std::partition_point(first, steps_.end(), [to](const Step& s) { return s.pixel < to; });
    return {static_cast<int>(first - steps_.begin()), static_cast<int>(last - steps_.begin())};
}

void PictureScaler::set_geometry(int width, int height, int area_width, int area_height) {
    width_ = width;
    columns_ = AxisScale(width, area_width);
    rows_ = AxisScale(height, area_height);
    for (std::vector<std::uint32_t>& line : lines_) {
        line.assign(static_cast<std::size_t>(std::max(area_width, 0)), 0);
    }
}

const std::uint32_t* PictureScaler::scaled_row(int row, std::span<const std::uint8_t> indices,
                                               std::span<const std::uint32_t> colours, int first,
                                               int last) {
    for (std::size_t held = 0; held < 2; ++held) {
        if (line_rows_[held] == row) {
            return lines_[held].data();
        }
    }
    // Rows are asked for in order: the older line is free.
    const std::size_t slot = line_rows_[0] < line_rows_[1] ? 0 : 1;
    line_rows_[slot] = row;
    std::uint32_t* line = lines_[slot].data();
    const std::uint8_t* source = &indices[static_cast<std::size_t>(row) * width_];
    for (int x = first; x < last; ++x) {
        const AxisScale::Step step = columns_.step(x);
        const std::uint32_t colour = colours[source[step.pixel]];
        line[x] = step.weight == 256 ? colour
                                     : mix(colour, colours[source[step.pixel + 1]],
                                           static_cast<unsigned>(step.weight));
    }
    return line;
}

pc::PictureRect PictureScaler::scale(std::span<const std::uint8_t> indices,
                                     std::span<const std::uint32_t> colours,
                                     const pc::PictureRect& part, std::uint32_t* area,
                                     std::ptrdiff_t pitch) {
    const auto [first_column, last_column] = columns_.positions_of(part.left, part.right);
    const auto [first_row, last_row] = rows_.positions_of(part.top, part.bottom);
    line_rows_[0] = line_rows_[1] = -1;
    for (int y = first_row; y < last_row; ++y) {
        const AxisScale::Step step = rows_.step(y);
        std::uint32_t* out = area + static_cast<std::ptrdiff_t>(y) * pitch;
        const std::uint32_t* upper =
            scaled_row(step.pixel, indices, colours, first_column, last_column);
        if (step.weight == 256) {
            std::copy(upper + first_column, upper + last_column, out + first_column);
            continue;
        }
        const std::uint32_t* lower =
            scaled_row(step.pixel + 1, indices, colours, first_column, last_column);
        const auto weight = static_cast<unsigned>(step.weight);
        for (int x = first_column; x < last_column; ++x) {
            out[x] = mix(upper[x], lower[x], weight);
        }
    }
    return pc::PictureRect{first_column, first_row, last_column, last_row};
}

}  // namespace platform
