#pragma once
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

namespace vazadar {

// Reaches the renderer's job resolver and frame pass from the tests.
class FrostedKeypadRendererTestAccess {
public:
    static KeyJobResolver& resolver(FrostedKeypadRenderer& renderer) { return renderer.resolver_; }
    static KeyFramePass& pass(FrostedKeypadRenderer& renderer) { return renderer.pass_; }
};

}  // namespace vazadar
