// The print section of the settings: the printer slots, the printer roles (not in the cloud
// variant, which has no slots), the receipt header and footer, the point-of-sale name and
// the instant-payment QR data, each opening its form.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class DataService;

namespace print_section {

struct Entry
{
    QString key; // the row's title, also its name "row_<key>"
    std::function<QWidget *()> makeForm;
};
// The rows in their order.
QList<Entry> entries(DataService *data, bool cloud);

} // namespace print_section

class PrintSettingsSection : public QWidget
{
    Q_OBJECT
public:
    explicit PrintSettingsSection(DataService *data, QWidget *parent = nullptr);
};
