/*
 * Edits what is printed around a receipt: three images, three texts and two paper-cut switches.
 * load() reads the stored record into m_record and the fields; save() copies that record,
 * overwrites the edited fields and posts it, so the fields not shown here go back as they were
 * read. download() fetches the device data instead and stores them at once. Images are held as raw
 * bytes in m_images and turned into Base64 only for a record.
 */
#include "ui/widgets/settings/invoice_print_data.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/file_picking.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/printer_settings_rules.h"
#include "core/services/data_service.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kImageHeight = 100;
// Indexed by Memo, Header and Footer, so the order must match those values. Each name serves as
// translation key and as object name.
const char *const kImageNames[] = {"memorandumImage", "invoiceHeaderImage", "invoiceFooterImage"};

QString base64Of(const QByteArray &bytes)
{
    // Base64 is plain ASCII, so Latin-1 loses nothing. No bytes give an empty text, so a removed
    // image enters the record as empty, not as absent.
    return QString::fromLatin1(bytes.toBase64());
}

// A stored image back to its bytes; empty for none or text that is no Base64.
QByteArray bytesOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    // The strict option matters: by default Qt skips characters that are not Base64 and would
    // return meaningless bytes instead of an error.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// One key serves as label, placeholder and object name. A QPlainTextEdit has no clear button of
// its own, so one is placed beside it.
QPlainTextEdit *textBlock(FormBuilder &form, QWidget *parent, const QString &key)
{
    auto *label = new QLabel(l10n::tr(key), parent);
    form.add(label);
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(key);
    edit->setPlaceholderText(l10n::tr(key));
    edit->setMinimumHeight(88);
    auto *clear = new QToolButton(parent);
    clear->setObjectName(key + QStringLiteral("Clear"));
    clear->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    clear->setText(QStringLiteral("✕"));
    clear->setMinimumSize(44, 44);
    // A click leaves the keyboard focus in the text, and the tab key passes over the button.
    clear->setFocusPolicy(Qt::NoFocus);
    QObject::connect(clear, &QToolButton::clicked, edit, &QPlainTextEdit::clear);
    form.row({edit, clear}, 0);
    return edit;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

InvoicePrintData::InvoicePrintData(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    m_download = new KitButton(l10n::tr(QStringLiteral("downloadFromServer")), this);
    m_download->setObjectName(QStringLiteral("downloadFromServer"));
    m_download->setKind(KitButton::Kind::Outlined);
    m_download->setMinimumHeight(44);
    connect(m_download, &QPushButton::clicked, this,
            [this] { async::startDetached(download(), QStringLiteral("receipt print data download")); });
    form.add(m_download);
    m_loadFailed = new QLabel(l10n::tr(QStringLiteral("invoicePrintLoadFailed")), this);
    m_loadFailed->setObjectName(QStringLiteral("invoicePrintLoadFailed"));
    m_loadFailed->setWordWrap(true);
    m_loadFailed->hide();
    form.add(m_loadFailed);
    form.add(divider(this));

    // The lambdas capture the index by value, so each button keeps acting on its own image after
    // the loop has moved on.
    for (int which : {Memo, Header, Footer}) {
        const QString name = QString::fromLatin1(kImageNames[which]);
        form.add(new QLabel(l10n::tr(name), this));
        auto *frame = new QLabel(this);
        frame->setObjectName(name);
        frame->setFixedHeight(kImageHeight);
        frame->setFrameShape(QFrame::Box);
        frame->setAlignment(Qt::AlignCenter);
        frame->setForegroundRole(QPalette::Mid);
        m_frames[which] = frame;
        auto *clear = new QToolButton(this);
        clear->setObjectName(name + QStringLiteral("Clear"));
        clear->setText(QStringLiteral("✕"));
        clear->setAccessibleName(l10n::tr(QStringLiteral("removeImage")));
        clear->setMinimumSize(44, 44);
        connect(clear, &QToolButton::clicked, this, [this, which] { setImage(which, {}); });
        m_clear[which] = clear;
        auto *pick = new KitButton(l10n::tr(QStringLiteral("pickImage")), this);
        pick->setObjectName(name + QStringLiteral("Pick"));
        pick->setKind(KitButton::Kind::Outlined);
        pick->setMinimumHeight(44);
        connect(pick, &QPushButton::clicked, this,
                [this, which] { async::startDetached(pickImage(which), QStringLiteral("receipt image pick")); });
        m_pick[which] = pick;
        form.row({frame, clear, pick}, 0);
        // Must follow the assignments to m_frames and m_clear, which setImage() uses; it starts
        // the slot empty with its clear button disabled.
        setImage(which, {});
    }
    form.add(divider(this));
    m_header = textBlock(form, this, QStringLiteral("invoiceHeaderText"));
    m_footer = textBlock(form, this, QStringLiteral("invoiceFootText"));
    m_discount = textBlock(form, this, QStringLiteral("invoiceDiscountText"));
    form.add(divider(this));
    m_cutAfterHeader = print_form::addSwitch(this, form.column(), QStringLiteral("receiptCutPaperAfterHeader"));
    m_cutBeforeFooter = print_form::addSwitch(this, form.column(), QStringLiteral("receiptCutPaperBeforeFooter"));
    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("receipt print data save")); },
                             [this] { cleanForm(); }, QStringLiteral("invoicePrintConfirm"),
                             QStringLiteral("invoicePrintClean"));
    // While the base page is applying, the same lock holds as during a load or a download.
    // Connected before load() starts, once the buttons that setBusy() touches exist.
    connect(this, &SettingsPage::applyingChanged, this, &InvoicePrintData::setBusy);
    setBusy(true); // until the stored data are read
    setEnabled(allowed()); // without the right nothing can be changed
    if (allowed())
        async::startDetached(load(), QStringLiteral("receipt print data load"));
}

std::optional<std::pair<QString, QString>> InvoicePrintData::requiredRight() const
{
    return print_form::printRight();
}

std::optional<QString> InvoicePrintData::savedNotice() const
{
    return l10n::tr(QStringLiteral("settingsSaved"));
}

void InvoicePrintData::setBusy(bool busy)
{
    // Also read by download(), which refuses to start while something else runs. The end of a load
    // does not by itself open the confirm button: that takes m_loadedOk as well.
    m_busy = busy;
    m_download->setEnabled(!busy);
    // Saving what a failed read left empty would wipe the stored header and footer.
    m_actions->confirmButton()->setEnabled(!busy && m_loadedOk);
}

void InvoicePrintData::setImage(int which, QByteArray bytes)
{
    m_images[which] = std::move(bytes);
    QLabel *frame = m_frames[which];
    QPixmap picture;
    // The bytes are kept even when Qt cannot read them as a picture; the frame is then empty. The
    // picture is scaled to 96 pixels, 4 less than the frame, which leaves room for the border.
    if (!m_images[which].isEmpty() && picture.loadFromData(m_images[which]))
        frame->setPixmap(picture.scaledToHeight(kImageHeight - 4, Qt::SmoothTransformation));
    else
        frame->setPixmap(QPixmap());
    // Follows the bytes, not the picture, so an image that cannot be drawn can still be removed.
    m_clear[which]->setEnabled(!m_images[which].isEmpty());
}

// A missing text or image empties its field, so nothing of the former record stays visible. The
// cut switches are not part of this record; reset() sets them.
void InvoicePrintData::fill(const DeviceData &data)
{
    m_header->setPlainText(data.headerText.value_or(QString()));
    m_footer->setPlainText(data.footerText.value_or(QString()));
    m_discount->setPlainText(data.receiptDiscountText.value_or(QString()));
    setImage(Memo, bytesOf(data.memoImage));
    setImage(Header, bytesOf(data.headerImage));
    setImage(Footer, bytesOf(data.footerImage));
}

QCoro::Task<> InvoicePrintData::load()
{
    QPointer<InvoicePrintData> self(this);
    setBusy(true);
    // The starting value only fills the variant until the reply arrives.
    PosMwUtils::OrError<DeviceData> read = ErrorResponse{};
    bool readFailed = false;
    QString failure;
    try {
        read = co_await PosMwUtils::getPrintSettings();
    } catch (const std::exception &error) {
        readFailed = true;
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    // After an exception the variant still holds the empty starting error, so !readFailed keeps
    // that from overwriting the exception's text.
    if (const ErrorResponse *error = std::get_if<ErrorResponse>(&read); error && !readFailed) {
        readFailed = true;
        failure = error->message;
    }
    // Set before setBusy(false) below, which reads it to decide whether saving is open.
    m_loadedOk = !readFailed;
    m_loadFailed->setVisible(readFailed);
    if (readFailed) {
        // Nothing is taken over or stored in place of data that could not be read.
        print_form::failureToast(QStringLiteral("invoicePrintLoadError"), failure);
    } else {
        // The whole record is kept, not only the shown fields, because save() builds on it.
        m_record = std::get<DeviceData>(read);
        fill(m_record);
        reset();
    }
    setBusy(false);
    Q_EMIT loaded(!readFailed);
}

void InvoicePrintData::reset()
{
    // Stands in when there is no data service, so that the reference below has something to bind
    // to without copying the settings.
    const std::optional<Json> none;
    const std::optional<Json> &settings = state() ? state()->deviceSettings() : none;
    m_cutAfterHeader->setChecked(mw_settings::kReceiptCutPaperAfterHeader.isOn(settings));
    m_cutBeforeFooter->setChecked(mw_settings::kReceiptCutPaperBeforeFooter.isOn(settings));
}

void InvoicePrintData::cleanForm()
{
    // Clears the form only; the stored texts stay until the user confirms.
    m_header->clear();
    m_footer->clear();
}

QCoro::Task<> InvoicePrintData::pickImage(int which)
{
    QPointer<InvoicePrintData> self(this);
    QStringList filters{l10n::tr(QStringLiteral("imageFiles")) + QStringLiteral(" (*.jpg *.jpeg *.png *.gif)")};
    // The size limit is passed on, so a file over it comes back as TooLarge. The filter looks at
    // file names only, which is why the bytes are checked again below.
    const files::PickedFile picked = co_await files::pickFile(l10n::tr(QString::fromLatin1(kImageNames[which])),
                                                              std::move(filters), receipt_images::kMaxFileBytes);
    if (!self)
        co_return;
    switch (picked.status) {
    case files::PickStatus::Cancelled:
        co_return;
    case files::PickStatus::TooLarge:
        settings_rows::toast(QStringLiteral("receiptImageTooLarge"));
        co_return;
    case files::PickStatus::Unreadable:
    case files::PickStatus::Unavailable:
        settings_rows::toast(QStringLiteral("receiptImageUnreadable"));
        co_return;
    case files::PickStatus::Picked:
        break;
    }
    if (const std::optional<QString> problem = receipt_images::problem(picked.bytes)) {
        settings_rows::toast(*problem);
        co_return;
    }
    // The image is only held in the form here; save() posts it.
    setImage(which, picked.bytes);
}

QCoro::Task<bool> InvoicePrintData::download()
{
    QPointer<InvoicePrintData> self(this);
    // Guards the call itself, not just the button, so that a download cannot overlap a load or a
    // save.
    if (m_busy || !allowed())
        co_return false;
    setBusy(true);
    const std::optional<DeviceData> data = co_await PosMwUtils::getDeviceData();
    if (!self)
        co_return false;
    if (!data) {
        m_record = DeviceData{};
        setBusy(false);
        settings_rows::toast(QStringLiteral("invoicePrintDownloadFailed"));
        Q_EMIT downloaded(false);
        co_return false;
    }
    // The fields are filled before the store, so the downloaded data stay on the form even if
    // storing them fails.
    fill(*data);
    m_record = *data;
    // Device data say nothing about the paper cuts, so both are passed as absent, not as the
    // switches happen to stand.
    Json body = PosMwUtils::printSettingsBody(*data, std::nullopt, std::nullopt);
    const bool stored = co_await print_form::storeOrSay(state(), std::move(body), QStringLiteral("invoicePrintSaveFailed"));
    if (!self)
        co_return stored;
    setBusy(false);
    if (stored)
        settings_rows::toast(QStringLiteral("invoicePrintDownloaded"), true);
    Q_EMIT downloaded(stored);
    co_return stored;
}

QCoro::Task<bool> InvoicePrintData::save()
{
    QPointer<InvoicePrintData> self(this);
    // A second guard besides the disabled button, for a save started in another way.
    if (!m_loadedOk)
        co_return false;
    // Works on a copy: m_record changes only once the middleware has stored the new one, so a
    // failed save leaves the last known record intact.
    DeviceData record = m_record;
    record.headerText = m_header->toPlainText();
    record.footerText = m_footer->toPlainText();
    // Only the discount text is trimmed, so "  10 % off " is stored as "10 % off"; header and
    // footer keep their spaces and blank lines as typed.
    record.receiptDiscountText = m_discount->toPlainText().trimmed();
    record.headerImage = base64Of(m_images[Header]);
    record.footerImage = base64Of(m_images[Footer]);
    record.memoImage = base64Of(m_images[Memo]);
    Json body = PosMwUtils::printSettingsBody(record, m_cutAfterHeader->isChecked(), m_cutBeforeFooter->isChecked());
    const bool stored = co_await print_form::storeOrSay(state(), std::move(body), QStringLiteral("invoicePrintSaveFailed"));
    if (!self || !stored)
        co_return stored;
    m_record = record;
    // Comes last, after the final use of a member, because the page may not outlive being closed.
    settings_rows::closeOwnPage(this);
    co_return true;
}
