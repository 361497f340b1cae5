/*
 * Builds the application's palette, font and touch-sized style, and hands colours and tinted icons
 * to the widgets. One ThemeSpec in state() is shared: apply() replaces it, and the accessors of
 * the configurable colours read it afresh at each call, while the neutral colours are constants.
 * Icons pass from icon() through iconPixmap() to svgPixmap(), which renders, tints and caches.
 * Pixmaps already handed out keep their old colour after a later apply(), so a widget must ask for
 * them again.
 */
#include "ui/utils/theme.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QSvgRenderer>

namespace theme {

namespace {

ThemeSpec &state()
{
    // Filled from configuredTheme() on first use; later changes to the configuration reach it only
    // through apply().
    static ThemeSpec themeSpec = configuredTheme();
    return themeSpec;
}

// The application owns the style it was given; this only tells whether it still has it.
QPointer<TouchStyle> &installedStyle()
{
    static QPointer<TouchStyle> style;
    return style;
}

// Starts from the palette passed in, so roles not named here keep that palette's colours. The
// order matters: setColor without a group writes active, inactive and disabled alike, so the
// disabled texts must come after it, and the copy to the inactive group comes last.
QPalette paletteFor(const ThemeSpec &themeSpec, QPalette p)
{
    const QColor primaryColor = QColor::fromRgba(themeSpec.primary);
    const QColor window(0xF6, 0xF6, 0xF7);
    const QColor text(0x1F, 0x1F, 0x1F);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF2, 0xF2, 0xF2));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, primaryColor);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, primaryColor);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ToolTipText, Qt::white);
    const QColor disabledText(0x9E, 0x9E, 0x9E);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    // A window stays as it is while a layer's own window over it has the activation: with
    // other colours for inactive windows, every widget of it would repaint at each dialog.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        p.setBrush(QPalette::Inactive, r, p.brush(QPalette::Active, r));
    }
    return p;
}

} // namespace

void apply(QApplication &app, const ThemeSpec &themeSpec)
{
    state() = themeSpec;
    QPointer<TouchStyle> &style = installedStyle();
    // The pointer turns null when the style is destroyed along with its application, so a second
    // application in the same process gets a style and font of its own.
    if (!style) {
        style = new TouchStyle;
        app.setStyle(style);
        QFont font = app.font();
        font.setPixelSize(15);
        app.setFont(font);
    }
    // Derived from the style's standard palette, not from the one in force, so repeated calls
    // don't build on each other.
    app.setPalette(paletteFor(themeSpec, style->standardPalette()));
}

const ThemeSpec &current()
{
    return state();
}

QColor primary() { return QColor::fromRgba(state().primary); }
QColor secondary() { return QColor::fromRgba(state().secondary); }
QColor tertiary() { return QColor::fromRgba(state().tertiary); }
QColor buttonText() { return QColor::fromRgba(state().buttonText); }
// This and onSurface() repeat the window and text colours of paletteFor; change them together, or
// widgets that ask here will differ from those that use the palette.
QColor surface() { return QColor(0xF6, 0xF6, 0xF7); }
QColor onSurface() { return QColor(0x1F, 0x1F, 0x1F); }
QColor iconColor() { return QColor(0x5F, 0x63, 0x68); }
QColor disabledColor() { return QColor(0xC4, 0xC4, 0xC4); }
QColor errorColor() { return QColor(0xD3, 0x2F, 0x2F); }
QColor divider() { return QColor(0xE3, 0xE3, 0xE6); }

QPixmap svgPixmap(const QString &path, const QColor &color, int size, qreal dpr)
{
    // The key carries whatever changes the pixels, the colour's alpha included; with one part left
    // out, an icon of another tint or size would be returned.
    const QString cacheKey =
        QStringLiteral("svg-icon:%1:%2:%3:%4").arg(path, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    // Rendered in device pixels: size 24 at ratio 1.5 gives an image 36 wide, which
    // setDevicePixelRatio below lays out as 24 again. The floor of 1 keeps a size of zero from
    // making a null image.
    const int side = qMax(1, qRound(size * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Every drawn pixel takes the wanted colour; coverage stays as alpha.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

QPixmap iconPixmap(const QString &name, const QColor &color, int size)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    return svgPixmap(QStringLiteral(":/assets/images/shell/%1.svg").arg(name), color, size, dpr);
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    const QPixmap pixmap = iconPixmap(name, color, size);
    if (!pixmap.isNull())
        result.addPixmap(pixmap);
    return result;
}

TouchStyle::TouchStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

int TouchStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                            const QWidget *widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 22;
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
        return 24;
    case PM_ScrollBarExtent:
        return 10;
    case PM_ScrollBarSliderMin:
        return 44;
    case PM_MenuHMargin:
        return 6;
    case PM_MenuVMargin:
        return 6;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize TouchStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                   const QSize &size, const QWidget *widget) const
{
    // Fusion's height is a floor that is raised and not lowered: a button of 30 becomes 44 high,
    // one of 50 stays. A tool button of 30 by 60 becomes 44 by 60.
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_PushButton:
    case CT_ComboBox:
    case CT_LineEdit:
    case CT_SpinBox:
        s.setHeight(qMax(s.height(), kTouchTarget));
        break;
    case CT_ToolButton:
        s = s.expandedTo(QSize(kTouchTarget, kTouchTarget));
        break;
    case CT_MenuItem:
        // Separators stay thin; every choosable item is 48 high.
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
            item && item->menuItemType != QStyleOptionMenuItem::Separator) {
            s.setHeight(qMax(s.height(), 48));
            s.setWidth(s.width() + 16);
        }
        break;
    case CT_ItemViewItem:
        s.setHeight(qMax(s.height(), kTouchTarget));
        break;
    case CT_TabBarTab:
        s.setHeight(qMax(s.height(), kTouchTarget));
        break;
    default:
        break;
    }
    return s;
}

int TouchStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ItemView_ActivateItemOnSingleClick:
        return 1;
    case SH_Menu_Scrollable:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void TouchStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                               QPainter *painter, const QWidget *widget) const
{
    // A frameless line edit sits inside a frame that paints its own box; Fusion would
    // still fill the edit's base over that box.
    if (element == PE_PanelLineEdit) {
        // Frameless shows as a line width of 0 in the option. The widget is tested too, so
        // anything but a QLineEdit keeps its background.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            frame && frame->lineWidth == 0 && qobject_cast<const QLineEdit *>(widget)) {
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QFont scaledFont(QFont font, qreal factor)
{
    // Qt reports -1 for the unit a font isn't sized in. A pixel size is rounded, so 15 by 1.2
    // gives 18 and 15 by 0.5 gives 8, and kept at 1 or more, since Qt refuses zero. Point sizes
    // stay fractional.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace theme
