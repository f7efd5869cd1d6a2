#pragma once

namespace vazadar {

struct SceneRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool null = true;
    bool operator==(const SceneRect&) const = default;
    SceneRect united(const SceneRect& other) const;
};

}  // namespace vazadar
