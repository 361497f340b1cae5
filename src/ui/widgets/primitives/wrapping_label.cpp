#include "ui/widgets/primitives/wrapping_label.h"

WrappingLabel::WrappingLabel(QWidget *parent)
    : WrappingLabel(QString(), parent)
{
}

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const
{
    // Margins, indent and the like are the same from one ask to the next on these labels;
    // the text and the font are what change.
    // Fonts compare cheaply (mostly by their shared data); a font's key is a long text built
    // anew for every ask.
    if (text() != m_text || font() != m_font) {
        m_heights.clear();
        m_text = text();
        m_font = font();
    }
    auto it = m_heights.constFind(width);
    if (it == m_heights.cend())
        it = m_heights.insert(width, QLabel::heightForWidth(width));
    return *it;
}
