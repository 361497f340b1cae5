// The receipt printers the middleware drives: five slots (one set of keys in the cloud
// variant), each with its printer, command language, layout, sizes, feeds, cutter and
// cash drawer, and the register's own switch that turns receipt printing on. The rows
// shown follow the printer kind; every key is saved with its exact value kind. A save is
// awaited and read back; a paper size that is no number stops it with a message at its
// field.
#pragma once

#include "core/rules/printer_settings_rules.h"
#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_page.h"

#include <QMap>

class ActionButtons;
class FieldFrame;
class KitButton;
class QCheckBox;
class QLineEdit;

class PrintSetup : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "switch_usePrinter", the pickers "printerSlot", "printerName", "printerType",
    // "receiptLayout", "receiptCutPaper", "receiptOpenCashDrawer", a field per slot key named
    // as the key, "usbPrinter", the buttons "preset58", "preset80", "pdfFolderPick", the
    // switch "switch_checkPrinterStatus", "printSetupConfirm", "printSetupCancel".
    explicit PrintSetup(DataService *data, QWidget *parent = nullptr);

    QCoro::Task<> load() override;
    void reset() override;

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<bool> save() override;

private:
    bool cloud() const;
    // The form from the cached settings for the current slot.
    void loadSlot();
    // Fields, pickers and rows from m_form.
    void showForm();
    void takeFields();
    void pickPrinter(const QString &name);
    void warnIfInteractivePrinter(const QString &name);
    void selectPdfOutputFolder();
    QCoro::Task<> selectUsbPrinter();
    void setPrinting(bool on);

    QString m_slot = QStringLiteral("1");
    bool m_printing = false;
    printer_settings::SlotForm m_form;

    QCheckBox *m_usePrinter = nullptr;
    print_form::Picker m_slotPicker, m_printer, m_type, m_layout, m_cutter, m_drawer;
    QMap<QString, QLineEdit *> m_fields;
    QMap<QString, FieldFrame *> m_frames;
    QLineEdit *m_usb = nullptr;
    FieldFrame *m_usbFrame = nullptr;
    QWidget *m_presets = nullptr;
    QWidget *m_folderButton = nullptr;
    QWidget *m_checkRow = nullptr;
    QCheckBox *m_checkStatus = nullptr;
    ActionButtons *m_actions = nullptr;
};
