// The text block of an article row: name and unit, price with the tax labels, barcode,
// article number with its tags, and the category path.
#pragma once

#include "core/models/article.h"

#include <QWidget>

#include <optional>

class ArticleDescription : public QWidget
{
    Q_OBJECT
public:
    enum class LineKind { Name, Price, Barcode, Code, Category };
    struct Line
    {
        LineKind kind;
        QString text;
    };

    ArticleDescription(Article article, std::optional<QString> categoryPath = {},
                       std::optional<QString> parentName = {}, QWidget *parent = nullptr);

    // The lines in their order; the barcode line only with a barcode that is not blank, the
    // category line only with a path.
    static QList<Line> lines(const Article &article, const std::optional<QString> &categoryPath,
                             const std::optional<QString> &parentName);
    // " · " and each tag: the variant count, "variant of", "not for sale".
    static QString tags(const Article &article, const std::optional<QString> &parentName);

    // Draws the lines into a rectangle (views paint rows with it).
    static void paint(QPainter *painter, const QRect &rect, const QList<Line> &lines, const QFont &base);
    static int heightFor(const QList<Line> &lines, int width, const QFont &base);

    QList<Line> lines() const { return m_lines; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Line> m_lines;
};
