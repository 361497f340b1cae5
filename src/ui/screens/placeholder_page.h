// The plain page of a screen that later work builds: its title bar and its name. Session
// steps carry a button to the next step so the program can be walked through.
#pragma once

#include <QString>
#include <QWidget>

class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPage(const QString &screen, const QString &titleKey, int ownBottomBarIndex,
                    QWidget *parent = nullptr);

    QString screen() const { return m_screen; }

private:
    QString m_screen;
};
