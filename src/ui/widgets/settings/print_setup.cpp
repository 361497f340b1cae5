/*
 * Edits the printer settings of one slot at a time. m_slot names the slot and m_form is the
 * working copy: loadSlot fills it from the cached settings, showForm copies it into the widgets
 * and shows the rows that fit, and takeFields copies the typed texts back. A handler that keeps
 * the edits therefore runs takeFields, changes the state and calls showForm, in that order. save
 * turns m_form into a map for the slot and posts it. The switch for printing is separate: it is a
 * local preference, written when tapped, and it locks or opens the fields.
 */
#include "ui/widgets/settings/print_setup.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "core/services/device_state.h"
#include "core/ui_bridge.h"
#include "ui/utils/platform_stubs.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/print_form_parts.h"
#include "ui/widgets/settings/settings_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace printer_settings;

namespace {

// Each list is shown or hidden as a whole by one flag in showForm, and its order is the order on
// screen. A name added here needs an entry in slotKeys(), from which the constructor takes its
// label and kind.
const QStringList kReceiptFields{"receiptWidth", "receiptFontSizeNormal", "receiptFontSizeLarge",
                                 "qrCodeSize", "receiptFeedLinesBegin", "receiptFeedLinesEnd"};
const QStringList kEscPosFields{"receiptSplitMaxHeight", "usbPrinterWriteBatchSizeKb",
                                "usbPrinterWriteTimeoutMs", "usbPrinterReadTimeoutMs"};
const QStringList kPaperFields{"paperWidth", "paperHeight", "paperMargin", "printerDpi"};

// The value stays untranslated as the item's data and only the label is looked up: prefix
// "receiptCut" and value "None" give the key "receiptCutNone".
QList<QPair<QString, QString>> translatedEntries(const QStringList &values, const QString &prefix)
{
    QList<QPair<QString, QString>> entries;
    for (const QString &value : values)
        entries.append({value, l10n::tr(prefix + value)});
    return entries;
}

} // namespace

PrintSetup::PrintSetup(DataService *data, QWidget *parent) : SettingsPage(data, parent)
{
    FormBuilder form(this);
    QVBoxLayout *column = form.column();
    m_usePrinter = print_form::addSwitch(this, column, QStringLiteral("usePrinter"));
    connect(m_usePrinter, &QCheckBox::clicked, this, &PrintSetup::setPrinting);

    m_slotPicker = print_form::addPicker(this, column, QStringLiteral("printerId"), QStringLiteral("printerSlot"));
    // activated is emitted for a user's choice and not when showForm refills the picker.
    connect(m_slotPicker.combo, &QComboBox::activated, this, [this](int index) {
        m_slot = m_slotPicker.combo->itemData(index).toString();
        loadSlot(); // edits not saved for the slot left are dropped
    });
    m_printer = print_form::addPicker(this, column, QStringLiteral("printer"), QStringLiteral("printerName"));
    connect(m_printer.combo, &QComboBox::activated, this,
            [this](int index) { pickPrinter(m_printer.combo->itemData(index).toString()); });

    m_usb = new QLineEdit(this);
    // The name comes from the printer selection, not from typing. The field is not in m_fields, so
    // takeFields does not copy it into m_form.
    m_usb->setReadOnly(true);
    m_usbFrame = print_form::clearableField(m_usb, QStringLiteral("usbPrinter"), QStringLiteral("usbPrinter"));
    m_usb->setPlaceholderText(l10n::tr(QStringLiteral("selectUsbPrinter")));
    m_usbFrame->addTrailingButton(QStringLiteral("print"), [this] {
        async::startDetached(selectUsbPrinter(), QStringLiteral("print setup: USB printer"));
    });
    form.add(m_usbFrame);

    // Creates the field of one key and enters it in m_fields and m_frames under the key's name;
    // showForm, takeFields and the error display find it there.
    auto makeField = [this](const SlotKey &key) {
        const QString name = QString::fromLatin1(key.name);
        auto *edit = new QLineEdit(this);
        FieldFrame *frame = print_form::clearableField(edit, QString::fromLatin1(key.label), name);
        // The validator keeps non-digits out, while the input hints only suggest a keyboard.
        // receiptWidth gets the number keyboard by its name even if its kind is not Real.
        if (key.kind == Kind::Integer) {
            edit->setValidator(new DigitsOnlyValidator(edit));
            edit->setInputMethodHints(Qt::ImhDigitsOnly);
        } else if (key.kind == Kind::Real || name == QLatin1String("receiptWidth")) {
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        }
        connect(edit, &QLineEdit::textChanged, this, [this, name](const QString &text) {
            // A change of text reaches m_form at once and removes an error shown for the old
            // value.
            m_form.fields[name] = text;
            if (FieldFrame *shown = m_frames.value(name))
                shown->setErrorText({});
        });
        m_fields.insert(name, edit);
        m_frames.insert(name, frame);
        return frame;
    };
    QMap<QString, SlotKey> keys;
    for (const SlotKey &key : slotKeys())
        keys.insert(QString::fromLatin1(key.name), key);

    FieldFrame *folder = makeField(keys.value(QStringLiteral("pdfOutputFolder")));
    m_folderButton = folder->addTrailingButton(QStringLiteral("attach_file"), [this] { selectPdfOutputFolder(); });
    m_folderButton->setObjectName(QStringLiteral("pdfFolderPick"));
    form.add(folder);

    m_type = print_form::addPicker(this, column, QStringLiteral("printerType"), QStringLiteral("printerType"));
    connect(m_type.combo, &QComboBox::activated, this, [this](int index) {
        // The typed texts go into m_form first, because showForm writes m_form back over the
        // fields.
        takeFields();
        m_form = printer_settings::pickType(m_form, m_type.combo->itemData(index).toString());
        showForm();
    });
    m_layout = print_form::addPicker(this, column, QStringLiteral("selectReceiptLayout"), QStringLiteral("receiptLayout"));
    connect(m_layout.combo, &QComboBox::activated, this, [this](int index) {
        takeFields();
        m_form.receiptLayout = m_layout.combo->itemData(index).toString();
        showForm();
    });

    m_presets = new QWidget(this);
    auto *presets = new QHBoxLayout(m_presets);
    presets->setContentsMargins(0, 0, 0, 0);
    auto *presetNote = new QLabel(l10n::tr(QStringLiteral("predefinedSettings")), m_presets);
    presetNote->setWordWrap(true);
    presets->addWidget(presetNote, 1);
    // Gives the buttons "58mm" and "80mm", named "preset58" and "preset80". A preset changes the
    // form alone and is stored with Confirm like other edits.
    for (int millimetres : {58, 80}) {
        auto *button = new KitButton(QStringLiteral("%1mm").arg(millimetres), m_presets);
        button->setObjectName(QStringLiteral("preset%1").arg(millimetres));
        button->setKind(KitButton::Kind::Outlined);
        button->setMinimumHeight(44);
        connect(button, &QPushButton::clicked, this, [this, millimetres] {
            takeFields();
            m_form = printer_settings::applyPreset(m_form, millimetres);
            showForm();
        });
        presets->addWidget(button);
    }
    form.add(m_presets);

    for (const QString &name : kReceiptFields)
        form.add(makeField(keys.value(name)));

    m_cutter = print_form::addPicker(this, column, QStringLiteral("receiptCutPaper"), QStringLiteral("receiptCutPaper"));
    // The picker already shows the choice, so it is only noted in m_form and no redraw follows.
    connect(m_cutter.combo, &QComboBox::activated, this,
            [this](int index) { m_form.receiptCutPaper = m_cutter.combo->itemData(index).toString(); });
    m_drawer = print_form::addPicker(this, column, QStringLiteral("receiptOpenCashDrawer"),
                                     QStringLiteral("receiptOpenCashDrawer"));
    connect(m_drawer.combo, &QComboBox::activated, this,
            [this](int index) { m_form.receiptOpenCashDrawer = m_drawer.combo->itemData(index).toString(); });

    form.add(makeField(keys.value(QStringLiteral("receiptsDelay"))));
    for (const QString &name : kEscPosFields)
        form.add(makeField(keys.value(name)));
    for (const QString &name : kPaperFields)
        form.add(makeField(keys.value(name)));
    m_checkStatus = print_form::addSwitch(this, column, QStringLiteral("checkPrinterStatus"), &m_checkRow);
    // toggled also fires for setChecked(), which is why showForm blocks the signals of this box.
    connect(m_checkStatus, &QCheckBox::toggled, this, [this](bool on) { m_form.checkStatus = on; });

    m_actions = form.actions([this] { async::startDetached(apply(), QStringLiteral("print setup save")); },
                             [this] { settings_rows::closeOwnPage(this); },
                             QStringLiteral("printSetupConfirm"), QStringLiteral("printSetupCancel"));
    print_form::disableConfirmWhileApplying(this, m_actions);
    // Comes after the last widget was made, since showForm uses them without a null check.
    loadSlot();
    setEnabled(allowed()); // without the right nothing can be changed
}

std::optional<std::pair<QString, QString>> PrintSetup::requiredRight() const
{
    return print_form::printRight();
}

bool PrintSetup::cloud() const
{
    return DataService::isCloud();
}

// Nothing is awaited: the slot is read from settings the DataService already holds, so the task
// ends at once.
QCoro::Task<> PrintSetup::load()
{
    loadSlot();
    co_return;
}

void PrintSetup::reset()
{
    loadSlot();
}

// Replaces m_form from the cached settings, so unsaved edits are lost. Without data the form is
// built from empty settings and printing counts as off.
void PrintSetup::loadSlot()
{
    DataService *data = state();
    const std::optional<Json> none;
    m_form = formFromSlot(slotSource(data ? data->deviceSettings() : none, cloud(), m_slot));
    Preferences *prefs = data ? data->prefs() : nullptr;
    m_printing = prefs && pref::kPrefPrintEnabled.isEnabled(*prefs);
    // The USB printer's name comes from UsbPrinterUtils, not from the slot. If reading it throws,
    // the field is emptied and the rest of the form still loads.
    if (cloud()) {
        try {
            m_usb->setText(UsbPrinterUtils::instance().getUsbPrinterName().value_or(QString()));
        } catch (const std::exception &error) {
            m_usb->clear();
            qDebug().noquote() << "Exception: " << error.what();
        }
    }
    showForm();
}

// Hidden fields are copied too, so a value is kept while the chosen type hides its row.
void PrintSetup::takeFields()
{
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        m_form.fields[it.key()] = it.value()->text();
}

// Makes the widgets match m_form and m_printing and can be called again after each change. Signals
// are blocked where texts or ticks are set, so that filling the form is not taken for an edit.
void PrintSetup::showForm()
{
    DataService *data = state();
    const Visibility v = visibility(m_form, cloud());
    {
        const QSignalBlocker quiet(m_usePrinter);
        m_usePrinter->setChecked(m_printing);
    }
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setText(m_form.field(it.key()));
        it.value()->setReadOnly(!m_printing);
    }
    print_form::fillPicker(m_slotPicker.combo, print_form::slotEntries(data), m_slot, QStringLiteral("selectPrinter"));
    // A stored printer missing from this list leaves the picker on its hint, while
    // m_form.printerName keeps the stored name.
    const QStringList printers = data ? data->device()->getAvailablePrinters() : QStringList();
    print_form::fillPicker(m_printer.combo, print_form::plainEntries(printers), m_form.printerName,
                           QStringLiteral("selectPrinter"));
    const QStringList types = data ? data->device()->getAvailablePrinterTypes() : QStringList();
    print_form::fillPicker(m_type.combo, print_form::plainEntries(types), m_form.printerType,
                           QStringLiteral("selectPrinterType"));
    print_form::fillPicker(m_layout.combo,
                           translatedEntries({QStringLiteral("Slip"), QStringLiteral("Invoice")},
                                             QStringLiteral("selectReceiptLayout_")),
                           m_form.receiptLayout, QStringLiteral("selectReceiptLayout"));
    print_form::fillPicker(m_cutter.combo,
                           translatedEntries({QStringLiteral("FeedAndCutPaper"), QStringLiteral("CutPaper"),
                                              QStringLiteral("None")},
                                             QStringLiteral("receiptCut")),
                           m_form.receiptCutPaper, QStringLiteral("receiptCutPaper"));
    print_form::fillPicker(m_drawer.combo,
                           translatedEntries({QStringLiteral("Epson_1"), QStringLiteral("Epson_2"),
                                              QStringLiteral("M80_1"), QStringLiteral("M80_2"),
                                              QStringLiteral("None")},
                                             QStringLiteral("receiptOpenCashDrawer")),
                           m_form.receiptOpenCashDrawer, QStringLiteral("receiptOpenCashDrawer"));
    for (const print_form::Picker *picker : {&m_slotPicker, &m_printer, &m_type, &m_layout, &m_cutter, &m_drawer})
        picker->combo->setEnabled(m_printing);
    {
        const QSignalBlocker quiet(m_checkStatus);
        m_checkStatus->setChecked(m_form.checkStatus);
    }

    m_slotPicker.row->setVisible(v.slotPicker);
    m_usbFrame->setVisible(v.usbPrinter);
    m_frames.value(QStringLiteral("pdfOutputFolder"))->setVisible(v.pdfFolder);
    m_type.row->setVisible(v.printerType);
    m_layout.row->setVisible(v.layout);
    m_presets->setVisible(v.presets);
    for (const QString &name : kReceiptFields)
        m_frames.value(name)->setVisible(v.receiptFields);
    m_cutter.row->setVisible(v.cutterAndDrawer);
    m_drawer.row->setVisible(v.cutterAndDrawer);
    for (const QString &name : kEscPosFields)
        m_frames.value(name)->setVisible(v.escPosFields);
    for (const QString &name : kPaperFields)
        m_frames.value(name)->setVisible(v.paperFields);
    m_checkRow->setVisible(v.escPosFields);
}

// Stores the preference at the tap, without waiting for Confirm. The form follows the switch even
// if the write failed, which is then reported by a toast. Unsaved edits of the slot survive
// through takeFields.
void PrintSetup::setPrinting(bool on)
{
    if (!allowed())
        return;
    if (Preferences *prefs = state() ? state()->prefs() : nullptr; prefs && !pref::kPrefPrintEnabled.set(*prefs, on))
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    takeFields();
    m_printing = on;
    showForm();
}

void PrintSetup::pickPrinter(const QString &name)
{
    takeFields();
    // The namespace is written out because this class has a method of the same name, which would
    // be found first.
    m_form = printer_settings::pickPrinter(m_form, name, cloud());
    showForm();
    warnIfInteractivePrinter(name);
}

void PrintSetup::warnIfInteractivePrinter(const QString &name)
{
    if (cloud() || name.isEmpty() || !state())
        return;
    const Json &device = state()->deviceData();
    // The alert needs device data that reports isWindowsService as true and a printer that counts
    // as interactive; data that is no object or lacks the flag ends it here.
    const Json *service = device.is_object() ? rec::find(device, "isWindowsService") : nullptr;
    if (!service || *service != Json(true) || !isInteractivePrinter(name))
        return;
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        return;
    UiBridge::Alert alert;
    alert.title = l10n::tr(QStringLiteral("warning"));
    alert.message = l10n::tr(QStringLiteral("interactivePrinterWarning"), {{QStringLiteral("printer"), name}});
    async::startDetached(ui->alert(alert), QStringLiteral("print setup: interactive printer"));
}

void PrintSetup::selectPdfOutputFolder()
{
    // The folder button is not disabled along with the fields, so the method checks the switch
    // itself.
    if (!m_printing)
        return;
    QLineEdit *field = m_fields.value(QStringLiteral("pdfOutputFolder"));
    // Opened, not executed: the answer comes back as a signal.
    auto *dialog = new QFileDialog(this, l10n::tr(QStringLiteral("pdfOutputFolder")), field->text().trimmed());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QLineEdit> guarded(field);
    connect(dialog, &QFileDialog::fileSelected, this, [guarded](const QString &path) {
        // setText() emits textChanged, which carries the path into m_form.
        if (guarded && !path.isEmpty())
            guarded->setText(path);
    });
    dialog->open();
}

QCoro::Task<> PrintSetup::selectUsbPrinter()
{
    QPointer<PrintSetup> self(this);
    try {
        const std::optional<QString> name = co_await UsbPrinterUtils::instance().selectPrinter();
        // An answer without a name leaves the field as it was; the form may also have closed
        // during the await.
        if (self && name)
            m_usb->setText(*name);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Exception: " << error.what();
    }
}

// Returns true only for a confirmed save. The page closes after a save and also after a refusal,
// and stays open with its edits when a field is invalid or no answer came.
QCoro::Task<bool> PrintSetup::save()
{
    QPointer<PrintSetup> self(this);
    if (!m_printing) {
        // With printing off the fields are locked, so no slot is posted; the switch itself was
        // handled when it was tapped.
        settings_rows::closeOwnPage(this);
        co_return false;
    }
    takeFields();
    const bool isCloud = cloud();
    const std::variant<Json, FieldError> map = slotMap(m_form, isCloud);
    if (const FieldError *error = std::get_if<FieldError>(&map)) {
        // The frame marks the field while the toast names it; typing in the field removes the
        // mark.
        if (FieldFrame *frame = m_frames.value(error->key))
            frame->setErrorText(l10n::tr(QStringLiteral("printPaperSizeInvalid")));
        print_form::failureToast(QStringLiteral("printPaperSizeNotNumber"), l10n::tr(error->label));
        co_return false;
    }
    if (isSavePdfPrinter(m_form, isCloud))
        m_form.printerType = QStringLiteral("System");
    Json body = slotBody(std::get<Json>(map), isCloud, m_slot);
    const print_form::SaveOutcome outcome = co_await print_form::saveAndReRead(state(), std::move(body), QPointer<QWidget>(this));
    // self is checked first, as the form may have been deleted during the await.
    if (!self || outcome == print_form::SaveOutcome::Gone || outcome == print_form::SaveOutcome::NotSent)
        co_return false;
    settings_rows::closeOwnPage(this);
    co_return outcome == print_form::SaveOutcome::Saved;
}
