// The e-mail question: the address check, what is remembered, the formats and the ordered
// attachments, the cancel button, and the answer that comes only after the confirmation.
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "support/widget_parts.h"
#include "ui/dialogs/email_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/screen_factories.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Holds what the dialog's onConfirm callback delivered. The count is needed beside the values: an
// answer without formats or attachments also has an empty choice, so only calls tells it from no
// answer at all.
struct Answer
{
    int calls = 0;
    QString address;
    std::optional<QString> choice;
};

// Presses the middle of the widget with the left button. A null widget fails the check, but
// QVERIFY then returns from this helper alone, so the calling test goes on and needs a check of
// its own when it depends on the press.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

} // namespace

// Each test opens the dialog with open(), works it through its named child widgets and presses
// confirm() to get the question on top. confirmAndAgree() answers that question, and only then
// does onConfirm fill m_answer. Preferences, data service, window and answer are made anew in
// init(), so nothing remembered by one test reaches the next.
class TstEmailDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<MemoryPreferences> m_prefs;
    std::unique_ptr<QWidget> m_window;
    // Shared with the onConfirm callback, which keeps its own reference, so replacing it in init()
    // can't leave a callback writing to freed memory.
    std::shared_ptr<Answer> m_answer;
    // Turns null when the dialog is destroyed, which is how the tests see that a sheet has closed.
    // The helpers below use it unchecked, so they may be called only while a dialog is open.
    QPointer<EmailDialog> m_dialog;

    // Takes the options by value, so a test can pass the same ones twice to see what a second
    // opening shows. An onConfirm set by the caller is overwritten.
    EmailDialog *open(EmailDialog::Options options = {})
    {
        // The callback captures this copy and not the fixture, so an answer goes to the test that
        // opened the dialog, even if m_answer has moved on.
        const std::shared_ptr<Answer> answer = m_answer;
        options.onConfirm = [answer](QString address, std::optional<QString> choice) {
            ++answer->calls;
            answer->address = address;
            answer->choice = choice;
        };
        m_dialog = EmailDialog::open(m_window.get(), std::move(options));
        return m_dialog;
    }

    QLineEdit *address() const { return m_dialog->findChild<QLineEdit *>(QStringLiteral("emailAddress")); }
    QString addressError() const
    {
        return m_dialog->findChild<FieldFrame *>(QStringLiteral("emailAddressFrame"))->errorText();
    }
    // Types through key events, so the field sees the text character by character as from a
    // cashier. It is cleared first because keyClicks adds to what is already there.
    void type(const QString &text)
    {
        address()->setFocus();
        address()->clear();
        QTest::keyClicks(address(), text);
    }
    QCheckBox *attachment(const QString &name) const
    {
        return m_dialog->findChild<QCheckBox *>(QStringLiteral("emailAttachment_") + name);
    }
    // Gives the question only while it is the content of the topmost layer. The dialog stands on a
    // layer too, so the object name is compared; without that, the dialog itself could pass for
    // the question.
    QWidget *question() const
    {
        ModalLayer *top = ModalLayer::topmost(m_window.get());
        return top && top->content() && top->content()->objectName() == u"emailConfirmDialog"
            ? top->content()
            : nullptr;
    }
    // Presses confirm; the question when one opened.
    QWidget *confirm()
    {
        // The question is looked up right after the click, with no waiting, so it has to open
        // within the click itself. A null result means that the dialog refused.
        click(m_dialog->findChild<KitButton *>(QStringLiteral("emailConfirm")));
        return question();
    }
    // Presses confirm and answers the question with yes.
    void confirmAndAgree()
    {
        QWidget *asked = confirm();
        QVERIFY(asked);
        // The spy has to exist before the click, or a signal sent during the click would be missed
        // and the wait below would run out.
        QSignalSpy closed(m_dialog.data(), &EmailDialog::questionClosed);
        click(dialog_parts::confirmButton(asked));
        QTRY_COMPARE(closed.size(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations, so a run stays away from the user's own
        // files.
        QStandardPaths::setTestModeEnabled(true);
        Localization::instance()->setLocale(QStringLiteral("en-US"));
    }

    void init()
    {
        m_prefs = std::make_unique<MemoryPreferences>();
        // The service gets a bare pointer; the fixture goes on owning the preferences and must
        // keep them for as long as the service uses them.
        DataService::install(std::make_unique<DataService>(m_prefs.get()));
        m_answer = std::make_shared<Answer>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
        // In this layout the sheet closes after a confirmed answer, which the tests that wait for
        // m_dialog to become null rely on.
        AdaptiveLayoutRoute::setLarge(false);
    }

    void cleanup()
    {
        m_window.reset();
    }

    void addressIsCheckedAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blank at the end") << QStringLiteral("ana@example.com ") << false;
        QTest::newRow("blank at the start") << QStringLiteral(" ana@example.com") << false;
        QTest::newRow("no top-level domain") << QStringLiteral("ana@example") << false;
        QTest::newRow("two at signs") << QStringLiteral("ana@b@example.com") << false;
        QTest::newRow("good") << QStringLiteral("ana.petrovic@example.co.rs") << true;
        // A blank is allowed inside a quoted local part, so a check that refuses every blank would
        // fail this row.
        QTest::newRow("quoted local part") << QStringLiteral("\"ana p\"@example.com") << true;
    }
    void addressIsCheckedAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        open();
        QVERIFY(m_dialog);
        type(typed);
        QWidget *asked = confirm();
        QCOMPARE(bool(asked), accepted);
        // A null QString equals an empty one, so an accepted row only asks that the frame shows no
        // error text.
        QCOMPARE(addressError(), accepted ? QString() : l10n::tr(QStringLiteral("errorEmailFormat")));
        if (asked)
            QCOMPARE(dialog_parts::text(asked),
                     l10n::tr(QStringLiteral("confirmEmail"), {{QStringLiteral("p"), typed}}));
        QVERIFY(m_dialog); // a refusal keeps the dialog with what was typed
        QCOMPARE(address()->text(), typed);
        QCOMPARE(m_answer->calls, 0);
    }

    void rememberedAddressOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("remember") << true;
        QTest::newRow("do not remember") << false;
    }
    // Runs the whole path twice with the same options: the first pass may store the address, and
    // the second opening shows what came of it. The empty preference is compared as nullopt, so
    // storing an empty string would fail too.
    void rememberedAddressOnlyWhenAsked()
    {
        QFETCH(bool, remember);
        EmailDialog::Options options;
        options.rememberAddress = remember;
        open(options);
        type(QStringLiteral("ana@example.com"));
        confirmAndAgree();
        QCOMPARE(m_answer->calls, 1);
        QCOMPARE(m_prefs->getString(QStringLiteral("lastSendEmailAdr")),
                 remember ? std::optional<QString>(QStringLiteral("ana@example.com")) : std::nullopt);
        // From here m_dialog, and with it address(), means the newly opened dialog.
        open(options);
        QCOMPARE(address()->text(), remember ? QStringLiteral("ana@example.com") : QString());
    }

    void formatStartsFromTheRememberedOneWhenOffered_data()
    {
        QTest::addColumn<QString>("remembered"); // "" = none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("answered");
        QTest::newRow("remembered pdf") << "pdf" << "PDF" << "pdf";
        // The remembered "csv" is not among the offered xlsx and pdf, so the first offered one is
        // selected: the box shows "XLSX" and the answer is "xlsx".
        QTest::newRow("no longer offered") << "csv" << "XLSX" << "xlsx";
        QTest::newRow("none remembered") << "" << "XLSX" << "xlsx";
    }
    // The box shows the format in capitals, while the answer and the preference keep the
    // lower-case key, hence the separate columns for the two.
    void formatStartsFromTheRememberedOneWhenOffered()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, shown);
        QFETCH(QString, answered);
        if (!remembered.isEmpty())
            m_prefs->setString(QStringLiteral("lastSendEmailFormat"), remembered);
        EmailDialog::Options options;
        options.rememberAddress = true;
        options.confirmTextKey = QStringLiteral("sendInventoryConfirm");
        options.formats = {QStringLiteral("xlsx"), QStringLiteral("pdf")};
        open(options);
        auto *formats = m_dialog->findChild<QComboBox *>(QStringLiteral("emailFormat"));
        QCOMPARE(formats->currentText(), shown);
        type(QStringLiteral("ana@example.com"));
        QWidget *asked = confirm();
        QVERIFY(asked);
        QCOMPARE(dialog_parts::text(asked), l10n::tr(QStringLiteral("sendInventoryConfirm"),
                                                     {{QStringLiteral("p"), QStringLiteral("ana@example.com")}}));
        click(dialog_parts::confirmButton(asked));
        QTRY_COMPARE(m_answer->calls, 1);
        QCOMPARE(m_answer->address, QStringLiteral("ana@example.com"));
        QCOMPARE(m_answer->choice, std::optional<QString>(answered));
        // The confirmed format replaces the remembered one: in the "csv" row the preference ends
        // as "xlsx".
        QCOMPARE(m_prefs->getString(QStringLiteral("lastSendEmailFormat")),
                 std::optional<QString>(answered));
    }

    // The first attachment offered starts ticked. Unticking pdf leaves none, then ticking xml and
    // pdf gives "xml,pdf", although they were offered as pdf, xml. The answer thus follows the
    // ticks and not the options.
    void attachmentsAnswerInTheOrderTheyWereTicked()
    {
        EmailDialog::Options options;
        options.attachments = {QStringLiteral("pdf"), QStringLiteral("xml")};
        open(options);
        auto *error = m_dialog->findChild<QLabel *>(QStringLiteral("emailAttachmentError"));
        QVERIFY(attachment("pdf")->isChecked());
        QVERIFY(!attachment("xml")->isChecked());
        QCOMPARE(attachment("xml")->text(), QStringLiteral("XML"));
        QVERIFY(!error->isVisibleTo(m_dialog));

        // Unticking the only one says so at once, before any confirm.
        click(attachment("pdf"));
        QVERIFY(error->isVisibleTo(m_dialog));
        QCOMPARE(error->text(), l10n::tr(QStringLiteral("emailAttachmentRequired")));
        type(QStringLiteral("ana@example.com"));
        // The address is good here, so the missing attachment alone keeps the question from
        // opening.
        QVERIFY(!confirm());

        click(attachment("xml"));
        QVERIFY(!error->isVisibleTo(m_dialog));
        click(attachment("pdf"));
        confirmAndAgree();
        QCOMPARE(m_answer->choice, std::optional<QString>(QStringLiteral("xml,pdf")));
    }

    void cancelEmptiesOnlyTheAddress()
    {
        EmailDialog::Options options;
        options.formats = {QStringLiteral("xlsx"), QStringLiteral("pdf")};
        open(options);
        type(QStringLiteral("ana@example.com"));
        auto *formats = m_dialog->findChild<QComboBox *>(QStringLiteral("emailFormat"));
        // One step down moves from xlsx, the first entry, to pdf, so the check after cancel can
        // tell a kept choice from a reset one.
        QTest::keyClick(formats, Qt::Key_Down);
        click(m_dialog->findChild<KitButton *>(QStringLiteral("emailCancel")));
        QCOMPARE(address()->text(), QString());
        QCOMPARE(formats->currentText(), QStringLiteral("PDF"));
        QVERIFY(m_dialog && m_dialog->isVisible());
        QCOMPARE(m_answer->calls, 0);
    }

    // Goes through the question twice on one dialog, first declined and then agreed to, to show
    // that a refusal leaves the dialog usable and sends no answer.
    void answerComesOnlyAfterTheQuestionIsConfirmed()
    {
        open(); // as the bill panel opens it: no formats, no attachments
        type(QStringLiteral("ana@example.com"));
        // Declining closes only the question.
        QWidget *asked = confirm();
        QVERIFY(asked);
        QCOMPARE(m_answer->calls, 0);
        QSignalSpy closed(m_dialog.data(), &EmailDialog::questionClosed);
        click(dialog_parts::cancelButton(asked));
        QTRY_COMPARE(closed.size(), 1);
        // The signal's first argument tells how the question ended; false stands for declined.
        QCOMPARE(closed.at(0).at(0).toBool(), false);
        QVERIFY(!question());
        QVERIFY(m_dialog && m_dialog->isVisible());
        QCOMPARE(m_answer->calls, 0);

        confirmAndAgree();
        QCOMPARE(m_answer->calls, 1);
        QCOMPARE(m_answer->address, QStringLiteral("ana@example.com"));
        // With neither formats nor attachments offered there is nothing to choose, so the choice
        // is nullopt and not an empty string.
        QCOMPARE(m_answer->choice, std::nullopt);
        QVERIFY(!m_prefs->getString(QStringLiteral("lastSendEmailAdr")));
        QVERIFY(!m_prefs->getString(QStringLiteral("lastSendEmailFormat")));
        // Outside the large layout the sheet has closed.
        QTRY_VERIFY(!m_dialog);
    }

    void buyerPickerOnlyWithTheBuyerList()
    {
        open();
        QVERIFY(!m_dialog->findChild<KitButton *>(QStringLiteral("emailClientSearch")));

        // A stand-in for the buyer list that answers through the dialog's invokable hook.
        auto catalog = std::make_shared<ScreenCatalog>();
        // The page keeps the pickerTarget route argument as a property, so the test can reach the
        // object that is to receive the picked address.
        catalog->add(screens::kClients, [](const ScreenArgs &args) -> QWidget * {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("clientsPicker"));
            page->setProperty("target", args.routeArguments.value(QStringLiteral("pickerTarget")));
            return page;
        });
        // The first dialog has to be gone before the second opens, because the lookups below
        // search the whole window by object name.
        ModalLayer::closeTopmost(m_window.get());
        QTRY_VERIFY(!m_dialog);
        EmailDialog::Options options;
        options.screens = catalog;
        options.formats = {QStringLiteral("xlsx"), QStringLiteral("pdf")};
        open(options);
        // PDF is not the starting format, so finding it again at the end shows that the trip to
        // the picker left the rest of the dialog alone.
        QTest::keyClick(m_dialog->findChild<QComboBox *>(QStringLiteral("emailFormat")), Qt::Key_Down);
        type(QStringLiteral("old@example.com"));
        click(m_dialog->findChild<KitButton *>(QStringLiteral("emailClientSearch")));
        QWidget *picker = m_window->findChild<QWidget *>(QStringLiteral("clientsPicker"));
        QVERIFY(picker);
        QObject *target = picker->property("target").value<QObject *>();
        QCOMPARE(target, m_dialog.data());
        // The method is found by name at run time. A rename or another argument type would still
        // compile, and only the false result would show it.
        QVERIFY(QMetaObject::invokeMethod(target, "takePickedEmail",
                                          Q_ARG(QString, QStringLiteral("kupac@example.com"))));
        QCOMPARE(address()->text(), QStringLiteral("kupac@example.com"));
        // Taking the address also closes the picker; its removal may need the event loop, so the
        // check polls.
        QTRY_VERIFY(!m_window->findChild<QWidget *>(QStringLiteral("clientsPicker")));
        QVERIFY(m_dialog && m_dialog->isVisible());
        QCOMPARE(m_dialog->findChild<QComboBox *>(QStringLiteral("emailFormat"))->currentText(),
                 QStringLiteral("PDF"));
    }
};

QTEST_MAIN(TstEmailDialog)
#include "tst_email_dialog.moc"
