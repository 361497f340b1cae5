// The title bar of a full page: a leading button, the title, and actions at the right.
#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

class AppBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // Replaces the leading button (nullptr: none). The bar takes the widget.
    void setLeading(QWidget *leading);
    QWidget *leading() const { return m_leading; }
    // Appends an action at the right end.
    void addAction(QWidget *action);
    void addActionSpacing(int width);
    QHBoxLayout *actionsRow() const { return m_actions; }

    // The usual back button of a route: pops the root navigator.
    static QToolButton *routeBackButton(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
    QWidget *m_leading = nullptr;
    QLabel *m_title;
    QHBoxLayout *m_actions;
};
