// The application's look, built once at start-up from the configured palette: a QPalette
// for the colours, a touch style (Fusion underneath) for sizes, and one application-wide
// style sheet for what neither can say. Widgets read the colours from here; they never set
// style sheets of their own.
//
// Button variants of the style sheet (set with setProperty("variant", ...) before showing):
//   "primary"   filled in the primary colour, text in the theme's button text colour
//   "tonal"     light primary tint, primary text
//   "text"      flat, primary text
//   "nav"       flat navigation item (the shell's rail and bar)
#pragma once

#include "core/utils/app_themes.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

class QApplication;
class QWidget;

namespace theme {

// Sets palette, style, font and style sheet on the application. Called once; a second
// call only replaces the colours.
void apply(QApplication &app, const ThemeSpec &themeSpec);
// The theme in use (the configured one until apply has run).
const ThemeSpec &current();

// The smallest side of anything that is touched.
inline constexpr int kTouchTarget = 44;

QColor primary();
QColor secondary();
QColor tertiary();
QColor buttonText();
QColor surface();
QColor onSurface();
// Icons of enabled navigation items, and of items that may not be chosen.
QColor iconColor();
QColor disabledColor();
QColor errorColor();
QColor divider();

// Named accents used by badges and states.
inline constexpr QRgb kRed = 0xFFF44336;
inline constexpr QRgb kGreen = 0xFF4CAF50;
inline constexpr QRgb kGrey = 0xFF9E9E9E;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kOrangeAccent = 0xFFFFAB40;
inline constexpr QRgb kBlueAccent = 0xFF448AFF;
inline constexpr QRgb kLightBlue = 0xFF03A9F4;

// One of the program's own line icons (assets/images/shell/<name>.svg) drawn in a colour.
// An unknown name gives an empty pixmap.
QPixmap iconPixmap(const QString &name, const QColor &color, int size = 24);
QIcon icon(const QString &name, const QColor &color, int size = 24);

// Touch metrics over Fusion: targets of at least kTouchTarget, larger indicators and icons.
class TouchStyle : public QProxyStyle
{
    Q_OBJECT
public:
    TouchStyle();
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace theme
