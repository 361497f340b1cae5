// The application's look, built once at start-up from the configured palette: a QPalette
// for the colours and a touch style (Fusion underneath) for sizes. There is no application
// style sheet: under one, every widget shown or moved to a new parent is styled again with
// all its children, which a cashier feels on every dialog and page. Widgets read the
// colours from here.
//
// Push buttons are KitButtons, which paint themselves from the palette.
#pragma once

#include "core/platform/app_themes.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <QString>

class QApplication;
class QWidget;

namespace theme {

// Sets palette, style and font on the application. The style and the font are
// set on the first call for an application; a later call only replaces the colours.
void apply(QApplication &app, const ThemeSpec &themeSpec);
// The theme in use (the configured one until apply has run).
const ThemeSpec &current();

// The font made larger or smaller by a factor, whether it is sized in pixels (as the
// program's font is) or in points.
QFont scaledFont(QFont font, qreal factor);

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

// One of the program's own monochrome SVG drawings (a resource path) drawn in a colour at a
// device pixel ratio; cached. Every icon of the program is drawn through this. An unknown
// path gives an empty pixmap.
QPixmap svgPixmap(const QString &path, const QColor &color, int size, qreal dpr);
// One of the shell's line icons (assets/images/shell/<name>.svg) drawn in a colour at the
// application's pixel ratio. An unknown name gives an empty pixmap.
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
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace theme
