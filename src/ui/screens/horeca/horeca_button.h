// The sales screens' button for the HoReCa positions: the current position's name and the
// grid icon; a press opens the positions grid in a sheet.
#pragma once

#include <QAbstractButton>

#include <optional>

class DataService;

class HorecaButton : public QAbstractButton
{
    Q_OBJECT
public:
    HorecaButton(DataService &state, int height, std::optional<int> width = std::nullopt, bool showName = true,
                 QWidget *parent = nullptr);

    // The name shown (the translation of "horecaUndefinedName" without one).
    QString shownName() const;
    int nameFontSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void open();

    DataService &m_state;
    int m_height;
    std::optional<int> m_width;
    bool m_showName;
};
