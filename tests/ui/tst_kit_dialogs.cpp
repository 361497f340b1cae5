// Layers, dialogs, sheets and overlays as a cashier meets them: what opens, what it shows,
// what a press does, and that nothing underneath can be touched meanwhile.
#include "ui/layouts/adaptive_layout_route.h"
#include "core/localization/localization.h"
#include "core/platform/env_config.h"
#include "ui/dialogs/file_format_dialog.h"
#include "ui/utils/help_navigation.h"
#include "ui/dialogs/kit_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/select_dialog.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/primitives/checkbox_list.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/close_indicator.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/dialogs/modal_sheet.h"
#include "ui/dialogs/report_progress_dialog.h"
#include "ui/widgets/primitives/select_field.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "support/widget_parts.h"

#include <QLineEdit>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QBackingStore>
#include <QPainter>
#include <QWindow>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

// Records the addresses handed to the system instead of opening a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they arrived. A test waits for the list to fill and then reads it, so
    // one catcher serves one test.
    QList<QUrl> urls;
public Q_SLOTS:
    // Called by name: QDesktopServices::setUrlHandler gets the string "open" and looks the method
    // up through the meta-object. It must therefore stay a slot that takes a single QUrl, and
    // renaming it means changing that string too.
    void open(const QUrl &url) { urls.append(url); }
};

// Which choice of a confirmation dialog a row takes.
enum class Press { Confirm, Extra, Cancel, Beside };
// The data tables store Press values in QVariant, through addColumn<Press> and QFETCH, and that
// needs the type declared to the meta-type system at global scope before its first use in a table.
Q_DECLARE_METATYPE(Press)

static KitButton *buttonFor(const QWidget *dialog, Press press)
{
    // Beside stands for a tap outside the card, so no button belongs to it and the result is
    // nullptr. A test with such a row has to handle it before clicking, as fileFormatChoice does
    // by clicking the layer itself.
    switch (press) {
    case Press::Confirm:
        return dialog_parts::confirmButton(dialog);
    case Press::Extra:
        // value(0) gives nullptr for a dialog without extra actions, where first() would assert on
        // the empty list.
        return dialog_parts::extraButtons(dialog).value(0);
    case Press::Cancel:
        return dialog_parts::cancelButton(dialog);
    case Press::Beside:
        break;
    }
    return nullptr;
}

// Counts its paint events and keeps where it was painted.
class PaintCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int paints = 0;
    // The union of all painted regions, in this widget's own coordinates. The test lets the widget
    // fill the window, so the region can be compared with rectangles measured in the window.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        painted += event->region();
    }
};

// Counts the paint events of the widgets it watches.
class PaintWatch : public QObject
{
public:
    int paints = 0;

protected:
    // Counts the event before it is delivered and then lets it pass, so the watched widget still
    // paints. For an item view the filter belongs on the viewport, because that is the widget
    // which receives the paint events.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// What a window shows where a widget of its own window lies: that part of its backing
// store (the layers' window covers the window, so the place is the same in both).
static QImage shownPart(QWidget *window, QWidget *widget)
{
    // Widgets only post an update request when something on them changes. Sending the pending ones
    // now brings the backing store up to date before it is copied; without this the picture could
    // be one change behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // The cast is unchecked and holds where the platform's backing store paints into a QImage. The
    // rectangle below is in widget coordinates while copy() counts image pixels, so the two agree
    // at a device pixel ratio of one.
    const auto *drawn = static_cast<const QImage *>(window->backingStore()->paintDevice());
    // Measured in the widget's own window, not in the window passed in. That lets a caller pass
    // the layers' window together with a widget that lives in the window underneath it.
    const QRect area(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    // One fixed format on both sides: images that differ only in format or in an unused alpha byte
    // would otherwise compare as different.
    return drawn->copy(area).convertToFormat(QImage::Format_RGB32);
}

// The window's palette with the same colours for inactive windows, as the theme gives.
static void alikeWhenInactive(QWidget *window)
{
    // Opening a dimmed layer moves the activation to another window. With different inactive
    // colours the window below would repaint or change its look for that reason alone, and the
    // tests that count paints or compare pixels would measure it.
    QPalette palette = window->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        palette.setBrush(QPalette::Inactive, QPalette::ColorRole(role),
                         palette.brush(QPalette::Active, QPalette::ColorRole(role)));
    window->setPalette(palette);
}

// Counts the style changes of the widgets it watches.
class StyleChangeCounter : public QObject
{
public:
    int count = 0;

protected:
    // Returning false lets the event go on to the widget, so watching does not change how it is
    // styled.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

// Most tests have the same shape: freshWindow builds a window, a small coroutine opens a dialog
// and stores its outcome through pointers, QTest presses something, and a QTRY macro runs the
// event loop until the outcome is in. Assertions without QTRY check what must be true at once,
// before the event loop has run again.
class TstKitDialogs : public QObject
{
    Q_OBJECT

private:
    // Owns the widgets placed in it, m_under included. freshWindow replaces it and cleanup
    // destroys it, so no test sees a window of the one before.
    std::unique_ptr<QWidget> m_window;
    QPushButton *m_under = nullptr;

    // To be called before anything touches m_window or m_under. It waits for the window to become
    // active because focusWidget() and the focus checks depend on an active window, and it then
    // registers the window as the root, which is where a dialog opened without a context goes.
    void freshWindow(QSize size = {800, 600})
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        m_under = new QPushButton(QStringLiteral("under"), m_window.get());
        m_under->setGeometry(10, 10, 120, 44);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }

    // Finds the single T below the window, at any depth, and gives nullptr both for none and for
    // several. The tests use it for dialogs that the called function creates itself, and negate it
    // to show that none is there.
    template<typename T>
    T *only()
    {
        const auto found = m_window->findChildren<T *>();
        return found.size() == 1 ? found.first() : nullptr;
    }

    // A QCoro task starts running when it is called, so on return the dialog is already open and
    // the coroutine is waiting for its answer. The task object is dropped and the coroutine
    // carries on by itself. It writes through the pointers later, so they must outlive the wait;
    // done is set last, so a true done means that result is valid.
    static QCoro::Task<> openYesNo(QWidget *context, YesNoDialog *dialog, int *result, bool *done)
    {
        *result = co_await kit::openDialog(context, dialog);
        *done = true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        timeouts::setScaleForTests(0.01);
        // Set once for the whole run, as helpAddresses and the help icon test build on this
        // address. A test that removes the configuration has to put the same value back.
        EnvConfig::setForTests({{QStringLiteral("MW_DOC_URL"), QStringLiteral("https://docs.example/esir/")}});
    }
    // Runs after every test function and every data row, also after a failed one. The layout route
    // keeps its state in statics, so a row that chose the large layout would otherwise decide how
    // the next test opens its pages.
    void cleanup()
    {
        m_window.reset();
        AdaptiveLayoutRoute::setLarge(false);
        AdaptiveLayoutRoute::setSelectedMenu(0);
    }

    // --- the layer underneath everything
    void layerKeepsInputFromWhatLiesBelow()
    {
        freshWindow();
        // The spy is in place before the dialog opens, so its count covers the whole test: two
        // blocked presses and, at the end, one that goes through.
        QSignalSpy underClicks(m_under, &QPushButton::clicked);
        auto *dialog = new YesNoDialog({});
        int result = -1;
        bool done = false;
        openYesNo(m_window.get(), dialog, &result, &done);
        QVERIFY(dialog->isVisible());
        // QTest hands the event straight to the widget, whatever lies over it on the screen. The
        // layer therefore has to stop the input itself; covering the button would not be enough
        // for this check to pass.
        QTest::mouseClick(m_under, Qt::LeftButton);
        QTest::keyClick(m_under, Qt::Key_Space);
        QCOMPARE(underClicks.count(), 0);
        // Even the focus that code below takes comes back to the dialog.
        m_under->setFocus();
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        // Escape closes a dialog as going back does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Waiting for done instead of for the dialog to vanish makes sure the coroutine has
        // resumed and stored the result that the next line reads.
        QTRY_VERIFY(done);
        QCOMPARE(result, int(QDialog::Rejected));
        // The layer leaves the list through the event loop. Only then must input reach the window
        // again, and the click that follows brings the count to exactly one.
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        QTest::mouseClick(m_under, Qt::LeftButton);
        QCOMPARE(underClicks.count(), 1);
    }

    // Keys work on a card in the window as in a dialog window: Enter presses the focused
    // button, and the focus goes back to where it was once the card has closed.
    void enterPressesTheFocusedButtonAndFocusReturnsBelow()
    {
        freshWindow();
        // Gives the focus a known place to return to; without it the last check of the test would
        // have nothing to compare with.
        m_under->setFocus();
        auto *dialog = new KitDialog;
        auto *accept = new KitButton(QStringLiteral("OK"));
        dialog->body()->addWidget(accept);
        QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
        int result = -1;
        bool done = false;
        // The lambda captures nothing and gets everything as parameters. Parameters are copied
        // into the coroutine's frame, while captures would belong to the temporary lambda, which
        // is gone at the end of this statement, long before the dialog answers.
        [](QWidget *context, QDialog *d, int *r, bool *f) -> QCoro::Task<> {
            *r = co_await kit::openDialog(context, d);
            *f = true;
        }(m_window.get(), dialog, &result, &done);
        QTRY_COMPARE(QApplication::focusWidget(), accept);
        QTest::keyClick(accept, Qt::Key_Return);
        QTRY_VERIFY(done);
        QCOMPARE(result, int(QDialog::Accepted));
        QTRY_COMPARE(QApplication::focusWidget(), m_under);
    }

    void closingALayerPaintsBelowOnlyWhatItMust_data()
    {
        QTest::addColumn<bool>("dimmed");
        QTest::newRow("dimmed: nothing it covered is painted") << true;
        QTest::newRow("not dimmed: what it covered is painted once") << false;
    }
    // A dimmed layer stands in a window of its own: the window below has gone on painting
    // itself, so nothing the dialog covered is painted when it closes (only the button that
    // gets its focus back), and a list beside it is painted neither when the dialog opens nor
    // when it closes (an item view repaints all of itself when its window is activated or
    // deactivated). A layer that does not dim is in the window: what lies below is
    // painted once when it closes, and not again when its closed layer is deleted
    // afterwards (that painted the whole window a second time).
    void closingALayerPaintsBelowOnlyWhatItMust()
    {
        QFETCH(bool, dimmed);
        freshWindow();
        alikeWhenInactive(m_window.get());
        auto *below = new PaintCounter(m_window.get());
        // The counter fills the window and lies behind its siblings, so any part of the window
        // that is painted afresh shows up in it, and its coordinates are the window's.
        below->setGeometry(m_window->rect());
        below->show();
        below->lower();
        auto *list = new QListView(m_window.get());
        list->setGeometry(10, m_window->height() - 110, 150, 100);
        list->show();
        PaintWatch listPaints;
        list->viewport()->installEventFilter(&listPaints);
        // The first painting of a new window has to be over before anything is counted, or it
        // would be charged to the layer.
        QTRY_VERIFY(below->paints > 0 && listPaints.paints > 0);
        // Reset before the dialog opens, so the list is checked over opening and closing together.
        // The counter behind it is reset only once the dialog is up, and so covers the closing
        // alone.
        listPaints.paints = 0;
        auto *dialog = new YesNoDialog({});
        ModalLayer::Options options;
        // The scrim decides where the layer lives: with a transparent one it stays inside the
        // window, otherwise it gets a window of its own. The comparison of the two windows a few
        // lines below proves that the row really took its branch.
        if (!dimmed)
            options.scrim = Qt::transparent;
        QPointer<ModalLayer> layer = ModalLayer::open(m_window.get(), dialog, options);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(layer->window() != m_window.get(), dimmed);
        // Finishes all painting that the opening caused, both the pending update requests and what
        // the event loop still holds, so that it cannot leak into the counts taken from here on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        // Taken while the dialog still exists. The layer covers the window, so a rectangle in the
        // layer's coordinates is also right for the widget below.
        const QRect covered(dialog->mapTo(layer, QPoint(0, 0)), dialog->size());
        below->paints = 0;
        below->painted = {};
        QTest::mouseClick(dialog_parts::confirmButton(dialog), Qt::LeftButton);
        // Closing comes in two steps: the layer first counts as closed and is deleted later. The
        // paints after the first step are kept in atClose and must not have grown once the guarded
        // pointer has turned null.
        QTRY_VERIFY(layer->isClosed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        const int atClose = below->paints;
        QTRY_VERIFY(!layer);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        QCOMPARE(below->paints, atClose);
        if (dimmed) {
            QCOMPARE(listPaints.paints, 0);
            QVERIFY(!below->painted.intersects(covered));
            // The button's rectangle is taken out because the focus returns to it and draws it
            // again. Whatever is left in the region would be a repaint that the closing caused
            // without need.
            QVERIFY((below->painted - m_under->geometry()).isEmpty());
        } else {
            QVERIFY(below->painted.contains(covered));
        }
    }

    void whatChangedBelowShowsOnceTheLayerHasClosed_data()
    {
        // The numbers build on each other in the test: 0 keeps the default options, 1 makes the
        // scrim transparent, 2 and above fill the window as a sheet does, and 3 also puts a dialog
        // on top of that sheet.
        QTest::addColumn<int>("kind");
        QTest::newRow("dimmed dialog") << 0;
        QTest::newRow("dialog that does not dim") << 1;
        QTest::newRow("sheet") << 2;
        QTest::newRow("dialog over a sheet") << 3;
    }
    // A widget below that changed while a layer was open (the edited bill line, the totals,
    // a clock) shows its new state in what the window shows once the layers have gone.
    void whatChangedBelowShowsOnceTheLayerHasClosed()
    {
        QFETCH(int, kind);
        freshWindow();
        auto *total = new QLabel(QStringLiteral("Укупно: 58,50"), m_window.get());
        total->setGeometry(200, 300, 300, 40);
        // With a background of its own the label looks the same whether it is painted as part of
        // the window or grabbed alone, which the comparison at the end needs.
        total->setAutoFillBackground(true);
        total->show();
        QTRY_VERIFY(total->isVisible());
        ModalLayer::Options options;
        if (kind == 1)
            options.scrim = Qt::transparent;
        if (kind >= 2)
            options.placement = ModalLayer::Placement::Fill;
        QList<QPointer<ModalLayer>> layers;
        layers.append(ModalLayer::open(m_window.get(), new QLabel(QStringLiteral("first")), options));
        // The context is the content of the first layer, not the window. The new layer must still
        // count as one of the same window, since closeTopmost is asked with the window and has to
        // find it first.
        if (kind == 3)
            layers.append(ModalLayer::open(layers.first()->content(), new YesNoDialog({}), {}));
        // The layers are fully drawn before the text changes. Otherwise the change could be part
        // of the same painting as the opening, and the test would not show that a later change
        // gets through.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        total->setText(QStringLiteral("Укупно: 117,00"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        // Layers go from the top down, one at a time. Each is awaited until it is deleted before
        // the next is closed, so every round starts from a settled state.
        while (!layers.isEmpty()) {
            QPointer<ModalLayer> top = layers.takeLast();
            QVERIFY(ModalLayer::closeTopmost(m_window.get()));
            QTRY_VERIFY(!top);
        }
        QVERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        // With no layer left the surface is the window itself again, so what is read below is
        // really what the user sees.
        QCOMPARE(ModalLayer::surfaceFor(m_window.get()), m_window.get());
        // grab() renders the label afresh and so gives what it should look like. The other side is
        // read from the backing store and holds what was really drawn; a stale picture there would
        // keep the old amount and fail.
        const QImage expected = total->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_COMPARE(shownPart(m_window.get(), total), expected);
    }

    // Keys the window system still sends to the window below once a dialog is up (it moves
    // its focus later, or with no window manager only when asked) reach the dialog, and
    // keys still sent to the layers' window after it has gone reach the window.
    void keysFollowTheLayersWhereverTheWindowSystemSendsThem()
    {
        freshWindow();
        alikeWhenInactive(m_window.get());
        auto *entry = new QLineEdit(m_window.get());
        entry->setGeometry(10, 60, 200, 44);
        entry->show();
        entry->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), entry);
        auto *dialog = new KitDialog;
        auto *field = new QLineEdit;
        dialog->body()->addWidget(field);
        QPointer<ModalLayer> layer = ModalLayer::open(m_window.get(), dialog, {});
        // At once, before the window system answers.
        QCOMPARE(QApplication::focusWidget(), field);
        // Kept beyond the life of the layer, because keys are sent to it again at the end. This
        // relies on the layers' window staying when its last layer goes, which the test about
        // following the window shows as well: it is hidden, not deleted.
        QWindow *layerWindow = layer->window()->windowHandle();
        QVERIFY(layerWindow && layerWindow != m_window->windowHandle());
        // Sent to the native window and not to a widget, so the key takes the path of a real one
        // and the application decides who gets it. One letter goes to each window, and "ab" shows
        // that both arrive in the dialog's field and in order.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_A);
        QTest::keyClick(layerWindow, Qt::Key_B);
        QTRY_COMPARE(field->text(), QStringLiteral("ab"));
        QCOMPARE(entry->text(), QString());
        dialog->reject();
        QTRY_VERIFY(!layer);
        // No waiting here: by the time the layer has been deleted the focus must already be back,
        // or the next key typed could be lost.
        QCOMPARE(QApplication::focusWidget(), entry);
        QTest::keyClick(layerWindow, Qt::Key_C);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_D);
        QTRY_COMPARE(entry->text(), QStringLiteral("cd"));
    }

    // The dimmed picture under a layer has the pixels that painting its scrim over the
    // window gives, for every channel value and for each scrim the kit uses.
    void theScrimDimsTheWindowAsPaintingItOverWould_data()
    {
        QTest::addColumn<QColor>("scrim");
        // The default comes from the options themselves, so this row follows if the kit's standard
        // scrim changes; the others are written out.
        QTest::newRow("dialogs") << ModalLayer::Options().scrim;
        QTest::newRow("loading") << QColor(0, 0, 0, 100);
        QTest::newRow("modal") << QColor(0, 0, 0, 80);
        // A coloured scrim treats each channel differently. At half strength a blue of 0 becomes
        // 200 * 128 / 255, about 100, while a red of 255 falls to about 137, so mixed-up channels
        // would show.
        QTest::newRow("tinted half") << QColor(20, 40, 200, 128);
        // With full alpha nothing of the window may show through, and every pixel becomes the
        // scrim's own colour.
        QTest::newRow("opaque") << QColor(30, 30, 30);
    }

    void theScrimDimsTheWindowAsPaintingItOverWould()
    {
        QFETCH(QColor, scrim);
        freshWindow();
        QImage pattern(256, 256, QImage::Format_RGB32);
        // Red runs through 0 to 255 along x and green along y, and blue wraps round so that it
        // also takes every value: at x 10, y 20 it is 70 + 60 = 130. Rounding that is off by one
        // for a single value would show somewhere in the picture.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                pattern.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) % 256));
        auto *below = new QLabel(m_window.get());
        below->setPixmap(QPixmap::fromImage(pattern));
        below->setGeometry(0, 60, 256, 256);
        below->show();
        // The pattern must first stand in the window unchanged, otherwise a difference found later
        // might come from the label and not from the dimming.
        QTRY_COMPARE(shownPart(m_window.get(), below), pattern);
        QImage expected = pattern;
        // The painter is a temporary and ends with this statement, so the drawing is complete
        // before the image is compared.
        QPainter(&expected).fillRect(expected.rect(), scrim);
        auto *content = new QWidget;
        // Small enough to stay clear of the pattern: centred in the 800 pixel wide window it spans
        // x 350 to 449, while the pattern ends at x 255. The comparison therefore sees nothing but
        // the dimmed window.
        content->setFixedSize(100, 100);
        ModalLayer::Options options;
        options.scrim = scrim;
        QPointer<ModalLayer> layer = ModalLayer::open(m_window.get(), content, options);
        QWidget *surface = ModalLayer::surfaceFor(m_window.get());
        QVERIFY(surface != m_window.get());
        QTRY_COMPARE(shownPart(surface, below), expected);
        layer->dismiss();
        QTRY_VERIFY(!layer);
    }

    // The layers' window covers the window exactly, also after the window moved or grew,
    // and what is on it is laid out again for the new size. It shows the window dimmed as
    // it was when the dialog opened, before the focus left the field below.
    void theLayersWindowFollowsTheWindow()
    {
        freshWindow({600, 500});
        alikeWhenInactive(m_window.get());
        auto *entry = new QLineEdit(m_window.get());
        entry->setGeometry(10, 440, 200, 44);
        entry->show();
        entry->setFocus();
        QTRY_VERIFY(entry->hasFocus());
        // Taken while the field still has the focus, so the expected picture holds the look of a
        // focused field. If the window were captured after the focus had moved, the comparison
        // below would fail.
        QImage expected = shownPart(m_window.get(), entry);
        QPainter(&expected).fillRect(expected.rect(), ModalLayer::Options().scrim);
        auto *dialog = new YesNoDialog({});
        QPointer<ModalLayer> layer = ModalLayer::open(m_window.get(), dialog, {});
        QWidget *surface = ModalLayer::surfaceFor(m_window.get());
        // Several rounds give a late repaint the chance to reach the picture. Comparing right away
        // could pass before such a repaint had been drawn.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        QVERIFY(!entry->hasFocus());
        QCOMPARE(shownPart(surface, entry), expected);
        QVERIFY(surface != m_window.get());
        // The layers' window is top-level, so its geometry is in screen coordinates and the
        // window's corner has to be mapped to the screen for the comparison.
        QCOMPARE(surface->geometry(), QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
        m_window->move(m_window->pos() + QPoint(30, 20));
        m_window->resize(900, 700);
        QTRY_COMPARE(surface->geometry(), QRect(m_window->mapToGlobal(QPoint(0, 0)), QSize(900, 700)));
        QTRY_COMPARE(layer->size(), QSize(900, 700));
        // Both centres are in the layer's coordinates. The card has to move when the layer grows
        // from 600 by 500 to 900 by 700; one that kept its old place would be off by 150 and 100
        // pixels.
        QTRY_COMPARE(dialog->geometry().center(), layer->rect().center());
        ModalLayer::closeTopmost(m_window.get());
        QTRY_VERIFY(!layer);
        QVERIFY(!surface->isVisible());
    }

    // A dialog built right on its layer is shown, answers and closes as one moved there, and
    // is not styled again on the way (that restyled every field of the line editor).
    void aDialogBuiltOnItsLayerIsStyledOnce()
    {
        // Under an application style sheet, as in the program, a moved widget is restyled.
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        const QString sheet = app->styleSheet();
        // Declared right after the old sheet is read, so it is put back on every way out, also
        // when a QVERIFY returns early. A sheet left behind would be seen by the tests that
        // follow.
        const auto restore = qScopeGuard([app, sheet] { app->setStyleSheet(sheet); });
        app->setStyleSheet(QStringLiteral("QPushButton { padding: 4px; }"));
        freshWindow();
        m_under->setFocus();
        StyleChangeCounter styleChanges;
        QWidget *parentSeen = nullptr;
        int layersWhileBuilding = -1;
        KitButton *accept = nullptr;
        // Handed to openDialog in place of a finished dialog. It is called with the layer as the
        // parent and notes what it sees at that moment, which the checks below compare with the
        // state once the dialog is open.
        std::function<QDialog *(QWidget *)> build = [&](QWidget *parent) {
            parentSeen = parent;
            layersWhileBuilding = int(ModalLayer::layersOf(m_window.get()).size());
            auto *dialog = new KitDialog(parent);
            accept = new KitButton(QStringLiteral("OK"));
            dialog->body()->addWidget(accept);
            QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
            // The first styling is forced here, before the filters go in. What is counted
            // afterwards can therefore only be a second styling, which a move to another parent
            // would bring.
            dialog->ensurePolished();
            accept->ensurePolished();
            dialog->installEventFilter(&styleChanges);
            accept->installEventFilter(&styleChanges);
            return dialog;
        };
        int result = -1;
        bool done = false;
        [](QWidget *context, std::function<QDialog *(QWidget *)> b, int *r, bool *f) -> QCoro::Task<> {
            *r = co_await kit::openDialog(context, std::move(b));
            *f = true;
        }(m_window.get(), build, &result, &done);
        // The factory runs inside the call above, up to the coroutine's first wait, so the button
        // exists now without any event loop having run.
        QVERIFY(accept);
        ModalLayer *layer = ModalLayer::enclosing(accept);
        QVERIFY(layer);
        QCOMPARE(parentSeen, layer);
        // Not yet a layer while it is being built: nothing is kept from input meanwhile.
        QCOMPARE(layersWhileBuilding, 0);
        QVERIFY(accept->isVisible());
        // The button sits in the layer, yet the window reported for it is the one the dialog was
        // opened for. Something opened from inside a dialog finds its way to the right window by
        // this.
        QCOMPARE(ModalLayer::windowFor(accept), m_window.get());
        QTRY_COMPARE(QApplication::focusWidget(), accept);
        QCOMPARE(styleChanges.count, 0);
        QTest::keyClick(accept, Qt::Key_Return);
        QTRY_VERIFY(done);
        QCOMPARE(result, int(QDialog::Accepted));
        QTRY_COMPARE(QApplication::focusWidget(), m_under);
    }

    void windowTornDownUnderOpenLayersEndsEveryWait()
    {
        // The layers and their dialogs die with the window, children first; each wait
        // still ends, as rejected, and nothing reaches a layer that is already gone.
        freshWindow();
        // Rejected is 0 and Accepted is 1, so -1 shows that no answer was stored. The checks below
        // can therefore tell a wait that ended as rejected from one that never wrote anything.
        int r1 = -1, r2 = -1;
        bool d1 = false, d2 = false;
        openYesNo(m_window.get(), new YesNoDialog({}), &r1, &d1);
        openYesNo(m_window.get(), new YesNoDialog({}), &r2, &d2);
        // Destroys the window while both coroutines are still waiting. Their variables stay in
        // scope until the waits have ended, as the coroutines write to them when they resume.
        m_window.reset();
        QTRY_VERIFY(d1 && d2);
        QCOMPARE(r1, int(QDialog::Rejected));
        QCOMPARE(r2, int(QDialog::Rejected));
    }

    void closingTheTopmostLayerUncoversTheOneBelow()
    {
        freshWindow();
        auto *lower = new YesNoDialog({.text = QStringLiteral("lower")});
        auto *upper = new YesNoDialog({.text = QStringLiteral("upper")});
        int r1 = -1, r2 = -1;
        bool d1 = false, d2 = false;
        openYesNo(m_window.get(), lower, &r1, &d1);
        openYesNo(nullptr, upper, &r2, &d2); // no context: the root window
        // Two layers on the same window prove that the dialog without a context went to the window
        // that freshWindow registered as the root.
        QCOMPARE(ModalLayer::layersOf(m_window.get()).size(), 2);
        QTest::mouseClick(dialog_parts::confirmButton(lower), Qt::LeftButton); // covered: nothing
        QVERIFY(dialog_parts::confirmButton(lower)->isEnabled()); // not pressed
        QVERIFY(ModalLayer::closeTopmost(m_window.get()));
        QTRY_VERIFY(d2);
        // Only the upper wait has ended. The lower dialog has to stay open and must take the same
        // click that it ignored while it was covered.
        QVERIFY(!d1);
        QTest::mouseClick(dialog_parts::confirmButton(lower), Qt::LeftButton);
        QTRY_VERIFY(d1);
        QCOMPARE(r1, int(QDialog::Accepted));
    }

    // --- yes/no
    void yesNoDefaults()
    {
        freshWindow();
        auto *dialog = new YesNoDialog({});
        int result = -1;
        bool done = false;
        openYesNo(m_window.get(), dialog, &result, &done);
        QCOMPARE(dialog_parts::text(dialog), l10n::tr(QStringLiteral("areYouSure")));
        // The list comes in display order with the confirming button first, and the index checks
        // here and in the wrapping test below depend on that.
        const auto buttons = dialog_parts::buttons(dialog);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->text(), l10n::tr(QStringLiteral("confirm")));
        QCOMPARE(buttons[1]->text(), l10n::tr(QStringLiteral("back")));
        for (KitButton *b : buttons)
            QCOMPARE(b->size(), QSize(220, 44));
        QCOMPARE(buttons[0]->iconName(), QStringLiteral("check"));
        // Side by side on a wide window.
        QCOMPARE(buttons[0]->y(), buttons[1]->y());
        dialog->reject();
        QTRY_VERIFY(done);
    }

    void yesNoButtonsRunOnce_data()
    {
        // The columns say which button is pressed, whether confirming keeps the dialog open, the
        // one callback that must have run, and whether the dialog is gone afterwards.
        QTest::addColumn<Press>("press");
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<QString>("ran");
        QTest::addColumn<bool>("closed");
        QTest::newRow("confirm closes, then runs") << Press::Confirm << false << "confirm" << true;
        QTest::newRow("confirm kept open") << Press::Confirm << true << "confirm" << false;
        QTest::newRow("extra does not close") << Press::Extra << false << "extra" << false;
        QTest::newRow("cancel runs, then closes") << Press::Cancel << false << "cancel" << true;
    }
    void yesNoButtonsRunOnce()
    {
        QFETCH(Press, press);
        QFETCH(bool, keepOpen);
        QFETCH(QString, ran);
        QFETCH(bool, closed);
        freshWindow();
        QStringList runs;
        // Starts as true, so the later check passes only if the callback ran and found the dialog
        // already hidden.
        bool visibleWhenConfirmRan = true;
        // Declared before it is created because the callback captures the variable by reference
        // and reads it when the button is pressed, when it points to the finished dialog.
        YesNoDialog *dialog = nullptr;
        dialog = new YesNoDialog(
            {.onConfirm =
                 [&] {
                     runs << QStringLiteral("confirm");
                     visibleWhenConfirmRan = dialog->isVisible();
                 },
             .keepOpenOnConfirm = keepOpen,
             .extraActions = {{QStringLiteral("Print"), {}, [&] { runs << QStringLiteral("extra"); }}},
             .onCancel = [&] { runs << QStringLiteral("cancel"); }});
        int result = -1;
        bool done = false;
        openYesNo(m_window.get(), dialog, &result, &done);
        KitButton *button = buttonFor(dialog, press);
        // A double press: the second one meets disabled buttons.
        QTest::mouseDClick(button, Qt::LeftButton);
        // Together with the double click above this makes several presses in a row, and the list
        // must still hold a single entry. If a button were disabled only after its callback, a
        // second run would show up here.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, QStringList{ran});
        if (press == Press::Confirm && !keepOpen)
            QVERIFY(!visibleWhenConfirmRan);
        // All buttons are off, not just the pressed one, so a confirmed dialog cannot be cancelled
        // as well. The buttons of a closing dialog can still be asked here because no event loop
        // has run since the press.
        for (KitButton *b : dialog_parts::buttons(dialog))
            QVERIFY(!b->isEnabled());
        if (closed) {
            QTRY_VERIFY(done);
        } else {
            QTest::qWait(10); // nothing closes it afterwards
            QVERIFY(!done);
        }
        // Once the wait has ended the dialog may be deleted, so the pointer is cleared for the
        // closed case. For the kept-open case the test closes the dialog itself, so that the
        // coroutine ends while result and done still exist.
        if (!closed)
            QVERIFY(dialog->isVisible());
        else
            dialog = nullptr;
        if (dialog)
            dialog->reject();
        QTRY_VERIFY(done);
    }

    void yesNoWithoutCancelAndNarrowWindowWraps()
    {
        // Two buttons of 220 pixels need 440, more than the 420 of this window, so the second has
        // to go on a row of its own.
        freshWindow({420, 600});
        auto *lone = new YesNoDialog({.hideCancel = true});
        QCOMPARE(dialog_parts::buttons(lone).size(), 1);
        // This dialog was never opened, so no layer or window owns it and the test has to delete
        // it.
        delete lone;
        auto *dialog = new YesNoDialog({.extraActions = {{QStringLiteral("XML"), {}, {}}}});
        int result = -1;
        bool done = false;
        openYesNo(m_window.get(), dialog, &result, &done);
        const auto buttons = dialog_parts::buttons(dialog);
        QCOMPARE(buttons.size(), 3);
        QVERIFY(buttons[1]->y() > buttons[0]->y());
        QVERIFY(dialog->geometry().right() < 420);
        dialog->reject();
        QTRY_VERIFY(done);
    }

    void fileFormatChoice_data()
    {
        QTest::addColumn<Press>("how");
        // An empty optional means that no format was chosen. Going back and tapping beside the
        // card must both give it, so a caller has one case to check.
        QTest::addColumn<std::optional<QString>>("result");
        QTest::newRow("pdf") << Press::Confirm << std::optional<QString>(QStringLiteral("pdf"));
        QTest::newRow("xml") << Press::Extra << std::optional<QString>(QStringLiteral("xml"));
        QTest::newRow("back") << Press::Cancel << std::optional<QString>();
        QTest::newRow("tap beside") << Press::Beside << std::optional<QString>();
    }
    void fileFormatChoice()
    {
        QFETCH(Press, how);
        QFETCH(std::optional<QString>, result);
        freshWindow();
        // A value that no row expects. It tells an empty result written by the coroutine from a
        // variable that was never written.
        std::optional<QString> got = QStringLiteral("unset");
        bool done = false;
        auto run = [](QWidget *w, std::optional<QString> *out, bool *d) -> QCoro::Task<> {
            *out = co_await showFileFormatDialog(w);
            *d = true;
        };
        run(m_window.get(), &got, &done);
        auto *dialog = only<YesNoDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::text(dialog), l10n::tr(QStringLiteral("selectFileFormat")));
        QCOMPARE(dialog_parts::confirmButton(dialog)->text(), QStringLiteral("PDF"));
        QCOMPARE(dialog_parts::extraButtons(dialog).first()->text(), QStringLiteral("XML"));
        // The point 3, 3 lies in the corner of the layer, far from the centred card, so the click
        // lands on the layer itself. buttonFor has no button for this case and would give nullptr.
        if (how == Press::Beside)
            QTest::mouseClick(ModalLayer::topmost(m_window.get()), Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::mouseClick(buttonFor(dialog, how), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(got, result);
    }

    // --- selection
    void selectDialogOutlinesTheSelectedKey_data()
    {
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QList<int>>("outlined");
        QTest::newRow("a key") << std::optional<QString>(QStringLiteral("PDV-RS-11")) << QList<int>{1};
        QTest::newRow("a key nobody has") << std::optional<QString>(QStringLiteral("nope")) << QList<int>{};
        // An empty selection is compared like any key, so it matches the row whose key is empty
        // too. Row 0 is that row, hence the outline on it and not on none.
        QTest::newRow("nothing selected: rows without a key") << std::optional<QString>() << QList<int>{0};
    }
    void selectDialogOutlinesTheSelectedKey()
    {
        QFETCH(std::optional<QString>, selected);
        QFETCH(QList<int>, outlined);
        freshWindow({600, 500});
        QList<SelectRow> rows = {{std::nullopt, QStringLiteral("none")},
                                 {QStringLiteral("PDV-RS-11"), QStringLiteral("Article 11")},
                                 {QStringLiteral("PDV-RS-24"), std::nullopt}};
        int picked = -1;
        bool done = false;
        auto run = [](QWidget *w, QList<SelectRow> r, int *p, std::optional<QString> s, bool *d) -> QCoro::Task<> {
            co_await showSelectRows(w, r, [p](int i) { *p = i; }, s, QStringLiteral("Reason"));
            *d = true;
        };
        run(m_window.get(), rows, &picked, selected, &done);
        auto *dialog = only<SelectDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->outlinedRows(), outlined);
        QCOMPARE(dialog->list()->model()->index(0, 0).data(Qt::UserRole + 1).toString(),
                 QStringLiteral("Izaberi"));
        // A 600-pixel window: the list is 80 % of it.
        QCOMPARE(dialog->list()->width(), 480);
        // Three quarters of the window's height: 500 * 0.75 = 375.
        QCOMPARE(dialog->list()->height(), 375);
        // Index 2 is the last of the three rows, the one without a text. visualRect gives viewport
        // coordinates, which is why the click goes to the viewport and not to the list. The index
        // handed back must count in the rows as the caller passed them.
        const QRect second = dialog->list()->visualRect(dialog->list()->model()->index(2, 0));
        QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_VERIFY(done);
        QCOMPARE(picked, 2);
    }

    void selectDialogWidthForWideWindows()
    {
        QCOMPARE(SelectDialog::listSizeFor({1200, 800}), QSize(500, 600));
        // The two widths around the limit: at 749 the list takes 80 %, 599.2 cut to 599, and from
        // 750 on it is 500 wide whatever the window. The height stays at three quarters in both,
        // 400 giving 300.
        QCOMPARE(SelectDialog::listSizeFor({749, 400}), QSize(599, 300));
        QCOMPARE(SelectDialog::listSizeFor({750, 400}), QSize(500, 300));
    }

    void selectFieldShowsAddOrEditAndOpensTheDialog()
    {
        freshWindow();
        std::optional<QString> chosen;
        // Declared first and filled afterwards, because the callback uses the field that it is
        // itself passed to. The callback runs only on a choice, when the pointer is set.
        SelectField *field = nullptr;
        field = new SelectField({.items = {{QStringLiteral("A"), QStringLiteral("first")},
                                           {QStringLiteral("B"), QStringLiteral("second")}},
                                 .onSelect = [&](int i) {
                                     chosen = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
                                     // The callback hands the choice back to the field, and the
                                     // changed button label and the shown key checked below follow
                                     // from it.
                                     field->setSelected(chosen);
                                 },
                                 .selected = std::nullopt,
                                 .title = QStringLiteral("Pick"),
                                 .addLabel = QStringLiteral("Add"),
                                 .editLabel = QStringLiteral("Change")},
                                m_window.get());
        field->setGeometry(0, 100, 500, 80);
        field->show();
        QCOMPARE(field->findChild<KitButton *>("selectFieldButton")->text(), QStringLiteral("Add"));
        QCOMPARE(field->findChild<QLabel *>("selectFieldChoice")->text(), QString());
        QTest::mouseClick(field->findChild<KitButton *>("selectFieldButton"), Qt::LeftButton);
        auto *dialog = only<SelectDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Pick"));
        const QRect row = dialog->list()->visualRect(dialog->list()->model()->index(1, 0));
        QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, row.center());
        // Checked without waiting: the callback runs within the click, while the layer may take
        // until the end of the test to go.
        QCOMPARE(chosen, std::optional<QString>(QStringLiteral("B")));
        QCOMPARE(field->findChild<KitButton *>("selectFieldButton")->text(), QStringLiteral("Change"));
        // The field shows the key of the chosen row, not its longer text "second".
        QCOMPARE(field->findChild<QLabel *>("selectFieldChoice")->text(), QStringLiteral("B"));
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
    }

    void checkboxListChangesTheCallersMapsInPlace()
    {
        freshWindow();
        auto a = std::make_shared<QVariantMap>(QVariantMap{{"label", "Cash"}, {"isChecked", false}});
        // This map leaves out isChecked and has a number as its label. A missing mark counts as
        // unchecked, and the number is shown as the text "42".
        auto b = std::make_shared<QVariantMap>(QVariantMap{{"label", 42}});
        QList<CheckboxList::Items> calls;
        auto *list = new CheckboxList({a, b}, [&](const CheckboxList::Items &items) { calls << items; },
                                      Qt::Vertical, m_window.get());
        list->setGeometry(0, 100, 400, 200);
        list->show();
        QCOMPARE(list->findChildren<QCheckBox *>("checkboxListBox")[1]->text(), QStringLiteral("42"));
        QVERIFY(!list->findChildren<QCheckBox *>("checkboxListBox")[1]->isChecked());
        QTest::mouseClick(list->findChildren<QCheckBox *>("checkboxListBox")[0], Qt::LeftButton);
        QCOMPARE(a->value("isChecked").toBool(), true);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].size(), 2);
        // The list handed to the callback holds the very same map objects, not copies. Code that
        // keeps one of these pointers therefore sees each change the user makes.
        QCOMPARE(calls[0][0].get(), a.get());
        QVERIFY(list->findChildren<QCheckBox *>("checkboxListBox")[0]->isChecked());
        QTest::mouseClick(list->findChildren<QCheckBox *>("checkboxListBox")[1], Qt::LeftButton);
        QCOMPARE(b->value("isChecked").toBool(), true);
        QCOMPARE(calls.size(), 2);
    }

    // --- sheets and the pane
    void myModalChoosesPaneOrSheet_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("menu");
        QTest::addColumn<bool>("asModalOnLarge");
        // The pane is used only when the layout is large, the menu is not the sales one and no
        // modal was asked for. Each of the other rows turns one of these conditions round and must
        // give a sheet.
        QTest::addColumn<bool>("pane");
        QTest::newRow("large, sales menu: sheet") << true << 0 << false << false;
        QTest::newRow("large, reports: pane") << true << 2 << false << true;
        QTest::newRow("large, reports, asked modal: sheet") << true << 2 << true << false;
        QTest::newRow("small, reports: sheet") << false << 2 << false << false;
    }
    void myModalChoosesPaneOrSheet()
    {
        QFETCH(bool, large);
        QFETCH(int, menu);
        QFETCH(bool, asModalOnLarge);
        QFETCH(bool, pane);
        freshWindow();
        AdaptiveLayoutRoute::setLarge(large);
        AdaptiveLayoutRoute::setSelectedMenu(menu);
        // The history is shared by all tests and is not emptied between them, so only the growth
        // from here on says anything.
        const auto before = AdaptiveLayoutRoute::history().size();
        int closes = 0;
        bool done = false;
        auto run = [](QWidget *w, QWidget *page, MyModalOptions o, bool *d) -> QCoro::Task<> {
            co_await myModal(w, page, std::move(o));
            *d = true;
        };
        auto *page = new QLabel(QStringLiteral("page"));
        run(m_window.get(), page, {.asModalOnLarge = asModalOnLarge, .onClose = [&] { ++closes; }}, &done);
        if (pane) {
            // A page in the pane is not waited for: the call has finished at once and onClose has
            // not run. With a sheet the call ends only when the sheet has closed.
            QVERIFY(done);
            QCOMPARE(AdaptiveLayoutRoute::history().size(), before + 1);
            QCOMPARE(AdaptiveLayoutRoute::history().last().page.data(), page);
            QVERIFY(!only<ModalSheet>());
            // In the pane case the test still has to delete the page itself; in the other case the
            // sheet has become its ancestor and takes it along.
            delete page;
        } else {
            auto *sheet = only<ModalSheet>();
            QVERIFY(sheet);
            QVERIFY(!done);
            QTRY_COMPARE(sheet->geometry(), m_window->rect());
            QVERIFY(sheet->isAncestorOf(page));
            // Clicks in the middle of the drawn bar, in the indicator's own coordinates, and not
            // just somewhere on the indicator's wider area.
            QTest::mouseClick(sheet->findChild<CloseIndicator *>("sheetCloseIndicator"), Qt::LeftButton, {},
                              sheet->findChild<CloseIndicator *>("sheetCloseIndicator")->barRect().center());
            QTRY_VERIFY(done);
        }
        QCOMPARE(closes, pane ? 0 : 1);
    }

    void sheetClosesByEscapeAndRunsOnCloseOnce()
    {
        freshWindow();
        int closes = 0;
        bool done = false;
        auto run = [](QWidget *w, int *c, bool *d) -> QCoro::Task<> {
            co_await myModal(w, new QLabel(QStringLiteral("form")), {.onClose = [c] { ++*c; }});
            *d = true;
        };
        run(m_window.get(), &closes, &done);
        QVERIFY(only<ModalSheet>());
        // The sheet holds only a label, so there may be no focused widget at all. The key then
        // goes to the window below, and Escape has to close the sheet from there too.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get(),
                        Qt::Key_Escape);
        QTRY_VERIFY(done);
        QCOMPARE(closes, 1);
    }

    void sheetHeaderWithAndWithoutHelp()
    {
        freshWindow();
        auto run = [](QWidget *w, MyModalOptions o) -> QCoro::Task<> {
            co_await myModal(w, new QLabel(QStringLiteral("page")), std::move(o));
        };
        run(m_window.get(), {.anchor = QStringLiteral("lager")});
        auto *sheet = only<ModalSheet>();
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->y(), 0);
        QVERIFY(sheet->findChild<HelpIcon *>("sheetHelp"));
        QCOMPARE(sheet->findChild<HelpIcon *>("sheetHelp")->width(), 54);
        // The indicator is told the width of the help button, 54, so that it can keep its bar
        // centred over the sheet and not over the space left of the button.
        QCOMPARE(sheet->findChild<CloseIndicator *>("sheetCloseIndicator")->helpInset(), 54);
        // The handle stays centred across the sheet; the help button sits at the right.
        const QRect bar = sheet->findChild<CloseIndicator *>("sheetCloseIndicator")->barRect().translated(sheet->findChild<CloseIndicator *>("sheetCloseIndicator")->pos());
        // QRect::center rounds down. In a sheet 800 wide the first and last columns are 0 and 799,
        // which gives 399, one less than half the width; for 801 it is exactly 400.
        QCOMPARE(bar.center().x(), sheet->width() / 2 - (sheet->width() % 2 ? 0 : 1));
        QCOMPARE(sheet->findChild<HelpIcon *>("sheetHelp")->geometry().right(), sheet->width() - 1);
        QVERIFY(sheet->findChild<QScrollArea *>("sheetScroll"));
        ModalLayer::closeTopmost(m_window.get());
        QTRY_VERIFY(!only<ModalSheet>());

        // Without an anchor there is no help button and so no inset, and a page that is not
        // scrollable gets no scroll area around it. Both differ from the sheet above, where
        // scrolling was left at its default.
        run(m_window.get(), {.isScrollable = false});
        sheet = only<ModalSheet>();
        QVERIFY(sheet);
        QVERIFY(!sheet->findChild<HelpIcon *>("sheetHelp"));
        QVERIFY(!sheet->findChild<QScrollArea *>("sheetScroll"));
        QCOMPARE(sheet->findChild<CloseIndicator *>("sheetCloseIndicator")->helpInset(), 0);
        ModalLayer::closeTopmost(m_window.get());
    }

    // --- help
    void helpAddresses_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("address");
        QTest::newRow("anchor") << "lager" << "https://docs.example/esir/index.html#lager";
        QTest::newRow("https address") << "https://example.org/a" << "https://example.org/a";
        QTest::newRow("http address") << "http://example.org/a" << "http://example.org/a";
        // The prefix is compared with its case. Text that starts with capitals is not taken as an
        // address but put behind the manual's own address like any anchor.
        QTest::newRow("capital prefix is an anchor")
            << "HTTPS://x" << "https://docs.example/esir/index.html#HTTPS://x";
    }
    void helpAddresses()
    {
        QFETCH(QString, value);
        QFETCH(QString, address);
        QCOMPARE(helpAddress(value), QUrl(address));
    }

    void helpIconHandsTheManualToTheSystem()
    {
        freshWindow();
        UrlCatcher catcher;
        // From here on every https address opened in this process goes to the catcher. The handler
        // has to be removed again before the catcher, a local object, goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        auto *icon = new HelpIcon(QStringLiteral("kase"), m_window.get());
        icon->show();
        QTest::mouseClick(icon, Qt::LeftButton);
        QTRY_COMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first(), QUrl(QStringLiteral("https://docs.example/esir/index.html#kase")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void helpWithoutConfigurationFails()
    {
        EnvConfig::unloadForTests();
        QVERIFY_THROWS_EXCEPTION(ConfigError, helpAddress(QStringLiteral("lager")));
        // Puts back what initTestCase set, since that runs only once and later tests would find no
        // configuration.
        EnvConfig::setForTests({{QStringLiteral("MW_DOC_URL"), QStringLiteral("https://docs.example/esir/")}});
    }

    // --- the loading overlay
    void overlayShowTwiceHideOnce()
    {
        freshWindow();
        auto overlay = LoadingOverlay::of(m_window.get());
        overlay.show();
        // Showing is not counted: a second show adds no layer, and the single hide below is enough
        // to take the overlay away.
        overlay.show();
        QCOMPARE(ModalLayer::layersOf(m_window.get()).size(), 1);
        QVERIFY(only<CircularProgress>());
        QSignalSpy clicks(m_under, &QPushButton::clicked);
        QTest::mouseClick(m_under, Qt::LeftButton);
        // An overlay is not a dialog that the user may dismiss, so Escape must leave it standing;
        // isShown is checked right after.
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(overlay.isShown());
        overlay.hide();
        QVERIFY(!overlay.isShown());
        // No waiting here. Hiding takes effect at once, so code that hides the overlay can go on
        // with the window directly.
        QVERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        // Hiding an overlay that is already hidden must do nothing, so callers need not keep track
        // of its state.
        overlay.hide();
    }

    void overlayDuringHidesOnSuccessAndFailure_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("success") << false;
        QTest::newRow("failure") << true;
    }
    void overlayDuringHidesOnSuccessAndFailure()
    {
        QFETCH(bool, fails);
        freshWindow();
        // The task starts as soon as it is called, before the overlay exists, and is still waiting
        // on its timer when the overlay receives it. The timer is a local of the coroutine and
        // lives in its frame until the wait is over.
        auto call = [](bool f) -> QCoro::Task<int> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(30);
            co_await timer;
            if (f)
                throw std::runtime_error("middleware gone");
            co_return 7;
        };
        int value = 0;
        QString failure;
        bool done = false;
        bool shownWhileRunning = false;
        // The exception comes out of the wait on during() and is caught here, inside the
        // coroutine. It has to be: the task is dropped by the test, so nobody outside would ever
        // see it.
        auto run = [](QWidget *w, QCoro::Task<int> t, int *v, QString *f, bool *d) -> QCoro::Task<> {
            auto overlay = LoadingOverlay::of(w, QStringLiteral("Saving…"));
            try {
                *v = co_await overlay.during(std::move(t));
            } catch (const std::runtime_error &e) {
                *f = QString::fromUtf8(e.what());
            }
            *d = true;
        };
        run(m_window.get(), call(fails), &value, &failure, &done);
        shownWhileRunning = ModalLayer::layersOf(m_window.get()).size() == 1;
        QVERIFY(shownWhileRunning);
        auto *message = m_window->findChild<QLabel *>(QStringLiteral("loaderMessage"));
        QVERIFY(message);
        QCOMPARE(message->text(), QStringLiteral("Saving…"));
        QTRY_VERIFY(done);
        // Checked right after done without another wait: during() has to hide the overlay before
        // it hands on the value or the exception.
        QVERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        QCOMPARE(value, fails ? 0 : 7);
        QCOMPARE(failure, fails ? QStringLiteral("middleware gone") : QString());
    }

    void overlayHideClosesItsOwnLayerNotADialogAboveIt()
    {
        freshWindow();
        auto overlay = LoadingOverlay::of(m_window.get());
        overlay.show();
        auto *alert = new YesNoDialog({.text = QStringLiteral("printer offline")});
        int result = -1;
        bool done = false;
        openYesNo(m_window.get(), alert, &result, &done);
        // The overlay lies below the alert at this point. Taking away the topmost layer instead
        // would close a message that the cashier has not yet read, so the overlay has to remember
        // its own layer.
        overlay.hide();
        QCOMPARE(ModalLayer::layersOf(m_window.get()).size(), 1);
        QVERIFY(alert->isVisible());
        // The alert must still answer after the layer it was opened over has gone.
        QTest::mouseClick(dialog_parts::confirmButton(alert), Qt::LeftButton);
        QTRY_VERIFY(done);
    }

    // --- report progress
    void reportProgressFollowsItsOwnId_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<double>("share");
        QTest::addColumn<QString>("percent");
        QTest::newRow("a quarter") << R"({"id":"r1","total":4,"current":1})" << true << 0.25 << "25 %";
        // The bar and the text treat an excess differently: 5 of 4 fills the bar, capped at 1.0,
        // while the text gives the real 125 %.
        QTest::newRow("beyond the total") << R"({"id":"r1","total":4,"current":5})" << true << 1.0 << "125 %";
        // Both figures are cut to whole numbers before dividing: 3.9 becomes 3 and 1.7 becomes 1,
        // so the share is one third and the text, cut as well, says 33 %.
        QTest::newRow("fractions are cut") << R"({"id":"r1","total":3.9,"current":1.7})" << true << 1.0 / 3 << "33 %";
        QTest::newRow("another report") << R"({"id":"r2","total":4,"current":1})" << false << 0.0 << "";
        // Without a total there is nothing to divide by, so the spinner stays. The same holds for
        // a record of another report and for data that is not a map.
        QTest::newRow("no total yet") << R"({"id":"r1","current":1})" << false << 0.0 << "";
        QTest::newRow("not a map") << R"([1,2])" << false << 0.0 << "";
    }
    // Figures beyond the 64-bit range count as none instead of wrapping or overflowing.
    void reportProgressRefusesFiguresOutOfRange()
    {
        // The total here is 2 to the power of 64 minus 1, which would become -1 if it wrapped into
        // a signed number, and 1e300 fits no integer at all. Both must count as 0, and a share
        // with a total of 0 must be 0.0 without dividing.
        const auto id = QStringLiteral("r1");
        const ReportProgress wrapped = ReportProgress::of(
            rec::parse(QByteArray(R"({"id":"r1","total":18446744073709551615,"current":1e300})")), id);
        QCOMPARE(wrapped.total, 0);
        QCOMPARE(wrapped.current, 0);
        QCOMPARE(wrapped.share(), 0.0);
        const ReportProgress fine
            = ReportProgress::of(rec::parse(QByteArray(R"({"id":"r1","total":8,"current":2.9})")), id);
        // The ordinary case next to it: figures within range are kept, with the fraction cut off,
        // so 2.9 counts as 2.
        QCOMPARE(fine.total, 8);
        QCOMPARE(fine.current, 2);
    }

    void reportProgressFollowsItsOwnId()
    {
        QFETCH(QString, json);
        QFETCH(bool, bar);
        QFETCH(double, share);
        QFETCH(QString, percent);
        freshWindow();
        auto *dialog = new ReportProgressDialog(QStringLiteral("r1"), {});
        ModalLayer::open(m_window.get(), dialog, {});
        // Before the first progress arrives the spinner stands alone. Each record then leaves
        // exactly one of spinner and bar visible, which the pair of checks below holds for every
        // row.
        QVERIFY(dialog->findChild<QWidget *>("reportSpinner")->isVisible());
        dialog->setProgress(rec::parse(json.toUtf8()));
        QCOMPARE(dialog->findChild<QWidget *>("reportBar")->isVisible(), bar);
        QCOMPARE(dialog->findChild<QWidget *>("reportSpinner")->isVisible(), !bar);
        QCOMPARE(dialog->progress().share(), share);
        QCOMPARE(dialog->findChild<QLabel *>("reportPercent")->isVisible(), bar);
        QCOMPARE(dialog->findChild<QLabel *>("reportPercent")->text(), percent);
        QCOMPARE(dialog->findChild<KitButton *>("reportAbort")->text(), l10n::tr(QStringLiteral("abort")));
        // Not to be closed by the user.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        // Code can still close what the user cannot: Escape has just been refused, while this call
        // works on the layer directly.
        ModalLayer::closeTopmost(m_window.get());
    }

    // A kit field paints its own box; the edit inside must leave it showing.
    void aFramelessLineEditLeavesItsFrameShowing()
    {
        // A widget does not own the style given to it with setStyle, so the style is declared
        // before the box and is destroyed after the edits that use it.
        theme::TouchStyle style;
        QWidget box;
        box.setAutoFillBackground(true);
        QPalette red = box.palette();
        // Red is a marker that no edit paints by itself, so a red pixel proves that the box shows
        // through at that point.
        red.setColor(QPalette::Window, Qt::red);
        box.setPalette(red);
        box.resize(200, 60);
        auto *frameless = new QLineEdit(&box);
        frameless->setStyle(&style);
        frameless->setFrame(false);
        frameless->setGeometry(0, 0, 200, 30);
        auto *framed = new QLineEdit(&box);
        framed->setStyle(&style);
        framed->setGeometry(0, 30, 200, 30);
        const QImage image = box.grab().toImage();
        // The edits share the box, the frameless one from y 0 to 29 and the framed one from 30 to
        // 59. The samples at 15 and 45 lie in the middle of each, and both edits are empty, so no
        // text can be hit.
        QCOMPARE(image.pixelColor(100, 15), QColor(Qt::red));
        QCOMPARE(image.pixelColor(100, 45), framed->palette().color(QPalette::Base));
    }

    // Kept last: it leaves the theme's style on the application.
    void aThemeAppliedAgainRecoloursButtonsWithTheSameStyle()
    {
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([before] { QApplication::setPalette(before); });
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        const QList<ThemeSpec> &themes = appThemesData();
        QCOMPARE(themes.size(), 2);
        // If both themes had the same primary colour, a button that was never recoloured would
        // pass the checks below.
        QVERIFY(themes.at(0).primary != themes.at(1).primary);
        // Created before any theme is applied, so it can get the right colour only by following
        // the change and not by being built under the theme.
        KitButton button(QStringLiteral("Настави"));
        theme::apply(*app, themes.at(0));
        QTRY_COMPARE(kit::primary(&button).rgba(), themes.at(0).primary);
        // An inactive window (the one below a dialog) looks as it did, so nothing repaints.
        QVERIFY(QApplication::palette().isEqual(QPalette::Active, QPalette::Inactive));
        const auto styles = app->findChildren<theme::TouchStyle *>();
        QCOMPARE(styles.size(), 1);
        // An application style sheet would restyle every dialog and page as it opens.
        QVERIFY(app->styleSheet().isEmpty());
        theme::apply(*app, themes.at(1));
        // Applied twice on purpose: neither a change of theme nor a repetition may add another
        // style. The comparison below is by pointer, so the one style object must also be the same
        // as before.
        theme::apply(*app, themes.at(1));
        QTRY_COMPARE(kit::primary(&button).rgba(), themes.at(1).primary);
        QCOMPARE(app->findChildren<theme::TouchStyle *>(), styles);
        QVERIFY(app->styleSheet().isEmpty());
    }
};

// Supplies a main with a QApplication and runs the private slots in the order they are declared,
// which the test that has to stay last relies on.
QTEST_MAIN(TstKitDialogs)
#include "tst_kit_dialogs.moc"
