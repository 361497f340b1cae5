/*
 * Builds the text lines of an article once, then measures and paints them. Each line carries a
 * kind, from which size, weight, colour and line limit follow. Measuring and painting go through
 * the same layout function, so a height from heightFor() fits what paint() draws, provided both
 * get the same lines, width and base font. The widget is a thin shell around these static
 * functions.
 */
#include "ui/widgets/primitives/article_description.h"

#include "core/localization/localization.h"
#include "core/text/number_texts.h"

#include <QPainter>
#include <QTextLayout>

namespace {

struct LineStyle
{
    int px;
    bool bold;
    int maxLines;
    QColor color;
};

// The one place for the look of each kind; heightFor() and paint() both read it, so a change here
// moves the measured height along with the drawing.
LineStyle styleOf(ArticleDescription::LineKind kind)
{
    const QColor strong(0, 0, 0, 222); // black at 87 %
    switch (kind) {
    case ArticleDescription::LineKind::Name:
        return {15, true, 2, Qt::black};
    case ArticleDescription::LineKind::Price:
        return {12, true, 2, strong};
    case ArticleDescription::LineKind::Barcode:
        return {11, false, 1, strong};
    case ArticleDescription::LineKind::Code:
        return {11, false, 1, strong};
    case ArticleDescription::LineKind::Category:
        return {11, false, 1, QColor(0, 0, 0, 160)};
    }
    return {11, false, 1, strong};
}

QFont fontOf(const QFont &base, const LineStyle &style)
{
    QFont f = base;
    f.setPixelSize(style.px);
    f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    return f;
}

// Lays a text out in at most maxLines lines, the last one ending in an ellipsis when the
// text is longer. Returns the height used; draws when a painter is given.
int layoutText(QPainter *p, const QString &text, const QFont &font, int width, int maxLines,
               QPointF at)
{
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before textStart() and textLength() are read: it decides how
        // much text the line takes.
        line.setLineWidth(width);
        // The last line allowed takes all the remaining text, not just its wrapped part, so that
        // the ellipsis appears exactly when something does not fit. With maxLines 1 this is the
        // whole text at once.
        if (shown.size() + 1 == maxLines) {
            shown.append(fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    const qreal lineHeight = fm.height();
    if (p) {
        p->setFont(font);
        // drawText() takes the baseline, hence the ascent on top of the line's offset. Trimming
        // drops the space left at a wrap.
        for (int i = 0; i < shown.size(); ++i)
            p->drawText(at + QPointF(0, i * lineHeight + fm.ascent()), shown[i].trimmed());
    }
    // At least one line is counted, and the sum is rounded up: two lines of 17.6 give 36, not 35.
    return int(std::ceil(std::max<qsizetype>(1, shown.size()) * lineHeight));
}

} // namespace

ArticleDescription::ArticleDescription(Article article, std::optional<QString> categoryPath,
                                       std::optional<QString> parentName, QWidget *parent)
    : QWidget(parent)
    , m_lines(lines(article, categoryPath, parentName))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Every tag brings its own leading dot, so the result can be appended straight to the article
// number and is empty when no tag applies. A variant whose parent name is not known still gets its
// tag, with an empty name.
QString ArticleDescription::tags(const Article &article, const std::optional<QString> &parentName)
{
    static const QString kDot = QStringLiteral(" \u00B7 ");
    QString out;
    if (article.variantsCount && *article.variantsCount > 0)
        out += kDot + l10n::tr(QStringLiteral("variants")) + QStringLiteral(": ")
               + QString::number(*article.variantsCount);
    if (article.parentUuid)
        out += kDot + l10n::tr(QStringLiteral("variantOf"), {{QStringLiteral("p"), parentName.value_or(QString())}});
    if (!article.sellable)
        out += kDot + l10n::tr(QStringLiteral("notSellable"));
    return out;
}

QList<ArticleDescription::Line> ArticleDescription::lines(const Article &article,
                                                          const std::optional<QString> &categoryPath,
                                                          const std::optional<QString> &parentName)
{
    QList<Line> out;
    out.append({LineKind::Name, article.nameWithUnit()});
    out.append({LineKind::Price, l10n::tr(QStringLiteral("price")) + QStringLiteral(": ")
                                     + getDoubleInPriceFormat(article.price) + QStringLiteral(" (")
                                     + article.taxGroups.join(u' ') + u')'});
    // Trimming serves the test only; the barcode is shown as stored.
    if (article.gtin && !article.gtin->trimmed().isEmpty())
        out.append({LineKind::Barcode, l10n::tr(QStringLiteral("barcode")) + QStringLiteral(": ") + *article.gtin});
    // This line is present even without an article number, since the tags hang on it.
    out.append({LineKind::Code, l10n::tr(QStringLiteral("sifra")) + QStringLiteral(" : ")
                                    + (article.articleId ? QString::number(*article.articleId) : QString())
                                    + tags(article, parentName)});
    if (categoryPath)
        out.append({LineKind::Category, l10n::tr(QStringLiteral("category")) + QStringLiteral(": ") + *categoryPath});
    return out;
}

int ArticleDescription::heightFor(const QList<Line> &lines, int width, const QFont &base)
{
    int h = 0;
    for (const Line &line : lines) {
        const LineStyle s = styleOf(line.kind);
        // The extra 1 is the gap below each line, the last included; paint() must add the same.
        h += layoutText(nullptr, line.text, fontOf(base, s), width, s.maxLines, {}) + 1;
    }
    return h;
}

void ArticleDescription::paint(QPainter *p, const QRect &rect, const QList<Line> &lines, const QFont &base)
{
    p->save();
    qreal y = rect.top();
    for (const Line &line : lines) {
        const LineStyle s = styleOf(line.kind);
        p->setPen(s.color);
        y += layoutText(p, line.text, fontOf(base, s), rect.width(), s.maxLines, QPointF(rect.left(), y)) + 1;
        // Stops before a line that would start below the rectangle. A line that starts inside is
        // drawn whole, even if it reaches past the bottom, as no clip is set here.
        if (y > rect.bottom())
            break;
    }
    p->restore();
}

QSize ArticleDescription::sizeHint() const
{
    return {240, heightForWidth(240)};
}

int ArticleDescription::heightForWidth(int width) const
{
    return heightFor(m_lines, width, font());
}

void ArticleDescription::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A text 50 high in a widget of 60 starts at 5. When the text is the taller one, the top stays
    // at 0, so the name remains visible and the last lines are lost.
    const int h = heightForWidth(width());
    // Centred in the height it is given.
    const int top = std::max(0, (height() - h) / 2);
    paint(&p, QRect(0, top, width(), height() - top), m_lines, font());
}
