// The path of the tile grid's open levels: a folder link back to the top level, then each
// level's name, the earlier ones as links. Passive, it only shows the path (the kiosk
// toolbar's lead). The buttons are made again only when the path changes; the owner shows
// or hides the whole.
#pragma once

#include "core/models/shortcut.h"

#include <QList>
#include <QWidget>

class TileBreadcrumb : public QWidget
{
    Q_OBJECT
public:
    // Parts: "breadcrumbRoot", "breadcrumbItem<i>".
    explicit TileBreadcrumb(bool interactive, QWidget *parent = nullptr);

    void setPath(const QList<Shortcut> &path);
    const QList<Shortcut> &path() const { return m_path; }

Q_SIGNALS:
    void rootClicked();
    // The path up to and with the level at index is to stay.
    void levelClicked(int index);

private:
    void rebuild();

    bool m_interactive;
    QList<Shortcut> m_path;
    bool m_built = false;
};
