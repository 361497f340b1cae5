// The shared list row, the article picture with its cache and the article text block.
#include "core/localization/localization.h"
#include "ui/utils/article_image_provider.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/primitives/article_avatar.h"
#include "ui/widgets/primitives/article_description.h"
#include "ui/widgets/primitives/custom_list_item_two.h"

#include <QBuffer>
#include <QLabel>
#include <QTest>
#include <functional>
#include <QToolButton>

#include <qcoro/qcorotask.h>

namespace {

// Encodes a solid 8 by 4 image as PNG in memory, so no picture file is needed on disk. The sides
// differ on purpose of the later size check: a decoded picture must come back as 8 by 4, and a
// swapped width and height would show.
QByteArray pngBytes()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes through this pointer, so the byte array has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Base article that each description row starts from. Unit and barcode are left unset here, yet
// the plain row still expects "/ком" after the name and no barcode line.
Article article()
{
    Article a;
    a.uuid = QStringLiteral("a-1");
    a.name = QStringLiteral("Кафа еспресо");
    a.price = 1234.5;
    a.taxGroups = {QStringLiteral("Ђ"), QStringLiteral("Е")};
    a.articleId = 123;
    return a;
}

// What a row changes in the article, its category path and its parent's name.
using Described = std::function<void(Article &, std::optional<QString> &path, std::optional<QString> &parent)>;

} // namespace

// Lets the function type travel through a test data column and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Described)

class TstKitRows : public QObject
{
    Q_OBJECT

private:
    // One entry per call of the fetcher, in order, failed lookups included. The tests count
    // downloads with it.
    static inline QStringList s_asked;
    // What the fake server holds, by uuid. A uuid without an entry counts as a missing picture.
    static inline QHash<QString, QByteArray> s_pictures;

private Q_SLOTS:
    void initTestCase()
    {
        timeouts::setScaleForTests(0.01);
        // Replaces the download for the whole run. The lambda captures nothing and takes the uuid
        // by value, so the coroutine frame holds all it needs; that is also why the two containers
        // are static.
        ArticleImageCache::setFetcher([](QString uuid) -> QCoro::Task<std::optional<QByteArray>> {
            s_asked << uuid;
            if (!s_pictures.contains(uuid))
                co_return std::nullopt;
            co_return s_pictures.value(uuid);
        });
    }
    void init()
    {
        // Runs before every test function and every data row. The cache is one shared instance, so
        // a picture left from an earlier test would spoil the download counts.
        ArticleImageCache::instance()->clear();
        s_asked.clear();
        s_pictures.clear();
    }

    // The expected label is the first character of each of the first two words, with case kept.
    // "Fresh juice 0.5" gives "Fj" and the third word is ignored.
    void initials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // Four UTF-8 bytes form one code point, which QString stores as two units. It is the label
        // expected when no usable word remains.
        const QString noEntry = QString::fromUtf8("\xF0\x9F\x9A\xAB");
        QTest::newRow("empty") << "" << noEntry;
        QTest::newRow("only removed characters") << "- . -- ..." << noEntry;
        QTest::newRow("one letter") << "a" << "a";
        QTest::newRow("one word") << "Milk" << "M";
        QTest::newRow("two words") << "Fresh juice 0.5" << "Fj";
        QTest::newRow("a lone hyphen is no word") << "Red - wine" << "Rw";
        // Repeated blanks make no empty words and a digit counts as a first character, so the
        // words are "Milk" and "2%".
        QTest::newRow("many blanks") << "  Milk   2% " << "M2";
        // The quote is skipped, so the first word gives "J" and not the quote mark.
        QTest::newRow("quoted word") << "\"Jelen\" pivo" << "Jp";
        QTest::newRow("case kept") << "сок од јабуке" << "со";
        QTest::newRow("comma and exclamation") << "Hello, World!" << "HW";
    }
    void initials()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(ArticleAvatar::avatarLabel(text), label);
    }

    void descriptionLines_data()
    {
        QTest::addColumn<Described>("change");
        QTest::addColumn<QStringList>("lines");
        // Labels go through the same translation call as the expected text needs, so the rows
        // don't depend on the wording of one language. The number format is fixed in the rows.
        const QString price = l10n::tr(QStringLiteral("price"));
        const QString code = l10n::tr(QStringLiteral("sifra"));
        const QString dot = QStringLiteral(" \u00B7 ");
        const Described plain = [](Article &, std::optional<QString> &, std::optional<QString> &) {};
        const Described full = [](Article &a, std::optional<QString> &path, std::optional<QString> &) {
            a.uom = QStringLiteral("ком");
            a.gtin = QStringLiteral("8600123456789");
            path = QStringLiteral("Пиће / Топли напици");
        };
        // Three empty cases at once: a barcode of blanks drops its whole line, while no tax labels
        // still leave "()" and no number still leaves the "sifra" label with nothing after it.
        const Described blank = [](Article &a, std::optional<QString> &, std::optional<QString> &) {
            a.gtin = QStringLiteral("   ");
            a.taxGroups.clear();
            a.articleId.reset();
        };
        const Described variants = [](Article &a, std::optional<QString> &, std::optional<QString> &) {
            a.variantsCount = 3;
        };
        const Described variant = [](Article &a, std::optional<QString> &, std::optional<QString> &parent) {
            a.parentUuid = QStringLiteral("p-1");
            a.sellable = false;
            parent = QStringLiteral("Кафа");
        };
        // 1234.5 becomes "1.234,50": a dot groups thousands, a comma starts the decimals and two
        // places are kept. The tax labels follow, joined by a blank.
        QTest::newRow("plain article")
            << plain << QStringList{"Кафа еспресо /ком", price + ": 1.234,50 (Ђ Е)", code + " : 123"};
        QTest::newRow("unit, barcode and path")
            << full
            << QStringList{"Кафа еспресо /ком", price + ": 1.234,50 (Ђ Е)",
                           l10n::tr(QStringLiteral("barcode")) + ": 8600123456789", code + " : 123",
                           l10n::tr(QStringLiteral("category")) + ": Пиће / Топли напици"};
        QTest::newRow("blank barcode, no labels, no number")
            << blank << QStringList{"Кафа еспресо /ком", price + ": 1.234,50 ()", code + " : "};
        QTest::newRow("head of three variants")
            << variants
            << QStringList{"Кафа еспресо /ком", price + ": 1.234,50 (Ђ Е)",
                           code + " : 123" + dot + l10n::tr(QStringLiteral("variants")) + ": 3"};
        // Both remarks extend the number line instead of adding lines: first the parent's name,
        // put in for "p", then the not-for-sale note.
        QTest::newRow("variant not for sale")
            << variant
            << QStringList{"Кафа еспресо /ком", price + ": 1.234,50 (Ђ Е)",
                           code + " : 123" + dot + l10n::tr(QStringLiteral("variantOf"), {{"p", "Кафа"}})
                               + dot + l10n::tr(QStringLiteral("notSellable"))};
    }
    void descriptionLines()
    {
        QFETCH(Described, change);
        QFETCH(QStringList, lines);
        Article a = article();
        std::optional<QString> path;
        std::optional<QString> parent;
        change(a, path, parent);
        // Only the text of each line is compared, so its other properties are not covered here.
        QStringList texts;
        for (const auto &line : ArticleDescription::lines(a, path, parent))
            texts << line.text;
        QCOMPARE(texts, lines);
    }

    void rowTapWaitsArrowDoesNot()
    {
        QWidget window;
        window.resize(500, 200);
        int taps = 0;
        auto *thumbnail = new ArticleAvatar({.text = QStringLiteral("Milk")});
        auto *content = new QLabel(QStringLiteral("Milk"));
        auto *row = new CustomListItemTwo({.thumbnail = thumbnail,
                                           .content = content,
                                           .onTap = [&] { ++taps; },
                                           .height = 72},
                                          &window);
        row->setGeometry(0, 0, 500, 78);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The row is 78 high and the picture 72, so centring leaves (78 - 72) / 2 = 3 above it.
        QCOMPARE(thumbnail->geometry(), QRect(0, 3, 72, 72));
        // The content starts 20 pixels after the picture: 72 + 20 = 92.
        QCOMPARE(content->x(), 92);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(250, 40));
        QCOMPARE(taps, 0); // after the splash
        QTRY_COMPARE(taps, 1);
        // The arrow calls the handler within the click, so the count is checked without waiting.
        QTest::mouseClick(row->findChild<QToolButton *>("rowArrow"), Qt::LeftButton);
        QCOMPARE(taps, 2);
    }

    void rowWithoutTapOrArrow()
    {
        QWidget window;
        auto *extra = new QToolButton;
        auto *beforeExtra = new QWidget;
        auto *quiet = new CustomListItemTwo({.thumbnail = new QWidget, .content = new QWidget, .height = 60}, &window);
        auto *noArrow = new CustomListItemTwo(
            {.thumbnail = new QWidget, .content = beforeExtra, .hideArrow = true, .height = 60, .extraButton = extra},
            &window);
        QToolButton *arrow = quiet->findChild<QToolButton *>("rowArrow");
        quiet->setGeometry(0, 0, 400, 66);
        noArrow->setGeometry(0, 70, 400, 66);
        window.show();
        // The arrow is present and enabled even though the row has no tap handler.
        QVERIFY(arrow->isEnabled());
        QTest::mouseClick(arrow, Qt::LeftButton); // nothing to do, nothing breaks
        QTest::mouseClick(quiet, Qt::LeftButton, {}, QPoint(200, 30));
        QVERIFY(!noArrow->findChild<QToolButton *>("rowArrow"));
        // The extra button follows the content directly.
        QCOMPARE(beforeExtra->geometry().right() + 2 + 1, extra->x());
        // QRect::right() is x + width - 1, so a row 400 wide ends at 399. The same rule explains
        // the extra 1 in the check above, where the real gap is 2.
        QCOMPARE(extra->geometry().right(), 399);
    }

    void providersAreKeysOfTheCache()
    {
        const ArticleImageProvider a{QStringLiteral("a"), QStringLiteral("b")};
        const ArticleImageProvider same{QStringLiteral("a"), QStringLiteral("b")};
        const ArticleImageProvider newer{QStringLiteral("a"), QStringLiteral("c")};
        QCOMPARE(a, same);
        // Equal keys must hash alike or a hash lookup would miss them. Both uuid and stamp take
        // part in equality.
        QCOMPARE(qHash(a), qHash(same));
        QVERIFY(!(a == newer));
        QCOMPARE(a.toString(), QStringLiteral("ArticleImageProvider(uuid: a, modified: b)"));
    }

    void pictureIsFetchedOnceThenServedFromTheCache()
    {
        s_pictures.insert(QStringLiteral("u1"), pngBytes());
        QWidget window;
        window.resize(300, 200);
        const ArticleImageProvider key{QStringLiteral("u1"), QStringLiteral("2024-03-01T10:00:00")};
        auto *first = new ArticleAvatar({.text = QStringLiteral("Milk"), .imageProvider = key}, &window);
        auto *second = new ArticleAvatar({.text = QStringLiteral("Milk"), .imageProvider = key}, &window);
        first->setGeometry(0, 0, 60, 60);
        second->setGeometry(70, 0, 60, 60);
        window.show();
        QTRY_COMPARE(first->shows(), ArticleAvatar::Shows::Picture);
        // No second wait: both avatars asked for the same key, and one finished load must serve
        // them together.
        QCOMPARE(second->shows(), ArticleAvatar::Shows::Picture);
        auto *third = new ArticleAvatar({.text = QStringLiteral("Milk"), .imageProvider = key}, &window);
        // Checked straight after construction, because a cached picture has to be there without a
        // turn of the event loop.
        QCOMPARE(third->shows(), ArticleAvatar::Shows::Picture);
        QCOMPARE(s_asked, QStringList{"u1"});
        QCOMPARE(ArticleImageCache::instance()->image(key)->size(), QSize(8, 4));
        // A new stamp is a new picture: one more download.
        const ArticleImageProvider changed{QStringLiteral("u1"), QStringLiteral("2024-04-01T10:00:00")};
        auto *fourth = new ArticleAvatar({.text = QStringLiteral("Milk"), .imageProvider = changed}, &window);
        QTRY_COMPARE(fourth->shows(), ArticleAvatar::Shows::Picture);
        QCOMPARE(s_asked.size(), 2);
    }

    void missingPictureShowsInitials()
    {
        const ArticleImageProvider key{QStringLiteral("gone"), QStringLiteral("1")};
        ArticleAvatar avatar({.text = QStringLiteral("Red wine"), .imageProvider = key});
        QTRY_COMPARE(avatar.shows(), ArticleAvatar::Shows::Initials);
        QString error;
        // Key and pointer are passed by value into the coroutine frame, and the target string
        // lives until the test ends. The exception is caught inside because the caller drops the
        // task and could not receive it.
        auto run = [](ArticleImageProvider k, QString *e) -> QCoro::Task<> {
            try {
                co_await ArticleImageCache::instance()->load(k);
            } catch (const std::exception &ex) {
                *e = QString::fromUtf8(ex.what());
            }
        };
        // A QCoro task starts at once and keeps running after its returned object is discarded, so
        // the result is awaited through the string.
        run(key, &error);
        QTRY_COMPARE(error, QStringLiteral("Article image not found for gone"));
        // A failure is not asked again at once.
        const int asked = int(s_asked.size());
        ArticleAvatar again({.text = QStringLiteral("Red wine"), .imageProvider = key});
        // Gives the event loop time to run a request, if one were started, before the count is
        // compared.
        QTest::qWait(5);
        QCOMPARE(int(s_asked.size()), asked);
        // Bytes that are no picture are a failure too.
        s_pictures.insert(QStringLiteral("junk"), QByteArray("not an image"));
        // Here the fetch itself succeeds and only decoding fails, so this takes a different path
        // to the initials than the missing uuid.
        ArticleAvatar junk({.text = QStringLiteral("X"), .imageProvider = ArticleImageProvider{QStringLiteral("junk"), {}}});
        QTRY_COMPARE(junk.shows(), ArticleAvatar::Shows::Initials);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstKitRows)
#include "tst_kit_rows.moc"
