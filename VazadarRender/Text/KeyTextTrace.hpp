#pragma once
#include <string>
#include <vector>

#include "VazadarRender/Drawing/RGBAColor.hpp"
#include "VazadarRender/Text/Font.hpp"

namespace vazadar {

// A record of every line stamped on the calling thread while installed (for inspection).
class KeyTextTrace {
public:
    struct Stamp {
        std::string text;
        double x = 0, baseline = 0, maxWidth = 0, width = 0;
        FontRef font;
        RGBAColor color;
        bool shadowed = true;
    };
    std::vector<Stamp> stamps;

    static KeyTextTrace* current();
    class Installation {
    public:
        explicit Installation(KeyTextTrace& trace);
        ~Installation();
        Installation(const Installation&) = delete;
        Installation& operator=(const Installation&) = delete;

    private:
        KeyTextTrace* previous_;
    };
};

}  // namespace vazadar
