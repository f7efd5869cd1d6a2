#pragma once
// "hero-motion" (the one-minute timeline, the default demo scene), "hero-mixed-pad" (eight
// sessions in eight states) and "key-nine-hub" (a request opened, approved and run, with an
// approval gate). Each is built once and read as a copy.
#include <string_view>

#include "VazadarScenes/Model/Scene.hpp"

namespace vazadar {

Scene heroMotionScene();
Scene heroMixedPadScene();
Scene keyNineHubScene();

// The stream text of the hero scenes, 224 characters.
inline constexpr std::string_view heroStreamText =
    "Optimized inverted index lookup. Postings now load lazily per shard, so a cold query touches two files instead "
    "of nine. Rebuilt the trigram table and reran the benchmark: p95 dropped from 41 ms to 12 ms on the sample "
    "corpus.";

}  // namespace vazadar
