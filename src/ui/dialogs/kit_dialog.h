// The card that the kit's dialogs are drawn on: a rounded surface on a modal layer, with
// an optional title. Escape rejects it unless it is made unclosable.
#pragma once

#include <QDialog>

#include <optional>

class QLabel;
class QVBoxLayout;

class KitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KitDialog(QWidget *parent = nullptr);

    // The title row above the body; hidden while empty.
    void setTitle(const QString &title);
    QString title() const;
    // Where subclasses put their content.
    QVBoxLayout *body() const { return m_body; }

    // false: Escape and the back action do nothing (overlays that must not be closed by
    // the user); the program still closes it with done().
    void setUserClosable(bool closable) { m_userClosable = closable; }
    bool isUserClosable() const { return m_userClosable; }

    // Space between the card's edge and its content.
    void setPadding(int padding);

    // A size that follows the window (the area of its layer), or nothing to be laid out at
    // its size hint.
    virtual std::optional<QSize> preferredSizeFor(const QSize &area) const;

protected:
    // The height of the title row at a width (0 without a title).
    int heightForTitle(int width) const;

    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_outer;
    QVBoxLayout *m_body;
    bool m_userClosable = true;
};
