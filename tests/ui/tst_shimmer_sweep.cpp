// The highlight sweep: once in half a second, again only when asked before it ran, and a
// band that crosses the picture from half a width left of it to half a width right of it.
#include "ui/widgets/primitives/shimmer_sweep.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {
// The two colours lie 210 + 60 + 20 = 290 apart by distance() below, far above the tolerances used
// in the tests.
const QColor kBase(20, 20, 20);
const QColor kHighlight(230, 80, 0);

// An opaque picture painted through the sweep at a point of it.
QImage shimmered(qreal percent, const QColor &base, const QColor &highlight, int width = 200)
{
    QPixmap picture(width, 20);
    picture.fill(Qt::black);
    // At least one column wide, since a QImage of width 0 is null and cannot be painted on.
    QImage out(qMax(1, width), 20, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    shimmer::paintShimmered(&p, QRectF(0, 0, width, 20), picture, percent, base, highlight);
    return out;
}

int distance(const QColor &a, const QColor &b)
{
    // Sum of the channel differences, from 0 for equal colours to 765 for black against white.
    // Alpha is not compared.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}
} // namespace

// Tests the sweep at three levels: the timing and states of ShimmerSweep, the pixels
// paintShimmered gives at a fixed percent, which need no clock, and a shown label drawn through
// ShimmerEffect.
class TstShimmerSweep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enabledSweepRunsOnceInItsPeriod()
    {
        ShimmerSweep sweep(true);
        QCOMPARE(sweep.state(), ShimmerSweep::State::Sweeping);
        QSignalSpy finished(&sweep, &ShimmerSweep::finished);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(finished.wait(2000));
        // The sweep started in its constructor, before the clock did, so the measured time may
        // fall slightly short of the period.
        QVERIFY(clock.elapsed() >= ShimmerSweep::kPeriodMs - 20);
        QCOMPARE(sweep.percent(), 1.0);
        QCOMPARE(sweep.completedSweeps(), 1);
        // A rebuild of an unchanged line does not light it up again.
        sweep.rebuild();
        QCOMPARE(sweep.state(), ShimmerSweep::State::Done);
        // Here the wait has to time out. It is longer than a period, so a sweep restarted by the
        // rebuild would finish within it and fail the test.
        QVERIFY(!finished.wait(ShimmerSweep::kPeriodMs + 200));
        QCOMPARE(sweep.completedSweeps(), 1);
    }

    void disabledSweepWaitsForTheNextRebuild()
    {
        ShimmerSweep sweep(false);
        // Attached before the rebuild to catch the steps from the start; more than one change
        // shows that the percent moves gradually instead of jumping to its end.
        QSignalSpy percent(&sweep, &ShimmerSweep::percentChanged);
        QCOMPARE(sweep.state(), ShimmerSweep::State::Waiting);
        QCOMPARE(sweep.percent(), 0.0);
        QSignalSpy finished(&sweep, &ShimmerSweep::finished);
        sweep.rebuild();
        QCOMPARE(sweep.state(), ShimmerSweep::State::Sweeping);
        // A second rebuild while sweeping does not start it over.
        sweep.rebuild();
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.count(), 1);
        QVERIFY(percent.count() > 1);
    }

    void bandCrossesThePicture_data()
    {
        QTest::addColumn<qreal>("percent");
        QTest::addColumn<int>("highlightAt"); // the column lit the most; -1: none lit
        // The band's centre runs from -100 to 300 on a picture 200 wide, so it stands at 400 *
        // percent - 100: 0 at a quarter, 100 in the middle, and 200 at three quarters, where the
        // last column, 199, is the nearest. At 0.0 and 1.0 the centre is half a width outside.
        QTest::newRow("before") << 0.0 << -1;
        QTest::newRow("a quarter") << 0.25 << 0;
        QTest::newRow("middle") << 0.5 << 100;
        QTest::newRow("three quarters") << 0.75 << 199;
        QTest::newRow("after") << 1.0 << -1;
    }
    void bandCrossesThePicture()
    {
        QFETCH(qreal, percent);
        QFETCH(int, highlightAt);
        const QImage out = shimmered(percent, kBase, kHighlight);
        int brightest = -1;
        int best = 0;
        for (int x = 0; x < out.width(); ++x) {
            const int lit = distance(out.pixelColor(x, 0), kBase);
            // A column must beat the best by more than 2, so rounding noise along the top of the
            // band does not move the result. The column found can therefore lie a little before
            // the true peak, which the tolerance of 12 below allows for.
            if (lit > best + 2) {
                best = lit;
                brightest = x;
            }
        }
        if (highlightAt < 0) {
            // Outside the band everything is the base colour.
            QVERIFY2(best < 40, qPrintable(QString::number(best)));
        } else {
            QVERIFY2(qAbs(brightest - highlightAt) <= 12, qPrintable(QString::number(brightest)));
        }
    }

    void equalColoursShowNoBand()
    {
        // Percent 0.5 puts the band in the middle of the picture, where it would show if it
        // changed anything.
        const QImage out = shimmered(0.5, kBase, kBase);
        for (int x = 0; x < out.width(); x += 7)
            QVERIFY(distance(out.pixelColor(x, 10), kBase) <= 3);
    }

    void transparentPixelsStayTransparent()
    {
        QPixmap picture(100, 10);
        picture.fill(Qt::transparent);
        // The temporary painter is destroyed at the end of this statement, so the left half is
        // finished before the pixmap is used.
        QPainter(&picture).fillRect(0, 0, 50, 10, Qt::black);
        QImage out(100, 10, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        shimmer::paintShimmered(&p, QRectF(0, 0, 100, 10), picture, 0.5, kBase, kHighlight);
        p.end();
        // Column 80 lies in the clear half and column 20 in the filled one; the sweep may recolour
        // pixels but must keep their alpha.
        QCOMPARE(out.pixelColor(80, 5).alpha(), 0);
        QCOMPARE(out.pixelColor(20, 5).alpha(), 255);
    }

    void widthlessBoxPaintsNothing()
    {
        QImage out(10, 10, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // Two cases of a box without width: a null pixmap, then a valid one, so the second call
        // cannot pass merely because the picture is null.
        shimmer::paintShimmered(&p, QRectF(0, 0, 0, 10), QPixmap(), 0.5, kBase, kHighlight);
        shimmer::paintShimmered(&p, QRectF(0, 0, 0, 10), QPixmap(1, 10), 0.5, kBase, kHighlight);
        p.end();
        QCOMPARE(out.pixelColor(5, 5).alpha(), 0);
    }

    void widgetIsDrawnThroughItsSweep()
    {
        QLabel label(QStringLiteral("Хлеб бели 500 г   120,00"));
        label.resize(300, 30);
        const QColor green(0, 160, 0);
        ShimmerEffect *effect = ShimmerEffect::start(&label, green, kHighlight);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QSignalSpy finished(effect->sweep(), &ShimmerSweep::finished);
        QVERIFY(finished.wait(2000));
        // The effect stays installed after its sweep ends, so the grab below still goes through
        // it.
        QCOMPARE(label.graphicsEffect(), effect);
        // Done: the text is drawn in the base colour alone.
        const QImage done = label.grab().toImage();
        bool sawHighlight = false;
        bool sawBase = false;
        // Every pixel is searched because the place of the glyphs depends on the font.
        for (int y = 0; y < done.height(); ++y)
            for (int x = 0; x < done.width(); ++x) {
                const QColor c = done.pixelColor(x, y);
                // The limits accept the highlight (230, 80, 0) here and the green (0, 160, 0)
                // below, with some room for blended glyph edges. No colour can meet both
                // conditions, as their red ranges do not overlap.
                if (c.red() > 150 && c.green() < 120 && c.blue() < 60)
                    sawHighlight = true;
                if (c.green() > 100 && c.red() < 60 && c.blue() < 60)
                    sawBase = true;
            }
        QVERIFY(sawBase);
        QVERIFY(!sawHighlight);
    }
};

QTEST_MAIN(TstShimmerSweep)
#include "tst_shimmer_sweep.moc"
