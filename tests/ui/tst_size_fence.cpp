// A fenced box under a parent layout: a new text of its own size lays out only the box; a
// text that needs another size reaches the parent, which gives the box that size.
#include "support/event_counter.h"
#include "ui/widgets/primitives/size_fence.h"
#include "ui/widgets/primitives/wrapping_label.h"

#include <QTest>
#include <QVBoxLayout>

namespace {

// Each layout request is handled before the next one up the chain is posted.
void layOutNow()
{
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

class TstSizeFence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAChangedSizeReachesTheParent_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("parentLaidOut");
        QTest::newRow("another sum of the same length") << QStringLiteral("Укупно: 240,00") << false;
        QTest::newRow("a text over two lines")
            << QStringLiteral("Укупно (попуст 10 %, акција на цео рачун): 1.240,00") << true;
        QTest::newRow("no text") << QString() << true;
    }
    void onlyAChangedSizeReachesTheParent()
    {
        QFETCH(QString, next);
        QFETCH(bool, parentLaidOut);

        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *fence = new SizeFence;
        auto *label = new WrappingLabel(QStringLiteral("Укупно: 120,00"));
        (new QVBoxLayout(fence->body()))->addWidget(label);
        column->addWidget(fence);
        column->addStretch(1);
        window.resize(200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        layOutNow();
        EventCounter requests(QEvent::LayoutRequest);
        window.installEventFilter(&requests);

        label->setText(next);
        layOutNow();

        QCOMPARE(requests.total() > 0, parentLaidOut);
        QCOMPARE(label->text(), next);
        // Whatever happened, the box is as tall as its content needs and the label fills it.
        QCOMPARE(fence->height(), fence->heightForWidth(fence->width()));
        QCOMPARE(label->width(), fence->width() - label->parentWidget()->layout()->contentsMargins().left()
                                     - label->parentWidget()->layout()->contentsMargins().right());
    }
};

QTEST_MAIN(TstSizeFence)
#include "tst_size_fence.moc"
