// What the middleware prints around every receipt: the memorandum, header and footer
// images, the header, footer and discount texts and the two paper cuts. Read afresh when
// the form opens; a save is awaited and a refusal shown with the form still open. After a
// failed read nothing can be saved or taken over on its own, so the stored data are never
// overwritten with an empty form. "Download" takes over the device's print data from the
// middleware's server and stores them at once.
#pragma once

#include "core/models/internal/device_data.h"
#include "ui/widgets/settings/settings_page.h"

#include <QByteArray>

#include <array>

class ActionButtons;
class KitButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class InvoicePrintData : public SettingsPage
{
    Q_OBJECT
public:
    // Objects: "downloadFromServer", per image i of "memorandumImage", "invoiceHeaderImage",
    // "invoiceFooterImage" the frame "<i>", the buttons "<i>Clear" and "<i>Pick"; the texts
    // "invoiceHeaderText", "invoiceFootText", "invoiceDiscountText"; the switches
    // "switch_receiptCutPaperAfterHeader", "switch_receiptCutPaperBeforeFooter";
    // "invoicePrintConfirm", "invoicePrintClean"; the note "invoicePrintLoadFailed".
    explicit InvoicePrintData(DataService *data, QWidget *parent = nullptr);

    QCoro::Task<> load() override;
    void reset() override;
    // Takes over the device's print data and stores them; true once stored.
    QCoro::Task<bool> download();

Q_SIGNALS:
    void loaded(bool ok);
    void downloaded(bool stored);

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    QCoro::Task<bool> save() override;
    std::optional<QString> savedNotice() const override;

private:
    enum Image { Memo, Header, Footer };
    QCoro::Task<> pickImage(int which);
    void setImage(int which, QByteArray bytes);
    // The fields from a print record.
    void fill(const DeviceData &data);
    void setBusy(bool busy);
    void cleanForm();

    std::array<QByteArray, 3> m_images;
    std::array<QLabel *, 3> m_frames{};
    std::array<QToolButton *, 3> m_clear{};
    std::array<KitButton *, 3> m_pick{};
    QPlainTextEdit *m_header = nullptr;
    QPlainTextEdit *m_footer = nullptr;
    QPlainTextEdit *m_discount = nullptr;
    QCheckBox *m_cutAfterHeader = nullptr;
    QCheckBox *m_cutBeforeFooter = nullptr;
    KitButton *m_download = nullptr;
    QLabel *m_loadFailed = nullptr;
    ActionButtons *m_actions = nullptr;
    DeviceData m_record;
    bool m_loadedOk = false;
    bool m_busy = false;
};
