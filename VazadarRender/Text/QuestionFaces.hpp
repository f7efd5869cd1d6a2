#pragma once
// The question keys: answer options, the question text strip, "Other", the send key, and
// the option digits on a session key.
#include <string>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"
#include "VazadarContracts/Pad/QuestionKeyStates.hpp"

namespace vazadar {

struct QuestionStripLayout {
    std::vector<std::vector<std::string>> rows;
    double scroll = 0;
    double alpha = 1;
};

QuestionStripLayout questionStripLayout(const std::string& text, bool singleTile, double elapsed);

void drawQuestionOption(Canvas& canvas, const QuestionOptionTile& tile, const FontSet& fonts, const PaletteSet& palette,
                        double now);
void drawQuestionStrip(Canvas& canvas, int64_t tile, const QuestionStrip& strip, const FontSet& fonts,
                       const PaletteSet& palette, double now);
void drawQuestionOther(Canvas& canvas, bool readOnly, bool dimmed, const FontSet& fonts);
void drawQuestionSend(Canvas& canvas, const QuestionSendState& state, const FontSet& fonts);
void drawQuestionDigits(Canvas& canvas, int64_t count, uint32_t ink, const FontSet& fonts, double alpha);

}  // namespace vazadar
