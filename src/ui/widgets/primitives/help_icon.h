// The help button of a form or sheet: opens the user manual at the form's anchor.
#pragma once

#include <QAbstractButton>

class HelpIcon : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HelpIcon(QString anchor, QWidget *parent = nullptr);

    QString anchor() const { return m_anchor; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_anchor;
};
