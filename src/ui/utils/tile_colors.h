// The colour a catalogue tile shows: its own, else the theme's.
#pragma once

#include <QRgb>

#include <optional>

struct Article;
struct Category;

// The tile's own colour, else the primary colour of the configured palette, else
// kFallbackColor when no palette is configured.
QRgb tileColor(std::optional<QRgb> own);
QRgb articleColor(const Article &article);
QRgb categoryColor(const Category &category);
