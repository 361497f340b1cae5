// The catalogue's screens offscreen against the stand-in: the category list as picker and
// as manager with its form, the article form's save with its picture, and the stock
// editor's three modes with a sale made between the look-up and the save.
#include "core/pos_mw_test_support.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "core/localization/localization.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/models/article_list_model.h"
#include "ui/models/category_list_model.h"
#include "ui/screens/articles/article_screens.h"
#include "ui/screens/clients/catalogue_sync_dialog.h"
#include "ui/screens/sales/articles_list.h"
#include "ui/screens/screen_factories.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/articles/article_form.h"
#include "ui/widgets/articles/categories_list.h"
#include "ui/widgets/articles/category_form.h"
#include "ui/widgets/articles/category_row_delegate.h"
#include "ui/widgets/articles/stock_editor.h"
#include "ui/widgets/articles/stock_geometry.h"
#include "ui/widgets/primitives/barcode_scanner_page.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_frame_source.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using pos_mw_testing::StandinSession;
using pos_mw_testing::valueOf;
using stock_rules::Mode;
// Lets QTest carry a Mode in a data column: addColumn<Mode>() and QFETCH pass it through QVariant,
// which must know the type before those templates are used. It has to stand outside every
// namespace.
Q_DECLARE_METATYPE(stock_rules::Mode)

namespace {

const char *kDrinks = "5f349f8d-c0d3-5137-ad78-dc27b2293c63"; // three sub-categories
const char *kCola = "e355a3a1-9acd-5d9e-8155-c00ae5e523f0";   // number 16, stock 96


// Writes a one-coloured PNG of the wanted size and returns its path. The file goes when the
// QTemporaryDir does, so the caller keeps the directory alive until the form has read the picture.
// The name is fixed: a second call with the same directory overwrites the first file.
QString picture(const QTemporaryDir &dir, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x9d, 0x8f));
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    image.save(path, "PNG");
    return path;
}

// The confirm button of the yes/no dialog open over the window.
KitButton *yesButton(QWidget *window)
{
    // A dialog that was closed may still be a child of the window, so hidden ones are passed over.
    // With none visible the result is nullptr, which lets callers poll with QTRY_VERIFY until the
    // question appears.
    for (auto *dialog : window->findChildren<YesNoDialog *>())
        if (dialog->isVisible())
            return dialog->findChild<KitButton *>(QStringLiteral("yesNoConfirm"));
    return nullptr;
}

// Presses the keypad's keys, one character of the text each ("L" is the backspace key).
void press(QWidget *root, const QString &keys)
{
    for (const QChar key : keys) {
        // The keys are found by object name: "500L" presses numericKey_5, numericKey_0 twice and
        // then numericKey_left.
        const QString name = key == u'L' ? QStringLiteral("left") : QString(key);
        auto *button = root->findChild<QAbstractButton *>(QStringLiteral("numericKey_") + name);
        // A failed check returns from this helper alone. The test is marked as failed, but its
        // caller runs on with the next line.
        QVERIFY2(button, qPrintable(QString(key)));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

// Fills a field by its object name. setText() emits textChanged but not textEdited, so a test that
// needs the signal of a user's edit has to emit it itself, as the picker's search does.
void type(QWidget *root, const char *name, const QString &text)
{
    auto *edit = root->findChild<QLineEdit *>(QString::fromLatin1(name));
    QVERIFY2(edit, name);
    edit->setText(text);
}

} // namespace

// Runs each test against a fresh session, preferences, service and window. The usual course is to
// show a widget, attach a QSignalSpy before the step that triggers the work, wait for the signal,
// and then ask the middleware what was really stored instead of trusting the widget.
class TstCatalogueForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // The service gets a plain pointer to this object, so it has to stay alive while the service
    // is used. Tests write defaults here before they build a form.
    std::unique_ptr<MemoryPreferences> m_prefs;
    // Not owned here: init() hands the service over to DataService::install() and keeps the
    // pointer it returns.
    DataService *m_ds = nullptr;
    // Parent of the widgets passed to show() and the place where the tests look for dialogs and
    // pages. Deleting it deletes its children.
    std::unique_ptr<QWidget> m_window;

    // Putting the widget into the layout makes the window its parent and owner, which is why tests
    // may pass a bare new and never delete. The pointer comes back with its own type, so building
    // and showing fit on one line.
    template <typename W>
    W *show(W *widget)
    {
        m_window->layout()->addWidget(widget);
        m_window->show();
        return widget;
    }

    std::optional<Article> stored(const QString &uuid) { return valueOf(PosMwUtils::getArticleByUuid(uuid)); }

    QList<Category> categories() { return valueOf(PosMwUtils::getCategories()); }

private Q_SLOTS:
    // QtTest calls this before each test function and again before each data row. So every row of
    // the stock test finds 96 in stock, whatever the row before it saved.
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        // The preferences must exist by now, as the service is built on them.
        m_ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        // The VAT rates come from here: the article form can show "Ђ (20.0%)" for a stored "Ђ"
        // because the service knows the rate of that label.
        m_ds->setLpfrStatus(testing_support::twoVatRates());
        m_window = std::make_unique<QWidget>();
        // A layout built with a widget as its parent installs itself there. show() reaches it
        // through layout() and would meet a null pointer without this line.
        new QVBoxLayout(m_window.get());
        m_window->resize(800, 1000);
        // Has to be repeated for each new window. The tests look for the yes/no dialog among the
        // children of m_window, so the modal layer must open over this one.
        ModalLayer::setRootWindow(m_window.get());
    }
    void cleanup()
    {
        // The window goes first, so that the widgets and whatever they still wait for are gone
        // before the session they talk to ends.
        m_window.reset();
        m_session.reset();
    }

    void articleScreensAreInTheCatalog()
    {
        ScreenCatalog catalog;
        registerArticleScreens(catalog, m_ds);
        // An id listed among the placeholders has no real screen; registering the article screens
        // must take this one off that list.
        QVERIFY(!catalog.placeholders().contains(screens::kArticles));
        std::unique_ptr<QWidget> list(catalog.create(screens::kArticles));
        QVERIFY(list->findChild<QWidget *>(QStringLiteral("articleRows")));
        QVERIFY(list->findChild<QWidget *>(QStringLiteral("articlesCategories")));
        // Only a title: the form of a new article.
        ScreenArgs args;
        // The title alone, even an empty one, makes neither an edit of a stored article nor a
        // variant.
        args.routeArguments = {{QStringLiteral("title"), QString()}};
        std::unique_ptr<QWidget> page(catalog.create(screens::kArticleEdit, args));
        auto *form = page->findChild<ArticleForm *>();
        QVERIFY(form);
        QVERIFY(!form->isVariant());
        // The same arguments with a parent article added turn the form into a variant, which
        // starts with the parent's name.
        args.routeArguments.insert(QStringLiteral("parentArticle"), QVariant::fromValue(*stored(QString::fromLatin1(kCola))));
        std::unique_ptr<QWidget> bare(catalog.create(screens::kArticleForm, args));
        // Here the created widget is itself the form, so a cast finds it. The edit screen above
        // wraps the form in a page, and there findChild() is needed, which looks at descendants
        // only.
        QVERIFY(qobject_cast<ArticleForm *>(bare.get())->isVariant());
        QCOMPARE(bare->findChild<QLineEdit *>(QStringLiteral("articleName"))->text(), QStringLiteral("Кола 0,5 л"));
    }

    void pickerFiltersByOwnNameAndHandsOverTheRecord()
    {
        // Stays empty until the callback runs, so the check after the click also proves that the
        // callback was called.
        std::optional<Category> picked;
        CategoriesList::Options options;
        options.selectOnly = true;
        options.onSelected = [&picked](const Category &c) { picked = c; };
        auto *list = show(new CategoriesList(m_ds, options));
        auto *title = list->findChild<QLabel *>(QStringLiteral("categoriesTitle"));
        // Must be read before the event loop runs: until the answer arrives the title has "..." in
        // place of the count.
        QCOMPARE(title->text(), l10n::tr(QStringLiteral("categories")) + QStringLiteral(" (...)"));
        QSignalSpy answered(list, &CategoriesList::answered);
        QVERIFY(answered.wait());
        QCOMPARE(list->model()->rowCount(), 10);
        QVERIFY(!list->findChild<QWidget *>(QStringLiteral("categoriesAdd")));

        // "пић" names Пића and its sub-categories by their own names; the path is not searched.
        // As typed: Cyrillic letters cannot be sent as key clicks.
        auto *search = list->findChild<QLineEdit *>(QStringLiteral("categoriesSearch"));
        search->setText(QStringLiteral("алко"));
        // The search listens to a user's edit, and setText() does not emit textEdited, so the
        // signal is sent by hand.
        Q_EMIT search->textEdited(search->text());
        QStringList paths;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            paths << list->model()->index(row).data(CategoryListModel::PathRole).toString();
        // "алко" is found inside "Безалкохолна" and, whatever the case, at the start of
        // "Алкохолна". That leaves two of the ten rows, and the title counts the rows left, not
        // the whole list.
        QCOMPARE(paths, (QStringList{"Пића / Безалкохолна пића", "Пића / Алкохолна пића"}));
        QCOMPARE(title->text(), l10n::tr(QStringLiteral("categories")) + QStringLiteral(" (2)"));

        QListView *rows = list->rows();
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the view. Row 1 is the second row of the filtered list, which shows that the click is
        // resolved through the filter.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
        QVERIFY(picked);
        QCOMPARE(picked->categoryName, std::optional<QString>("Алкохолна пића"));
        // The path was there for display, through PathRole. The record handed over carries none.
        QCOMPARE(picked->path, std::nullopt);
    }

    void subCategoryIsAddedAndAParentIsNotDeleted()
    {
        auto *list = show(new CategoriesList(m_ds, {}));
        QSignalSpy answered(list, &CategoriesList::answered);
        QVERIFY(answered.wait());
        // The row is looked up by uuid and not assumed; -1 means that the category is not in the
        // list.
        int drinks = -1;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->categoryAt(row)->uuid == QString::fromLatin1(kDrinks))
                drinks = row;
        QVERIFY(drinks >= 0);
        QListView *rows = list->rows();
        // The buttons of a row are painted, not widgets, so their places have to be asked of the
        // delegate. The cast holds as long as the list installs a CategoryRowDelegate.
        auto *delegate = static_cast<CategoryRowDelegate *>(rows->itemDelegate());
        // The hit areas are computed from the row shrunk by 4 pixels at the sides and 2 above and
        // below. Both clicks in this test use the same margins; with others the computed centre
        // would shift.
        const QRect rect = rows->visualRect(list->model()->index(drinks)).adjusted(4, 2, -4, -2);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, delegate->addRect(rect).center());
        QTRY_VERIFY(list->openForm());
        CategoryForm *form = list->openForm();
        QSignalSpy loaded(form, &CategoryForm::loaded);
        // The parent and the position are filled in by the load, so reading the fields earlier
        // would find them unfinished.
        QVERIFY(loaded.wait());
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("categoryParent"))->text(), QStringLiteral("Пића"));
        // Three sub-categories are there already, so the next free position is 4.
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("categoryPosition"))->text(), QStringLiteral("4"));
        type(form, "categoryName", QStringLiteral("Енергетска пића"));
        auto *confirm = form->findChild<KitButton *>(QStringLiteral("categoryConfirm"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // Stored, the list reads the tree again and shows it at the third level.
        QTRY_COMPARE(list->model()->rowCount(), 11);
        QTRY_VERIFY(!list->openForm());
        bool found = false;
        // Read from the middleware, not from the list's model: name, parent and position must all
        // have reached the store in one record.
        for (const Category &c : categories())
            found = found || (c.categoryName == QStringLiteral("Енергетска пића") && c.parentUuid == QString(kDrinks)
                              && c.position == 4);
        QVERIFY(found);

        // The head of sub-categories: the middleware keeps it, and the form says so.
        const QRect again = rows->visualRect(list->model()->index(drinks)).adjusted(4, 2, -4, -2);
        // The row number found earlier still holds, since the new category is listed below its
        // parent. The name checked after the load confirms that the right row was opened.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, delegate->openRect(again).center());
        QTRY_VERIFY(list->openForm());
        form = list->openForm();
        QSignalSpy formLoaded(form, &CategoryForm::loaded);
        QVERIFY(formLoaded.wait());
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("categoryName"))->text(), QStringLiteral("Пића"));
        QSignalSpy finished(form, &CategoryForm::deleteFinished);
        QTest::mouseClick(form->findChild<KitButton *>(QStringLiteral("categorySecond")), Qt::LeftButton);
        // Deleting asks first; the request goes out only after the question is confirmed.
        QTRY_VERIFY(yesButton(m_window.get()));
        QTest::mouseClick(yesButton(m_window.get()), Qt::LeftButton);
        QVERIFY(finished.wait());
        // False is the refusal. The form stays open and all 11 categories are still there, the ten
        // from the start and the one just added.
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(list->openForm());
        QCOMPARE(categories().size(), 11);
    }

    void categoryFormThatCouldNotLoadSavesNothing()
    {
        // Set before the form is built, because the form fetches the categories on its own as soon
        // as it exists.
        m_session->fault(QStringLiteral("articles/categories"), "GET", 500);
        Category storedOne;
        // Only the uuid is given, so the form depends on the load for everything else. Saving
        // without it would write a nearly empty record over the stored one.
        storedOne.uuid = QString::fromLatin1(kDrinks);
        int saves = 0;
        auto *form = show(new CategoryForm(storedOne, [&saves](CategoryForm *, const Category &) { ++saves; }, m_ds));
        QSignalSpy loaded(form, &CategoryForm::loaded);
        QVERIFY(loaded.wait());
        // isVisibleTo() asks whether the label would show if the form did, so the result does not
        // depend on the state of the window.
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("categoryLoadFailed"))->isVisibleTo(form));
        auto *confirm = form->findChild<KitButton *>(QStringLiteral("categoryConfirm"));
        QVERIFY(!confirm->isEnabled());
        // A disabled button ignores the click, so the callback that counts the saves must not run.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(saves, 0);
    }

    void newArticleIsSavedOnceWithItsPicture()
    {
        // Must come before the form is built, as the form takes its first VAT label from this
        // preference.
        pref::kDefaultTax.set(*m_prefs, QStringLiteral("Ђ"));
        QTemporaryDir dir;
        // Nothing passes the chooser to the form; it answers the file question as long as it is in
        // scope, so it is kept until the picture has been picked.
        ScriptedFileChooser chooser;
        chooser.answerWith(picture(dir, {1200, 800}));
        auto *form = show(new ArticleForm(m_ds, {}));
        QSignalSpy loads(form, &ArticleForm::loadFinished);
        // The proposed number arrives with an answer of the middleware, hence the polling. 40 is
        // the number the article must still have after the save.
        QTRY_COMPARE(form->findChild<QLineEdit *>(QStringLiteral("articleNumber"))->text(), QStringLiteral("40"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("articleVat"))->text(), QStringLiteral("Ђ (20.0%)"));
        // Each field has its own place in the column.
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("articleName"));
        auto *price = form->findChild<QLineEdit *>(QStringLiteral("articlePrice"));
        // Both points are mapped into the form's coordinates: the top of the price may not lie
        // above the bottom of the name, or the two would overlap.
        QVERIFY(price->mapTo(form, QPoint(0, 0)).y() >= name->mapTo(form, QPoint(0, name->height())).y());
        type(form, "articleName", QStringLiteral("Ајвар 680 г"));
        type(form, "articlePrice", QStringLiteral("389,00"));
        type(form, "articleBarcode", QStringLiteral("8606000000017"));
        type(form, "articleQty", QStringLiteral("12,000"));
        QSignalSpy changed(form, &ArticleForm::pictureChanged);
        QTest::mouseClick(form->findChild<KitButton *>(QStringLiteral("articlePictureFile")), Qt::LeftButton);
        // The picture is taken over some time after the click, so the save has to wait for it or
        // it would go out without one.
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(form->imageChanged());

        QSignalSpy saved(form, &ArticleForm::saved);
        auto *confirm = form->findChild<KitButton *>(QStringLiteral("articleConfirm"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // A second press while the save runs sends nothing more.
        QVERIFY(!confirm->isEnabled());
        // Called directly, past the disabled button, so that the form's own guard is tested as
        // well. A second save would show up below as two articles of the same name.
        form->confirm();
        QVERIFY(saved.wait());
        const Article answer = saved.first().first().value<Article>();
        // The search is for the exact name, and the request is built in a lambda that is called on
        // the spot.
        const QList<Article> named = valueOf(PosMwUtils::searchArticles([] {
            SearchRequest r;
            Filter f;
            f.conditions << Condition::equals(QStringLiteral("name"), QStringLiteral("Ајвар 680 г"));
            r.filter = f;
            return r;
        }()));
        QCOMPARE(named.size(), 1);
        QCOMPARE(named.first().articleId, std::optional<qint64>(40));
        QCOMPARE(named.first().qty, std::optional<double>(12));
        const std::optional<QByteArray> jpeg = valueOf(PosMwUtils::getArticleImage(answer.uuid));
        QVERIFY(jpeg);
        // The picture of 1200 x 800 is stored at a quarter of each side, 300 x 200, so the
        // proportions are kept.
        QCOMPARE(QImage::fromData(*jpeg).size(), QSize(300, 200));
    }

    // The photo road with a camera the test drives, and without one.
    void photoFromTheCameraIsShrunkLikeAFile_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("landscape") << true << QSize(1200, 800) << QSize(300, 200);
        // A frame that is already small keeps its size; it is not blown up to 300 wide.
        QTest::newRow("small") << true << QSize(200, 150) << QSize(200, 150);
        // The sizes of this row are not used, as the test returns before it sends a frame.
        QTest::newRow("no camera") << false << QSize(1200, 800) << QSize();
    }
    void photoFromTheCameraIsShrunkLikeAFile()
    {
        QFETCH(bool, camera);
        QFETCH(QSize, frame);
        QFETCH(QSize, stored);
        // Filled by the callback below when the form asks for a camera. A QPointer turns null if
        // the source is deleted, so the test cannot touch a dead one.
        QPointer<ScriptedFrameSource> source;
        ArticleForm::Options options;
        options.camera = [&source, camera]() -> FrameSource * {
            source = new ScriptedFrameSource(camera);
            return source;
        };
        auto *form = show(new ArticleForm(m_ds, std::move(options)));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QSignalSpy changed(form, &ArticleForm::pictureChanged);
        // Opens the camera page straight away, so the page can be looked up in the next line
        // without waiting.
        form->takePhoto();
        auto *page = m_window->findChild<BarcodeScannerPage *>();
        QVERIFY(page);
        if (!camera) {
            QVERIFY(page->findChild<QLabel *>(QStringLiteral("photoNoCamera")));
            QVERIFY(!page->findChild<QWidget *>(QStringLiteral("scannerShutter")));
            QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("scannerClose")), Qt::LeftButton);
            // The page may be deleted only when control is back in the event loop, so its end is
            // polled for.
            QTRY_VERIFY(!m_window->findChild<BarcodeScannerPage *>());
            QCOMPARE(changed.count(), 0);
            QVERIFY(!form->imageBytes());
            return;
        }
        QTRY_VERIFY(source && source->isRunning());
        auto *shutter = page->findChild<KitButton *>(QStringLiteral("scannerShutter"));
        // Nothing seen yet: the shutter takes nothing.
        QTest::mouseClick(shutter, Qt::LeftButton);
        // Still open and unanswered: a press without a frame must not hand over an empty picture.
        QVERIFY(!page->isHandled());
        QImage shot(frame, QImage::Format_RGB32);
        shot.fill(QColor(0xe7, 0x6f, 0x51));
        source->send(shot);
        QTest::mouseClick(shutter, Qt::LeftButton);
        QVERIFY(changed.wait());
        QVERIFY(form->imageChanged());
        // The format is named, so bytes of another kind would not decode and would give an empty
        // size. The check covers the JPEG encoding as well as the size.
        QCOMPARE(QImage::fromData(*form->imageBytes(), "JPEG").size(), stored);
    }

    void cameraButtonsGoWhenTheDeviceHasNoCamera()
    {
        auto *form = show(new ArticleForm(m_ds, {}));
        auto *camera = form->findChild<QWidget *>(QStringLiteral("articlePictureCamera"));
        auto *scan = form->findChild<QWidget *>(QStringLiteral("articleBarcodeScan"));
        QVERIFY(camera && scan);
        // The buttons are built first and hidden once the device has answered, so the test waits
        // for the answer before it looks at them.
        QTRY_VERIFY(!form->hasCamera());
        QVERIFY(camera->isHidden());
        QVERIFY(scan->isHidden());
    }

    // A failed category pull fetches the list again, and says why.
    void categoryPullThatFailsFetchesTheListAgain()
    {
        m_ds->setDeviceData(Json{{"serialNumber", "DEMO0001"}});
        // The message in the body of the error is what the dialog must pass on as the second
        // argument of finished().
        m_session->fault(QStringLiteral("articles/categories/fetch-all-from-server"), "POST", 500,
                         QByteArray(R"({"message":"Сервер није доступан"})"));
        auto *list = show(new CategoriesList(m_ds, {}));
        QSignalSpy answered(list, &CategoriesList::answered);
        QVERIFY(answered.wait());
        QTest::mouseClick(list->findChild<QToolButton *>(QStringLiteral("categoriesSync")), Qt::LeftButton);
        auto *dialog = m_window->findChild<CatalogueSyncDialog *>();
        QVERIFY(dialog);
        QSignalSpy finished(dialog, &CatalogueSyncDialog::finished);
        // Drops the answer of the first load, so that the count checked below can only come from
        // the list being fetched again after the failure.
        answered.clear();
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("syncPullAll")), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Сервер није доступан"));
        QTRY_VERIFY(answered.count() >= 1);
        // The picker has no such button.
        CategoriesList::Options picker;
        picker.selectOnly = true;
        auto *chooser = show(new CategoriesList(m_ds, std::move(picker)));
        QVERIFY(!chooser->findChild<QToolButton *>(QStringLiteral("categoriesSync")));
    }

    // The catalogue's article list pulls articles; the sales list has no sync at all.
    void articleListSyncIsOutsideTheSale()
    {
        m_ds->setDeviceData(Json{{"serialNumber", "DEMO0001"}});
        ArticlesList::Options sale;
        sale.forSale = true;
        // Both lists live in the same window, so each button is looked up below its own list; a
        // search from the window could find the other's.
        auto *sales = show(new ArticlesList(m_ds, std::move(sale)));
        QVERIFY(!sales->findChild<QToolButton *>(QStringLiteral("articleSync")));
        auto *catalogue = show(new ArticlesList(m_ds, {}));
        QTest::mouseClick(catalogue->findChild<QToolButton *>(QStringLiteral("articleSync")), Qt::LeftButton);
        auto *dialog = m_window->findChild<CatalogueSyncDialog *>();
        QVERIFY(dialog);
        QSignalSpy finished(dialog, &CatalogueSyncDialog::finished);
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("syncPullChanged")), Qt::LeftButton);
        QVERIFY(finished.wait());
        bool pulled = false;
        for (const StandinRequest &request : m_session->standin.receivedRequests())
            pulled = pulled
                     || (request.path == u"articles/fetch-all-from-server"
                         && request.query.queryItemValue(QStringLiteral("sync")) == u"true");
        QVERIFY(pulled);
    }

    void refusedPictureIsAWarningNotALostArticle()
    {
        const QString bread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");
        QTemporaryDir dir;
        ScriptedFileChooser chooser;
        chooser.answerWith(picture(dir, {200, 150}));
        ArticleForm::Options options;
        // With a stored article in the options the form edits it instead of making a new one.
        options.article = stored(bread);
        auto *form = show(new ArticleForm(m_ds, options));
        type(form, "articlePrice", QStringLiteral("70,00"));
        QSignalSpy changed(form, &ArticleForm::pictureChanged);
        form->pickPicture();
        QTRY_COMPARE(changed.count(), 1);
        // Only the upload of this article's picture fails. The article itself goes through another
        // path and is saved, so saved() still comes, the toast tells of the picture, and the new
        // price is in the store.
        m_session->fault(QStringLiteral("articles/") + bread + QStringLiteral("/image"), "POST", 500);
        QSignalSpy saved(form, &ArticleForm::saved);
        form->confirm();
        QVERIFY(saved.wait());
        QTRY_COMPARE(ToastMessenger::of(m_window.get())->currentText(), l10n::tr(QStringLiteral("articleImageNotStored")));
        QCOMPARE(stored(bread)->price, 70.0);
    }

    void barcodeOfAnotherFamilyIsRefused()
    {
        pref::kDefaultTax.set(*m_prefs, QStringLiteral("Ђ"));
        auto *form = show(new ArticleForm(m_ds, {}));
        QTRY_COMPARE(form->findChild<QLineEdit *>(QStringLiteral("articleNumber"))->text(), QStringLiteral("40"));
        type(form, "articleName", QStringLiteral("Кола друга"));
        type(form, "articlePrice", QStringLiteral("120,00"));
        // This barcode belongs to the cola; the stock test with the empty field finds the same
        // article by it.
        type(form, "articleBarcode", QStringLiteral("8603034000309"));
        QSignalSpy stopped(form, &ArticleForm::saveStopped);
        form->confirm();
        QVERIFY(stopped.wait());
        QVERIFY(stopped.first().first().toString().contains(QStringLiteral("8603034000309")));
        // The refused save must release the button again, or the barcode could not be corrected
        // and saved.
        QVERIFY(form->findChild<KitButton *>(QStringLiteral("articleConfirm"))->isEnabled());
    }

    // 96 in stock were looked up; a sale of 6 elsewhere leaves 90 before the cashier saves.
    void stockChangeKeepsASaleMadeMeanwhile_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("confirmOverwrite");
        QTest::addColumn<double>("stock");
        // The change is counted from the stock at the time of the save: 90 + 10 = 100. Counted
        // from the 96 looked up it would be 106, and the sale would be lost.
        QTest::newRow("add 10") << Mode::Add << "10,000" << false << 100.0;
        QTest::newRow("sub 10") << Mode::Sub << "10,000" << false << 80.0;
        // Setting a stock replaces whatever is there, so the sale does not count in the result;
        // that is why these two rows must confirm a question first.
        QTest::newRow("set 50 after asking") << Mode::Set << "50,000" << true << 50.0;
        QTest::newRow("set to 0 after asking") << Mode::Set << "0,000" << true << 0.0;
    }
    void stockChangeKeepsASaleMadeMeanwhile()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, entry);
        QFETCH(bool, confirmOverwrite);
        QFETCH(double, stock);
        auto *editor = show(new StockEditor(m_ds, mode));
        QSignalSpy lookedUp(editor, &StockEditor::lookedUp);
        type(editor, "stockArticle", QStringLiteral("16"));
        // findOrAdd() does two jobs: with no article loaded it looks one up, and with one loaded
        // it stores the change. The order of the two calls in this test matters.
        editor->findOrAdd();
        QVERIFY(lookedUp.wait());
        QCOMPARE(lookedUp.first().first().toBool(), true);
        QCOMPARE(editor->current(), 96.0);

        Article sold = *stored(QString::fromLatin1(kCola));
        QStringList qtyOnly{QStringLiteral("qty")};
        // The sale goes straight to the middleware, past the editor, which still shows 96. The
        // price is passed on as it was, and the field list names the quantity alone.
        valueOf(PosMwUtils::addArticle(sold.copyWith(sold.price, 90), true, qtyOnly));

        type(editor, "stockQty", entry);
        QSignalSpy done(editor, &StockEditor::stored);
        editor->findOrAdd();
        if (confirmOverwrite) {
            QTRY_VERIFY(yesButton(m_window.get()));
            QTest::mouseClick(yesButton(m_window.get()), Qt::LeftButton);
        }
        QVERIFY(done.wait());
        QCOMPARE(done.first().first().toDouble(), stock);
        QCOMPARE(stored(QString::fromLatin1(kCola))->qty, std::optional<double>(stock));
        // After storing, the editor lets go of the article, so the next findOrAdd() starts with a
        // look-up again.
        QVERIFY(!editor->loaded());
    }

    void setWithAnEmptyFieldIsRefused()
    {
        auto *editor = show(new StockEditor(m_ds, Mode::Set));
        QSignalSpy lookedUp(editor, &StockEditor::lookedUp);
        type(editor, "stockArticle", QStringLiteral("8603034000309"));
        editor->findOrAdd();
        QVERIFY(lookedUp.wait());
        // Empty is not the same as zero: "0,000" is a valid entry for setting a stock, as a row of
        // the test above shows, while an empty field must not wipe the stock.
        type(editor, "stockQty", QString());
        QSignalSpy stopped(editor, &StockEditor::stopped);
        editor->findOrAdd();
        // Checked without waiting, because the refusal comes within the call, before anything is
        // sent.
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.first().first().toString(), l10n::tr(QStringLiteral("errorAmount")));
        QCOMPARE(stored(QString::fromLatin1(kCola))->qty, std::optional<double>(96));
    }

    // The keypad types into the field that last had the focus; digits come in from the right.
    void keypadTypesIntoTheActiveField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("toast");
        // The digits fill the field from the right: 500 is 500 hundredths, so 5,00. The quantity
        // has three decimals, so 1250 becomes 1,250.
        QTest::newRow("price in hundredths") << "stockPrice" << "500" << "5,00" << "";
        QTest::newRow("quantity in thousandths") << "stockQty" << "1250" << "1,250" << "";
        // Eleven digits give 123.456.789,01, which is 14 characters. The twelfth would add a digit
        // and another dot and is refused with a toast, leaving the text as it was.
        QTest::newRow("price refuses a 15th character")
            << "stockPrice" << "123456789012" << "123.456.789,01" << "errorPriceLimit";
        // Twelve digits give 123.456.789,012, which is 15 characters; the thirteenth is refused.
        QTest::newRow("quantity refuses a 16th character")
            << "stockQty" << "1234567890123" << "123.456.789,012" << "errorQuantityLimit";
        // Backspace drops the last digit and the rest moves right: 500 becomes 50, shown as 0,50.
        QTest::newRow("backspace in the price") << "stockPrice" << "500L" << "0,50" << "";
    }
    void keypadTypesIntoTheActiveField()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, toast);
        auto *editor = show(new StockEditor(m_ds, Mode::Add));
        // Focus is given only to an active window, so the test waits until the window is on the
        // screen and then polls for the focus.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *target = editor->findChild<QLineEdit *>(field);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        press(editor, keys);
        QCOMPARE(target->text(), shown);
        // The field keeps its focus: the keys never take it.
        QCOMPARE(QApplication::focusWidget(), target);
        ToastMessenger *toasts = ToastMessenger::of(m_window.get());
        // The column holds the key of the text and not the text; an empty key means that no toast
        // may have appeared.
        QCOMPARE(toasts->currentText(), toast.isEmpty() ? QString() : l10n::tr(toast));
    }

    void keypadOnTheArticleEmptiesTheOtherFieldsAndSubmits()
    {
        auto *editor = show(new StockEditor(m_ds, Mode::Add));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Filled first, so that there is something to empty when the keypad starts on the article.
        type(editor, "stockPrice", QStringLiteral("3,00"));
        type(editor, "stockQty", QStringLiteral("2,000"));
        auto *article = editor->findChild<QLineEdit *>(QStringLiteral("stockArticle"));
        article->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), article);
        press(editor, QStringLiteral("16"));
        QCOMPARE(article->text(), QStringLiteral("16"));
        QVERIFY(editor->findChild<QLineEdit *>(QStringLiteral("stockPrice"))->text().isEmpty());
        QVERIFY(editor->findChild<QLineEdit *>(QStringLiteral("stockQty"))->text().isEmpty());
        QSignalSpy lookedUp(editor, &StockEditor::lookedUp);
        // The right key submits: on the article field it starts the look-up, as findOrAdd() does.
        QTest::mouseClick(editor->findChild<QAbstractButton *>(QStringLiteral("numericKey_right")), Qt::LeftButton);
        QVERIFY(lookedUp.wait());
        QCOMPARE(lookedUp.first().first().toBool(), true);
        // The field is named after the article found.
        FieldFrame *frame = nullptr;
        // The frame is an ancestor of the field at no fixed depth, so the parents are climbed
        // until one is a FieldFrame.
        for (QWidget *up = article->parentWidget(); up && !frame; up = up->parentWidget())
            frame = qobject_cast<FieldFrame *>(up);
        QVERIFY(frame);
        QCOMPARE(frame->label(), QStringLiteral("Кола 0,5 л"));
        // Found: the quantity is next, and the keypad now types there.
        QTRY_COMPARE(editor->active(), StockEditor::Active::Quantity);
        press(editor, QStringLiteral("5"));
        // One digit is one thousandth. It also shows that the field was empty before and that the
        // key no longer goes to the article.
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("stockQty"))->text(), QStringLiteral("0,005"));
    }

    void scanButtonGoesWhenTheDeviceHasNoCamera()
    {
        // The test shop's device reports no camera.
        auto *editor = show(new StockEditor(m_ds, Mode::Add));
        auto *scan = editor->findChild<QWidget *>(QStringLiteral("stockScan"));
        QVERIFY(scan);
        QTRY_VERIFY(scan->isHidden());
    }

    void stockEditorSizes_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("screen");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("maxSize");
        QTest::addColumn<double>("keyWidth");
        QTest::addColumn<double>("keyHeight");
        QTest::addColumn<double>("buttonWidth");
        QTest::addColumn<double>("buttonHeight");
        // W = 600: keys (600 - 40) / 3 - 3; B = (800 - 100 - 320) / 5 = 76.
        QTest::newRow("wide, large") << 900.0 << 800.0 << true << false << 551.0 / 3 << 551.0 / 3 / 3.5 << 270.0 << 42.0;
        // With the maximum size on, the key height no longer follows the width (551 / 3 / 3.5,
        // about 52.5) but takes B = 76, and the button grows from 42 to 50. The widths stay the
        // same.
        QTest::newRow("wide, max size") << 900.0 << 800.0 << true << true << 551.0 / 3 << 76.0 << 270.0 << 50.0;
        // A short window: B = (500 - 60 - 320) / 5 = 24, under the 42 floor.
        QTest::newRow("short phone") << 360.0 << 500.0 << false << true << 311.0 / 3 << 42.0 << 150.0 << 42.0;
    }
    void stockEditorSizes()
    {
        QFETCH(double, available);
        QFETCH(double, screen);
        QFETCH(bool, large);
        QFETCH(bool, maxSize);
        QFETCH(double, keyWidth);
        QFETCH(double, keyHeight);
        QFETCH(double, buttonWidth);
        QFETCH(double, buttonHeight);
        // The width used for keys and buttons stops at 600: a window of 900 gives keys of (600 -
        // 40) / 3 - 3, while one of 360 is used whole, (360 - 40) / 3 - 3 = 311 / 3.
        const stock_geometry::Sizes s = stock_geometry::sizes(available, screen, large, 0, maxSize);
        // QCOMPARE compares doubles with a small tolerance, so thirds such as 551.0 / 3 need not
        // match to the last bit.
        QCOMPARE(s.keyWidth, keyWidth);
        QCOMPARE(s.keyHeight, keyHeight);
        QCOMPARE(s.buttonWidth, buttonWidth);
        QCOMPARE(s.buttonHeight, buttonHeight);
        // The fields follow the full width and not the 600 limit: 900 gives 820 for a field and
        // 760 for the quantity, 360 gives 280 and 220.
        QCOMPARE(s.fieldWidth, available - 80);
        QCOMPARE(s.quantityWidth, available - 140);
    }
};

QTEST_MAIN(TstCatalogueForms)
#include "tst_catalogue_forms.moc"
