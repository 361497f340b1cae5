/*
 * Checks the pages that display a PDF or an HTML document, using small documents built in memory.
 * The PDF tests pass a DocumentViewOptions to PdfViewPage, look up its buttons, menus and labels
 * by object name, and confirm that a choice reaches the callbacks of the opener. The HTML tests
 * ask the view itself to load resources and expect a refusal for whatever is not embedded in the
 * page. The large-layout flag is shared by the whole process, so init() resets it before each
 * test.
 */
#include "ui/layouts/adaptive_layout_route.h"
#include "core/localization/localization.h"
#include "ui/screens/help_page.h"
#include "ui/screens/html_view_page.h"
#include "ui/screens/pdf_view_page.h"
#include "core/platform/env_config.h"
#include "ui/widgets/shell/app_bar.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// A small receipt-like PDF of the given number of pages.
QByteArray makePdf(int pages)
{
    // The writer draws into this array through the buffer, so no file is needed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(80, 200), QPageSize::Millimeter));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with a page already open, so newPage() is called only between pages:
        // twice for three pages.
        if (i > 0)
            writer.newPage();
        painter.drawText(200, 400, QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter completes the PDF; returning the bytes before that would give an
    // unfinished document.
    painter.end();
    return bytes;
}

// The menu of one of the page's menu buttons, as its press opens it.
QMenu *menuOf(const QWidget &page, const char *button)
{
    // Gives null when the page has no such button. The menu is found as a child of its button,
    // which keeps the two menus of a page apart.
    const auto *b = page.findChild<QToolButton *>(QLatin1String(button));
    return b ? b->findChild<QMenu *>(QStringLiteral("menu")) : nullptr;
}

} // namespace

class TstDocumentViewers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Address and locale are fixed once for the run, so the results do not depend on the
        // machine's own settings.
        EnvConfig::setForTests({{"MW_DOC_URL", "https://docs.example/esir/"}});
        Localization::instance()->setLocale("en-US");
    }
    void init() { AdaptiveLayoutRoute::setLarge(false); }

    void menusOnlyWhenThereIsSomethingToChoose_data()
    {
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("attachments"); // -1: none given
        QTest::addColumn<bool>("optionsMenu");
        QTest::addColumn<bool>("clip");
        QTest::newRow("nothing") << 0 << -1 << false << false;
        QTest::newRow("empty attachment list") << 2 << 0 << true << false;
        QTest::newRow("both") << 1 << 2 << true << true;
    }
    void menusOnlyWhenThereIsSomethingToChoose()
    {
        QFETCH(int, options);
        QFETCH(int, attachments);
        QFETCH(bool, optionsMenu);
        QFETCH(bool, clip);
        DocumentViewOptions o;
        o.title = "Receipt";
        for (int i = 0; i < options; ++i)
            o.options.append({QStringLiteral("k%1").arg(i), QStringLiteral("Label %1").arg(i)});
        // With -1 the list is left unset; with 0 it is set but empty. Neither may produce a clip
        // button.
        if (attachments >= 0)
            o.attachments = QList<std::optional<QString>>(attachments, QStringLiteral("a"));
        PdfViewPage page(makePdf(1), o);
        QCOMPARE(page.findChild<QToolButton *>("optionsMenu") != nullptr, optionsMenu);
        QCOMPARE(page.findChild<QToolButton *>("attachmentsMenu") != nullptr, clip);
    }

    // Both callbacks write into locals captured by reference, which therefore have to outlive the
    // page; they are declared before it.
    void choicesGoBackToTheOpener()
    {
        QString chosenKey;
        QWidget *chosenContext = nullptr;
        int chosenAttachment = -1;
        DocumentViewOptions o;
        o.title = "E-invoice";
        o.options = {{"print", "Print"}, {"email", "E-mail"}};
        o.onOptionSelected = [&](const QString &key, QWidget *context) {
            chosenKey = key;
            chosenContext = context;
        };
        // The second attachment has no name, so its menu entry falls back to the general word for
        // a document.
        o.attachments = QList<std::optional<QString>>{QStringLiteral("contract.pdf"), std::nullopt};
        o.onAttachmentSelected = [&](int index) { chosenAttachment = index; };
        PdfViewPage page(makePdf(1), o);

        QMenu *attachments = menuOf(page, "attachmentsMenu");
        QCOMPARE(attachments->actions().size(), 2);
        QCOMPARE(attachments->actions()[0]->text(), QStringLiteral("contract.pdf"));
        QCOMPARE(attachments->actions()[1]->text(), l10n::tr("document")); // no id
        attachments->actions()[1]->trigger();
        // The opener gets the position in its own list, so an entry without a name can still be
        // told apart.
        QCOMPARE(chosenAttachment, 1);

        QMenu *options = menuOf(page, "optionsMenu");
        QCOMPARE(options->actions()[1]->text(), QStringLiteral("E-mail"));
        options->actions()[1]->trigger();
        QCOMPARE(chosenKey, QStringLiteral("email"));
        // The context handed over is the viewer page, which the opener can use as the parent of
        // what it opens next.
        QCOMPARE(chosenContext, &page);
    }

    // The button is settled when the page is built: with the large layout on it closes the pane,
    // otherwise it goes back a route. The flag must therefore be set before each constructor.
    void leadingButtonFitsWherePageIsShown()
    {
        DocumentViewOptions o;
        o.title = "x";
        AdaptiveLayoutRoute::setLarge(true);
        PdfViewPage inPane(makePdf(1), o);
        QCOMPARE(inPane.findChild<AppBar *>("documentAppBar")->leading()->property("paneAction").toString(), QStringLiteral("close"));
        AdaptiveLayoutRoute::setLarge(false);
        PdfViewPage asRoute(makePdf(1), o);
        QCOMPARE(asRoute.findChild<AppBar *>("documentAppBar")->leading()->property("paneAction").toString(), QStringLiteral("routeBack"));
    }

    void pagesAreShownAtMostEightTenthsOfTheWindow()
    {
        DocumentViewOptions o;
        o.title = "Report";
        auto *section = new QLabel("sent e-mails");
        o.sentEmailsSection = section;
        PdfViewPage page(makePdf(3), o);
        QVERIFY(page.isReadable());
        QCOMPARE(page.document()->pageCount(), 3);
        auto *view = qobject_cast<QPdfView *>(page.view());
        QVERIFY(view);
        QCOMPARE(view->pageMode(), QPdfView::PageMode::MultiPage);
        page.resize(1000, 800);
        page.show();
        // Geometry and zoom are meaningful only after the window has been laid out, so the test
        // waits until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(section->isVisible());
        QVERIFY(section->geometry().bottom() < page.view()->geometry().top()); // above the document
        const qreal dpi = page.screen()->logicalDotsPerInch();
        // A page size is given in points, 72 to the inch. The 80 mm page is about 227 points,
        // which makes 302 pixels at 96 dpi, so reaching 800 of the 1000 pixels takes a zoom of
        // about 2.65.
        const qreal shownWidth = page.document()->pagePointSize(0).width() * dpi / 72.0 * view->zoomFactor();
        // The extra pixel allows for rounding.
        QVERIFY2(shownWidth <= 0.8 * 1000 + 1, qPrintable(QString::number(shownWidth)));
        // The lower bound: the page comes within 40 pixels of the limit, unless the viewport is
        // narrower and the page already fills it but for 30 pixels.
        QVERIFY(shownWidth > 0.8 * 1000 - 40 || shownWidth >= page.view()->viewport()->width() - 30);
    }

    void brokenPdfShowsAnEmptyViewer()
    {
        DocumentViewOptions o;
        o.title = "x";
        // Bytes that are no PDF must not throw or crash; the page is built all the same and
        // reports itself unreadable.
        PdfViewPage page("not a pdf", o);
        QVERIFY(!page.isReadable());
        page.show(); // nothing to fit, nothing fails
    }

    void htmlViewerOpensNoLinkAndFetchesNothing()
    {
        DocumentViewOptions o;
        o.title = "Receipt";
        const QString png1x1 = QStringLiteral(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        HtmlViewPage page(QStringLiteral("<p>Total <b>100,00</b></p><a href=\"https://evil.example/\">x</a>"
                                         "<img src=\"file:///etc/passwd\"><img src=\"data:image/png;base64,%1\">")
                              .arg(png1x1),
                          o);
        HtmlDocumentView *view = page.controller();
        QVERIFY(!view->openLinks());
        QVERIFY(!view->openExternalLinks());
        QVERIFY(view->toPlainText().contains("100,00"));
        // An invalid QVariant means that nothing was loaded. A local file, a remote picture and a
        // remote style sheet are tried, as a document could name any of them.
        QVERIFY(!view->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isValid());
        QVERIFY(!view->loadResource(QTextDocument::ImageResource, QUrl("https://evil.example/a.png")).isValid());
        QVERIFY(!view->loadResource(QTextDocument::StyleSheetResource, QUrl("https://evil.example/a.css")).isValid());
        // Embedded data is the one source that works: the picture decodes to one pixel by one.
        const QVariant image = view->loadResource(QTextDocument::ImageResource,
                                                  QUrl(QStringLiteral("data:image/png;base64,") + png1x1));
        QCOMPARE(image.value<QImage>().size(), QSize(1, 1));
        QVERIFY(!page.findChild<QToolButton *>("attachmentsMenu"));
    }

    void helpPageIsTitledHelp()
    {
        HelpPage page;
        auto *title = page.findChild<QLabel *>("appBarTitle");
        QCOMPARE(title->text(), l10n::tr("help"));
        // The test does not fix the help text, only that there is some, so the text can change
        // freely.
        QVERIFY(!page.content()->toPlainText().isEmpty());
        QVERIFY(!page.content()->openLinks());
    }
};

QTEST_MAIN(TstDocumentViewers)
#include "tst_document_viewers.moc"
