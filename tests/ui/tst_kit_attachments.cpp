// The e-invoice attachments and the colour picker as a cashier uses them: which files are
// taken, what is refused with which toast, the list reported after each change, and the dot
// that is marked.
#include "core/localization/localization.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/add_attachments.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/my_color_picker.h"
#include "support/scripted_file_chooser.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A file that starts with head and is size bytes long; the rest is a hole that takes no
// disk and is never written.
QString makeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &head, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // An empty path means the file could not be opened, which the data-driven test checks for
    // before it goes on.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Cutting head to size keeps the file exactly size bytes long even if head is longer. For
    // notes.pdf both are 15, so the whole text is written and the resize adds nothing.
    file.write(head.left(size));
    file.resize(size);
    return path;
}

const QByteArray kPdfHead = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

} // namespace

// Fixture that drives the real widgets with mouse clicks. init() gives each test, and each data
// row, its own window, preferences, data service and scripted chooser, while the temporary
// directory is shared by the whole run. Most attachment tests go through makeAttachments() and
// pick(), then look at the changed signal, the row labels and the toast.
class TstKitAttachments : public QObject
{
    Q_OBJECT

private:
    // Owned by this fixture although it is a raw pointer: the installed DataService only receives
    // the address, so cleanup() has to delete it after that service has been replaced.
    MemoryPreferences *m_prefs = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ScriptedFileChooser> m_chooser;
    QTemporaryDir m_dir;

    // The window becomes the parent and deletes the widget in cleanup(). It needs the layout that
    // init() put on the window.
    AddAttachments *makeAttachments()
    {
        auto *attachments = new AddAttachments(m_window.get());
        m_window->layout()->addWidget(attachments);
        // The window is on screen already, so the new child is shown explicitly and can be clicked
        // without waiting for the event loop.
        attachments->show();
        return attachments;
    }

    // Presses the add button and picks the file when the chooser asks.
    bool pick(AddAttachments *attachments, const QString &path)
    {
        // Returns true when the click made the chooser ask exactly once. That says nothing about
        // the file being accepted, so refused files give true as well; a missing or disabled
        // button gives false without a click.
        auto *add = attachments->findChild<KitButton *>(QStringLiteral("addAttachment"));
        if (!add || !add->isEnabled())
            return false;
        // The answer is set before the click, since the chooser may be asked while the click is
        // still being handled.
        m_chooser->answerWith(path);
        // The count runs on through a test that picks several files, so only the difference made
        // by this click is compared.
        const int asked = m_chooser->asks();
        QTest::mouseClick(add, Qt::LeftButton);
        return m_chooser->asks() == asked + 1;
    }

    // findChildren also returns hidden widgets, so a removed row must have left the object tree,
    // not just the screen, for its label to be missing here.
    QStringList rowLabels(const AddAttachments *attachments) const
    {
        QStringList labels;
        for (auto *label : attachments->findChildren<QLabel *>(QStringLiteral("attachmentLabel")))
            labels << label->text();
        return labels;
    }

    ToastMessenger *toasts() const { return ToastMessenger::of(m_window.get()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init()
    {
        // Runs before every data row too. The preferences come first because the service is built
        // on them, and the window is registered as modal root only once it is exposed.
        m_prefs = new MemoryPreferences;
        m_chooser = std::make_unique<ScriptedFileChooser>();
        DataService::install(std::make_unique<DataService>(m_prefs));
        m_window = std::make_unique<QWidget>();
        new QVBoxLayout(m_window.get());
        m_window->resize(600, 500);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }
    void cleanup()
    {
        // The widgets go first, while the chooser and the data service they may use still exist.
        m_window.reset();
        m_chooser.reset();
        // A service without preferences takes over, so that the installed one does not point to
        // m_prefs when it is deleted on the next line.
        DataService::install(std::make_unique<DataService>(nullptr));
        delete m_prefs;
    }

    void pickedFileIsTakenOrRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("toastMs");
        const QString tooLarge = l10n::tr(QStringLiteral("eInvoice_fileSizeLimit"), {{"p", "25"}});
        QTest::newRow("small PDF") << "invoice.pdf" << kPdfHead << qint64(4096) << true << "" << 0;
        // The limit counts decimal megabytes and includes its end: 25 x 1,000,000 bytes pass, and
        // the next row with one byte more is refused.
        QTest::newRow("exactly 25 MB") << "exact.pdf" << kPdfHead << qint64(25'000'000) << true << "" << 0;
        QTest::newRow("one byte over 25 MB")
            << "over.pdf" << kPdfHead << qint64(25'000'001) << false << tooLarge << 30'000;
        // Refused by its size alone: reading it first would take seconds and 2 GB.
        QTest::newRow("2 GB") << "huge.pdf" << kPdfHead << qint64(2'000'000'000) << false << tooLarge
                              << 30'000;
        // The name ends in .pdf and the size is tiny, so only the content can be the reason for
        // the refusal.
        QTest::newRow("not a PDF") << "notes.pdf" << QByteArray("just some text\n") << qint64(15)
                                   << false << l10n::tr(QStringLiteral("attachmentNotPdf"))
                                   << kToastDefaultMs;
    }
    void pickedFileIsTakenOrRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        QFETCH(QString, toast);
        QFETCH(int, toastMs);
        const QString path = makeFile(m_dir, name, head, size);
        QVERIFY(!path.isEmpty());

        AddAttachments *attachments = makeAttachments();
        QSignalSpy changed(attachments, &AddAttachments::changed);
        QVERIFY(pick(attachments, path));

        if (taken) {
            // The report may come after the click has returned, hence the waiting form. The signal
            // carries the whole list, not just the new file.
            QTRY_COMPARE(changed.count(), 1);
            const QStringList reported = changed.first().first().toStringList();
            QCOMPARE(reported.size(), 1);
            QCOMPARE(QByteArray::fromBase64(reported.first().toLatin1()).size(), size);
            // Decoding also accepts text without padding, so the padding is checked by length. For
            // 4096 bytes, 1365 full groups and one byte over give 1366 x 4 = 5464 characters.
            QVERIFY(reported.first().size() % 4 == 0);
            QCOMPARE(rowLabels(attachments), QStringList{l10n::tr(QStringLiteral("document")) + " 1"});
            QCOMPARE(toasts()->currentText(), QString());
        } else {
            // Waiting for the toast first gives the checks below their meaning: the decision has
            // been made by the time no signal and no row are expected.
            QTRY_COMPARE(toasts()->currentText(), toast);
            QCOMPARE(toasts()->currentDuration(), toastMs);
            QCOMPARE(toasts()->currentColor(), toastColor(ToastType::Error));
            QCOMPARE(changed.count(), 0);
            QVERIFY(attachments->attachments().isEmpty());
            QVERIFY(rowLabels(attachments).isEmpty());
        }
        // Removed per row to keep the shared directory small. After a failed check this is not
        // reached, and the file stays until m_dir is destroyed.
        QFile::remove(path);
    }

    void threeAttachmentsAtMostAndRemovingRenumbers()
    {
        const QString path = makeFile(m_dir, QStringLiteral("a.pdf"), kPdfHead + "a", 100);
        AddAttachments *attachments = makeAttachments();
        QSignalSpy changed(attachments, &AddAttachments::changed);
        // The same file is picked each time and counts as a new attachment each time. Each round
        // waits for its own report before the next click.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(pick(attachments, path));
            QTRY_COMPARE(changed.count(), i);
        }
        auto *add = attachments->findChild<KitButton *>(QStringLiteral("addAttachment"));
        QVERIFY(!add->isEnabled());
        // The fourth file cannot be offered at all.
        QVERIFY(!pick(attachments, path));

        const QString doc = l10n::tr(QStringLiteral("document"));
        QCOMPARE(rowLabels(attachments), (QStringList{doc + " 1", doc + " 2", doc + " 3"}));
        auto removes = attachments->findChildren<QToolButton *>(QStringLiteral("attachmentRemove"));
        QCOMPARE(removes.size(), 3);
        // The middle one is removed, so the labels 1 and 3 that remain must become 1 and 2:
        // numbers follow the position, not the order of adding. The change is expected as soon as
        // the click returns.
        QTest::mouseClick(removes.at(1), Qt::LeftButton);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(changed.last().first().toStringList().size(), 2);
        QCOMPARE(rowLabels(attachments), (QStringList{doc + " 1", doc + " 2"}));
        QVERIFY(add->isEnabled());
    }

    void startsFromTheEInvoiceBeingPrepared()
    {
        EInvoice draft;
        Attachments withData;
        withData.id = QStringLiteral("1");
        withData.data = QStringLiteral("JVBERi0xLjQK");
        Attachments withoutData;
        withoutData.id = QStringLiteral("2");
        draft.attachments = {withData, withoutData};
        // The draft has to be on the bill before the widget is made, because the widget is checked
        // straight after its creation. An attachment without data keeps its place as an empty
        // string and gets a row.
        DataService::instance()->bill()->setEInvoice(draft);

        AddAttachments *attachments = makeAttachments();
        QCOMPARE(attachments->attachments(), (QStringList{QStringLiteral("JVBERi0xLjQK"), QString()}));
        QCOMPARE(rowLabels(attachments).size(), 2);
    }

    void fileChosenAfterTheFormClosedIsDropped()
    {
        const QString path = makeFile(m_dir, QStringLiteral("late.pdf"), kPdfHead, 200);
        QPointer<AddAttachments> attachments = makeAttachments();
        QSignalSpy changed(attachments.data(), &AddAttachments::changed);
        // Keeps the chooser's question open until answer() is called, which leaves time to delete
        // the widget in between.
        m_chooser->hold();
        QTest::mouseClick(attachments->findChild<KitButton *>(QStringLiteral("addAttachment")),
                          Qt::LeftButton);
        QCOMPARE(m_chooser->asks(), 1);
        delete attachments.data();
        m_chooser->answer(path);
        // Lets anything queued by the late answer run, so that the two checks below would notice
        // it. The spy outlives the deleted sender and can still be read.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(toasts()->currentText(), QString());
    }

    void colourPickerLaysOutAndMarks()
    {
        QList<QColor> colours;
        // Hues 0 to 330 in steps of 30 make twelve different colours, so a reported colour
        // identifies one dot.
        for (int i = 0; i < 12; ++i)
            colours << QColor::fromHsv(i * 30, 200, 220);
        auto *picker = new MyColorPicker(colours, colours.at(2), m_window.get());
        picker->setFixedWidth(300);
        m_window->layout()->addWidget(picker);
        QSignalSpy changed(picker, &MyColorPicker::colorChanged);
        QTRY_COMPARE(picker->columns(), 6);
        QCOMPARE(picker->height(), MyColorPicker::kHeight);
        QCOMPARE(picker->pickedColor(), colours.at(2));
        auto *grid = picker->findChild<QWidget *>(QStringLiteral("colorDotGrid"));
        QVERIFY(grid);
        // Two rows of 6: the 8th dot starts the second row.
        QVERIFY(picker->dotCenter(7).y() > picker->dotCenter(5).y());
        // With 6 columns, index 7 is 6 + 1 and therefore sits below index 1.
        QCOMPARE(picker->dotCenter(7).x(), picker->dotCenter(1).x());

        QTest::mouseClick(grid, Qt::LeftButton, {}, picker->dotCenter(7));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().first().value<QColor>(), colours.at(7));
        QCOMPARE(picker->pickedColor(), colours.at(7));
        // The colour marked already is reported again.
        QTest::mouseClick(grid, Qt::LeftButton, {}, picker->dotCenter(7));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().value<QColor>(), colours.at(7));
    }

    void colourColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The rows agree with width / 52 rounded up: 300 gives 5.8 and so 6, 52 gives exactly 1,
        // 53 already needs 2, and 520 gives 10.
        QTest::newRow("300") << 300 << 6;
        QTest::newRow("52") << 52 << 1;
        QTest::newRow("53") << 53 << 2;
        QTest::newRow("520") << 520 << 10;
    }
    void colourColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(MyColorPicker::columnsFor(width), columns);
    }
};

QTEST_MAIN(TstKitAttachments)
#include "tst_kit_attachments.moc"
