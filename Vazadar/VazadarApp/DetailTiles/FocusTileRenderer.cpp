#include "Vazadar/VazadarApp/DetailTiles/FocusTileRenderer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarApp/DetailTiles/FocusMarkdown.hpp"
#include "Vazadar/VazadarApp/Focus/TileJPEG.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

constexpr std::string_view ellipsis = "\u2026";

std::string sampleParagraph() {
    const std::string sentence =
        "The build passed and all thirty-three tests are green, so the branch is ready for review and merge.";
    std::string text = sentence;
    for (int i = 1; i < 6; ++i) text += " " + sentence;
    return text;
}

RGBAColor colour(uint32_t hex, double alpha = 1) { return RGBAColor::fromRGB(hex, alpha); }

void setSource(cairo_t* cr, RGBAColor c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The last n characters of the text.
std::string lastCharacters(std::string_view text, size_t n) {
    const auto characters = unicode::graphemeClusters(text);
    std::string out;
    for (size_t i = characters.size() - std::min(n, characters.size()); i < characters.size(); ++i)
        out += characters[i];
    return out;
}

}  // namespace

FocusTileRenderer::FocusTileRenderer(std::function<int64_t()> fontRegistrationVersion)
    : palettes_(std::nullopt, fontRegistrationVersion ? std::move(fontRegistrationVersion)
                                                      : std::function<int64_t()>([] { return int64_t{0}; })) {}

void FocusTileRenderer::setAppearance(const Appearance& appearance) {
    appearance_ = appearance;
    if (!(palettes_.appearance() == appearance)) palettes_.setAppearance(appearance);
    if (!(wash_.appearance() == appearance)) wash_.setAppearance(appearance);
}

void FocusTileRenderer::setTypeface(std::optional<TypefacePreset> typeface) {
    if (typeface == typeface_) return;
    typeface_ = typeface;
    fontCache_.clear();
    minimumSizes_.clear();
    palettes_.setTypeface(typeface);
}

FontRef FocusTileRenderer::font(bool mono, bool italic, double size, double weight) {
    const std::string key = fmt::format("{}|{}|{}|{}", size, weight, mono, italic);
    if (auto found = fontCache_.find(key); found != fontCache_.end()) return found->second;
    FontRef made = DetailTileRenderer::makeFont(mono, typeface_, size, weight);
    if (fontCache_.size() >= fontCapacity) fontCache_.clear();
    fontCache_.emplace(key, made);
    return made;
}

TileImage FocusTileRenderer::makeContext(int width, int height, uint32_t background) {
    TileImage image = makeTileImage(CAIRO_FORMAT_RGB24, width, height);
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image.get());
    fillTileOpaque(cr, background, width, height);
    cairo_destroy(cr);
    return image;
}

double FocusTileRenderer::minimumTextSize(int64_t minCharacters, int width) {
    const std::pair<int64_t, int64_t> key{width, minCharacters};
    if (auto found = minimumSizes_.find(key); found != minimumSizes_.end()) return found->second;
    static const std::string sample = sampleParagraph();
    double answer = 16;
    for (int s = 64; s >= 16; --s) {
        FocusRichText text;
        text.append(sample, DetailTileRenderer::makeFont(false, typeface_, s, 470), colour(0xFFFFFF));
        const auto pieces = FocusRichLine::wrap(text, std::max(width - 1.5 * s, 1.0));
        if (pieces.size() < 2) continue;
        size_t total = 0;
        for (size_t i = 0; i + 1 < pieces.size(); ++i) total += pieces[i].utf16Length();
        if (int64_t(total) >= minCharacters * int64_t(pieces.size() - 1)) {
            answer = s;
            break;
        }
    }
    minimumSizes_[key] = answer;
    return answer;
}

std::vector<FocusTileRenderer::Row> FocusTileRenderer::layoutRows(const std::vector<Line>& lines,
                                                                  const OrbPalette& palette, double b, double margin,
                                                                  double width) {
    using FocusMarkdown::Kind;
    std::vector<Row> rows;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        std::vector<FocusMarkdown::Block> blocks;
        if (line.tool) {
            blocks.push_back(FocusMarkdown::toolBlock(line.text));
        } else if (!line.plain) {
            blocks = FocusMarkdown::parse(line.text);
        } else {
            size_t start = 0;
            for (;;) {
                const size_t end = line.text.find('\n', start);
                blocks.push_back({Kind::paragraph(), {{line.text.substr(start, end - start)}}, false});
                if (end == std::string::npos) break;
                start = end + 1;
            }
        }
        for (size_t bi = 0; bi < blocks.size(); ++bi) {
            const auto& block = blocks[bi];
            const auto tag = block.kind.tag;
            double K = b, indent = 0, textWeight = 470, boldWeight = 700;
            std::optional<std::string> marker;
            double markerIndent = 0;
            uint32_t textColour = line.dim ? palette.textDim : palette.text;
            uint32_t boldColour = textColour;
            if (tag == Kind::Tag::heading) {
                const int level = block.kind.level;
                K = std::round(b * (level == 1 ? 1.3 : level == 2 ? 1.15 : 1.05));
                textWeight = 680;
            } else if (tag == Kind::Tag::item) {
                indent = std::round(b * 1.3) * (block.kind.depth + 1);
                marker = block.kind.marker;
                markerIndent = std::round(b * 1.3) * block.kind.depth;
            } else if (tag == Kind::Tag::tool) {
                K = std::round(b * 0.8);
                boldWeight = 640;
                indent = std::round(K * 0.9);
                marker = "\u203A";
                textColour = palette.textDim;
                boldColour = line.dim ? palette.textDim : palette.text;
            }
            FocusRichText text;
            for (const auto& span : block.spans) {
                if (span.code) {
                    text.append(span.text, font(true, false, std::round(K * 0.88), 450), colour(textColour), false,
                                tag != Kind::Tag::code);
                } else {
                    text.append(span.text, font(false, span.italic, K, span.bold ? boldWeight : textWeight),
                                colour(span.bold ? boldColour : textColour), span.italic);
                }
            }
            if (text.text.empty()) text.append(" ", font(false, false, K, textWeight), colour(textColour));

            double gap = 0;
            if (bi == 0) {
                if (li > 0) gap = line.tool && lines[li - 1].tool ? K * 0.2 : K * 0.55;
            } else if (block.breakBefore || tag == Kind::Tag::heading) {
                gap = K * 0.45;
            }
            FocusRichLineRef markerLine;
            if (marker) {
                FocusRichText m;
                if (tag == Kind::Tag::tool) m.append(*marker, font(false, false, K, 470), colour(palette.textDim));
                else m.append(*marker, font(false, false, K, 600), colour(textColour));
                markerLine = FocusRichLine::make(std::move(m));
            }
            bool first = true;
            for (auto& piece : FocusRichLine::wrap(text, std::max(width - indent, 1.0))) {
                Row row;
                row.line = FocusRichLine::make(piece);
                row.string = std::move(piece);
                row.x = margin + indent;
                row.ascent = row.line->ascent();
                row.descent = row.line->descent();
                row.gap = first ? gap : 0;
                if (first && markerLine) {
                    row.marker = markerLine;
                    row.markerX = margin + markerIndent;
                }
                row.codeBand = tag == Kind::Tag::code;
                rows.push_back(std::move(row));
                first = false;
            }
        }
    }
    return rows;
}

double FocusTileRenderer::rowsHeight(const std::vector<Row>& rows) {
    double height = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double h = rows[i].ascent + rows[i].descent;
        height += i + 1 < rows.size() ? h * 1.22 : h;
        if (i > 0) height += rows[i].gap;
    }
    return height;
}

TileImage FocusTileRenderer::renderTranscriptTile(const FocusContent& content, const std::vector<Line>& lines,
                                                  bool bottomAligned, const std::optional<AgentKind>& agent, int width,
                                                  int height, double minSize, double maxSize,
                                                  const std::string& target) {
    Transcript t;
    t.heading = content.heading;
    t.lines = lines;
    t.bottomAligned = bottomAligned;
    t.agent = agent;
    t.activity = content.session.activity;
    t.width = width;
    t.height = height;
    t.minSize = minSize;
    t.maxSize = maxSize;
    t.question = content.session.pendingQuestion.has_value();
    t.phone = target.starts_with("phone:");
    t.shrinkFloor = 22;
    t.minCharacters = t.phone ? 41 : 0;
    return renderTranscript(t);
}

TileImage FocusTileRenderer::renderTranscript(const Transcript& in) {
    if (in.width < 1 || in.height < 1) return nullptr;
    const OrbPalette palette = palettes_.orbPalette(in.agent);
    TileImage image = makeContext(in.width, in.height, palette.bg);
    if (!image) return nullptr;
    double minSize = in.minSize, maxSize = in.maxSize;
    if (in.phone) {
        minSize = std::max(minSize, minimumTextSize(in.minCharacters, in.width));
        maxSize = std::max(maxSize, minSize);
    }
    const uint32_t headingColour = palette.accent.contains(in.activity) ? palette.accent.at(in.activity) : palette.text;
    const double margin = std::round(minSize * 0.75);
    const double W = std::max(in.width - 2 * margin, 1.0);
    const double H = in.height;
    const double top = H - margin;

    cairo_t* cr = cairo_create(image.get());
    double used = margin;
    if (!in.heading.empty()) {
        FocusRichText heading;
        heading.append(in.heading, font(false, false, std::max(minSize, maxSize * 0.72), 620), colour(headingColour));
        auto line = FocusRichLine::truncated(std::move(heading), W);
        line->draw(cr, margin, H - (top - line->ascent()));
        used = margin + (line->ascent() + line->descent()) * 1.35;
    }
    lastTextSize_ = minSize;
    lastRowCharacters_.clear();
    lastRowTexts_.clear();
    const double R = top - used;

    const double estimate = W / (minSize * 0.45) * std::max(R / (minSize * 1.22), 1.0);
    const double base = std::max(std::floor(estimate), 200.0);
    double budget = in.question ? std::numeric_limits<double>::infinity() : 2 * base;
    std::vector<Line> visible;
    size_t visibleCharacters = 0;
    for (auto it = in.lines.rbegin(); it != in.lines.rend() && budget > 0; ++it) {
        std::string text(unicode::trimWhitespaceAndNewlines(it->text));
        if (text.empty()) continue;
        size_t count = unicode::graphemeCount(text);
        if (budget < double(count)) {
            text = std::string(ellipsis) + lastCharacters(text, size_t(budget));
            count = size_t(budget) + 1;
        }
        Line kept = *it;
        kept.text = std::move(text);
        visible.insert(visible.begin(), std::move(kept));
        visibleCharacters += count;
        budget -= double(count);
    }
    if (visible.empty() || R <= 0) {
        cairo_destroy(cr);
        cairo_surface_flush(image.get());
        return image;
    }

    std::vector<Row> rows = layoutRows(visible, palette, minSize, margin, W);
    if (in.question) {
        const double floor = std::max(std::min(minSize, in.shrinkFloor), 10.0);
        double s = minSize;
        while (rowsHeight(rows) > R && floor < s) {
            s = std::max(std::round(s - 1), floor);
            rows = layoutRows(visible, palette, s, margin, W);
        }
        lastTextSize_ = s;
    } else if (minSize < maxSize && double(visibleCharacters) <= base) {
        for (int k = 0; k < 6; ++k) {
            const double size = std::round(maxSize - k * (maxSize - minSize) / 6);
            auto candidate = layoutRows(visible, palette, size, margin, W);
            if (rowsHeight(candidate) <= R) {
                rows = std::move(candidate);
                lastTextSize_ = size;
                break;
            }
        }
    }

    std::vector<Row> taken;
    if (in.question) {
        for (const auto& row : rows) {
            taken.push_back(row);
            if (taken.size() > 1 && rowsHeight(taken) > R) {
                taken.pop_back();
                break;
            }
        }
        if (taken.size() < rows.size()) {
            Row& lastRow = taken.back();
            lastRow.string = lastRow.string.withEllipsis(false);
            lastRow.line = FocusRichLine::truncated(lastRow.string, W + margin - lastRow.x);
        }
    } else {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            taken.insert(taken.begin(), *it);
            if (taken.size() > 1 && rowsHeight(taken) > R) {
                taken.erase(taken.begin());
                break;
            }
        }
        if (taken.size() < rows.size()) {
            Row& firstRow = taken.front();
            firstRow.string = firstRow.string.withEllipsis(true);
            firstRow.line = FocusRichLine::truncated(firstRow.string, W + margin - firstRow.x);
        }
    }
    if (in.bottomAligned) used = std::max(used, top - rowsHeight(taken));

    for (size_t i = 0; i < taken.size(); ++i) {
        const Row& row = taken[i];
        const double offset = i == 0 ? used : used + row.gap;
        const double baseline = H - offset - row.ascent;  // measured from the bottom
        const double y = H - baseline;                     // the same, from the top
        if (row.codeBand) {
            const double bandY = baseline - row.descent - row.ascent * 0.11;
            const double bandH = (row.ascent + row.descent) * 1.22;
            setSource(cr, colour(palette.text, 0.07));
            cairo_rectangle(cr, margin - minSize * 0.3, H - (bandY + bandH), W + minSize * 0.6, bandH);
            cairo_fill(cr);
        }
        const double p = minSize * 0.18;
        for (const auto& run : row.line->codeRuns()) {
            const double runY = baseline - run.descent - p / 2;
            const double runH = run.ascent + run.descent + p;
            setSource(cr, colour(palette.text, 0.12));
            roundedRect(cr, row.x + run.x0 - p, H - (runY + runH), run.x1 - run.x0 + 2 * p, runH, p * 1.4);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
        }
        if (row.marker) row.marker->draw(cr, row.markerX, y);
        row.line->draw(cr, row.x, y);
        lastRowCharacters_.push_back(row.string.utf16Length());
        lastRowTexts_.push_back(row.string.text);
        used = offset + (row.ascent + row.descent) * 1.22;
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

std::optional<std::vector<uint8_t>> FocusTileRenderer::placeholder(const std::optional<AgentKind>& agent) {
    const uint32_t bg = palettes_.orbPalette(agent).bg;
    if (auto found = placeholders_.find(bg); found != placeholders_.end()) return found->second;
    TileImage image = makeContext(16, 16, bg);
    if (!image) return std::nullopt;
    auto jpeg = encodeTileJPEG(image.get());
    if (!jpeg) return std::nullopt;
    placeholders_[bg] = *jpeg;
    return jpeg;
}

}  // namespace vazadar
