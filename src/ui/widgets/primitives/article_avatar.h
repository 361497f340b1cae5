// The square picture of a list row: the article's picture, or a coloured box with one or
// two initials of a name (buyers and companies always get the initials).
#pragma once

#include "ui/utils/article_image_provider.h"

#include <QColor>
#include <QWidget>

#include <optional>

class ArticleAvatar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString text;                // the name the initials come from
        std::optional<QColor> color; // the primary colour when absent
        bool curvedCorners = false;  // radius 5, else square
        std::optional<ArticleImageProvider> imageProvider;
    };

    explicit ArticleAvatar(Options options, QWidget *parent = nullptr);

    // The initials of a name: the first character of each of the first two words, once
    // ",", "!", '"', "." and "-" are removed; one word gives one character; no word (or an
    // empty name) gives "🚫".
    static QString avatarLabel(const QString &text);

    // Draws an avatar into a rectangle (views paint rows with it). A picture, when given,
    // covers the box; nullptr draws the initials box; an empty image the white box of a
    // picture still loading.
    static void paint(QPainter *painter, const QRectF &rect, const QString &text,
                      const QColor &color, bool curvedCorners, const QImage *picture,
                      const QFont &font);

    // What it shows now: the picture, the white box of a loading picture, or the initials.
    enum class Shows { Picture, Loading, Initials };
    Shows shows() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
};
