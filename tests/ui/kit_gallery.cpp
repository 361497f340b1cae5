// A look at the shared controls: one window with the fields, keypads and rows, and on
// request a dialog, sheet or overlay over it. Not a test; run it under Xvfb and take a shot:
//   kit_gallery --size 800x600 --open yesno --shot /tmp/kit-yesno.png
#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/platform/clock.h"
#include "ui/dialogs/date_time_dialog.h"
#include "core/platform/env_config.h"
#include "ui/dialogs/file_format_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/article_avatar.h"
#include "ui/widgets/primitives/article_description.h"
#include "ui/widgets/primitives/checkbox_list.h"
#include "ui/widgets/primitives/custom_list_item_two.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/dialogs/date_range_picker_dialog.h"
#include "ui/widgets/primitives/date_time_field.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/keyboard_button.h"
#include "ui/widgets/primitives/main_input.h"
#include "ui/widgets/primitives/numeric_keyboard.h"
#include "ui/widgets/primitives/quantity_item.h"
#include "ui/dialogs/report_progress_dialog.h"
#include "ui/widgets/primitives/select_field.h"
#include "ui/widgets/primitives/settings_field.h"
#include "ui/dialogs/yes_no_dialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    // Set in pixels, so the heading does not grow with the font resolution of the display.
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setContentsMargins(0, 12, 0, 4);
    return l;
}

// Derives both codes from the id, so samples with different ids stay distinct: 101 gives the uuid
// g-101 and, padded to five digits, the gtin 8600123400101.
Article sample(const QString &name, double price, QStringList labels, qint64 id)
{
    Article a;
    a.uuid = QStringLiteral("g-%1").arg(id);
    a.name = name;
    a.price = price;
    a.taxGroups = std::move(labels);
    a.articleId = id;
    a.gtin = QStringLiteral("86001234%1").arg(id, 5, 10, QLatin1Char('0'));
    return a;
}

// Builds the page as three columns side by side: inputs, keypads and article rows. The page is
// returned without a parent; main() gives it to the scroll area, which takes ownership.
QWidget *fieldsPage(QWidget *window)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(20, 8, 20, 20);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);

    auto *left = new QVBoxLayout;
    left->addWidget(heading(QStringLiteral("Унос")));
    auto *code = new QLineEdit;
    left->addWidget(new MainInput(code, {.hint = QStringLiteral("Шифра или бар-код"),
                                         .prefixIcon = QStringLiteral("date_range"),
                                         .width = 340}));
    // Sample numbers use a point for thousands and a comma for decimals: this is 1234.50, and the
    // quantity below is one and a half.
    auto *price = new QLineEdit(QStringLiteral("1.234,50"));
    left->addWidget(new MainInput(price, {.label = l10n::tr(QStringLiteral("price")), .width = 340,
                                          .inputFormatters = {std::make_shared<DecimalTextInputFormatter>(2)}}));
    auto *qty = new QLineEdit(QStringLiteral("1,500"));
    left->addWidget(new QuantityItem(qty, {.width = 340 - 190, .scaleEnabled = true}));
    auto *pib = new QLineEdit;
    left->addWidget(new SettingsField(pib, {.label = QStringLiteral("ПИБ")}));
    auto *range = new QLineEdit(QStringLiteral("04.03.2024-10.03.2024"));
    // makeDialog() looks this item up by type alone to open its menu, so a second one placed ahead
    // of it could be found instead.
    left->addWidget(new DateDropdownItem(range, {}));
    auto *due = new QLineEdit(QStringLiteral("15.03.2024"));
    left->addWidget(new DateTimeField(due, {.label = QStringLiteral("Датум доспећа")}));
    // The selected value repeats the first string of the item, not the readable text beside it.
    left->addWidget(new SelectField({.items = {{QStringLiteral("PDV-RS-11-1-4"), QStringLiteral("Члан 11")}},
                                     .selected = QStringLiteral("PDV-RS-11-1-4"),
                                     .title = QStringLiteral("Основ"),
                                     .addLabel = QStringLiteral("Додај"),
                                     .editLabel = QStringLiteral("Измени")}));
    // The last two entries leave isChecked out; a missing key in a QVariantMap gives an invalid
    // value, which converts to false.
    auto items = CheckboxList::Items{
        std::make_shared<QVariantMap>(QVariantMap{{"label", "Готовина"}, {"isChecked", true}}),
        std::make_shared<QVariantMap>(QVariantMap{{"label", "Картица"}}),
        std::make_shared<QVariantMap>(QVariantMap{{"label", "Пренос"}})};
    left->addWidget(new CheckboxList(items, {}));
    left->addSpacing(8);
    left->addWidget(new ActionButtons({.onConfirm = [] {}}));
    left->addStretch(1);
    // The widgets added so far have no parent, since the column stood alone. Joining the grid
    // makes page their parent, so they are deleted with it.
    grid->addLayout(left, 0, 0);

    auto *right = new QVBoxLayout;
    right->addWidget(heading(QStringLiteral("Тастатура")));
    // This field is both shown in the column and passed to the keypad as its controller; the PIN
    // field further down is only passed.
    auto *typed = new QLineEdit(QStringLiteral("125"));
    right->addWidget(typed);
    right->addWidget(new NumericKeyboard({.keyWidth = 96, .keyHeight = 60, .controller = typed,
                                          .showLetters = true}));
    right->addWidget(heading(QStringLiteral("ПИН")));
    auto *pin = new QLineEdit;
    pin->setEchoMode(QLineEdit::Password);
    right->addWidget(new NumericKeyboard({.keyWidth = 0, .keyHeight = 0, .controller = pin, .circular = true}));
    right->addStretch(1);
    grid->addLayout(right, 0, 1);

    auto *rows = new QVBoxLayout;
    rows->addWidget(heading(QStringLiteral("Артикли")));
    const QList<Article> articles = {
        sample(QStringLiteral("Кафа еспресо"), 180, {QStringLiteral("Ђ")}, 101),
        sample(QStringLiteral("Сок од јабуке 0,2"), 220, {QStringLiteral("Ђ")}, 102),
        sample(QStringLiteral("Хлеб ражани"), 95.5, {QStringLiteral("Е")}, 103),
    };
    // Matched to articles by index. A further article needs a further colour, or the loop below
    // reads past the end of this list.
    const QList<QColor> colors = {QColor(0x6D, 0x4C, 0x41), QColor(0x43, 0xA0, 0x47), QColor(0xFB, 0x8C, 0x00)};
    for (int i = 0; i < articles.size(); ++i) {
        rows->addWidget(new CustomListItemTwo(
            {.thumbnail = new ArticleAvatar({.text = articles[i].name, .color = colors[i]}),
             .content = new ArticleDescription(articles[i], QStringLiteral("Пиће / Топли напици")),
             .onTap = [] {},
             .height = 84}));
    }
    // Takes the spare height, so the rows stay together at the top.
    rows->addStretch(1);
    grid->addLayout(rows, 0, 2);
    // The only column with a stretch factor: when the window widens, the article rows get the
    // extra room and the other two keep their widths.
    grid->setColumnStretch(2, 1);
    Q_UNUSED(window);
    return page;
}

// The match is exact and case-sensitive, so YesNo does not open what yesno opens.
bool is(const QString &what, const char *name)
{
    return what == QLatin1String(name);
}

// Returns the form without a parent; openRequested() hands it straight to myModal().
QWidget *sheetPage()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 0, 24, 24);
    column->addWidget(heading(QStringLiteral("Нови купац")));
    column->addWidget(new SettingsField(new QLineEdit, {.label = QStringLiteral("Назив")}));
    column->addWidget(new SettingsField(new QLineEdit, {.label = QStringLiteral("ПИБ")}));
    column->addWidget(new SettingsField(new QLineEdit, {.label = QStringLiteral("Адреса")}));
    column->addSpacing(12);
    column->addWidget(new ActionButtons({.onConfirm = [] {}}));
    // Keeps the fields and buttons packed at the top when the sheet is taller than they are.
    column->addStretch(1);
    return form;
}

// The dialog to open, or nothing (overlays and menus open themselves).
QDialog *makeDialog(QWidget *window, const QString &what)
{
    if (is(what, "yesno"))
        return new YesNoDialog({.text = QStringLiteral("Да ли желите да сторнирате рачун?"),
                                .extraActions = {{QStringLiteral("Штампај"), QStringLiteral("pdf"), {}}}});
    if (is(what, "report")) {
        auto *dialog = new ReportProgressDialog(QStringLiteral("r"), {});
        // The progress is supplied by hand before the dialog opens, so a picture shows it part of
        // the way: 3 of 8, or 37.5 %.
        dialog->setProgress(rec::parse(QByteArrayLiteral(R"({"id":"r","total":8,"current":3})")));
        return dialog;
    }
    if (is(what, "range")) {
        auto *picker = new DateRangePickerDialog(QDate(2020, 1, 1), Clock::today(), Clock::today());
        // The taps go in date order and are counted from today, so the picture always has a recent
        // range: on the 20th they fall on the 11th and the 17th.
        picker->tapDay(Clock::today().addDays(-9));
        picker->tapDay(Clock::today().addDays(-3));
        return picker;
    }
    if (is(what, "time")) {
        // The dialog is returned and opened later, so the field it points to has to outlive this
        // call. Being a function static, it is also built on first use, when the QApplication that
        // a widget needs already exists.
        static QLineEdit field(QStringLiteral("05.03.2024 14:07:09"));
        return buildDateTimeAlertDialog(&field, {});
    }
    // This branch and the two after it act at once and then fall through to the null return, which
    // leaves openRequested() no dialog to open.
    if (is(what, "loader"))
        LoadingOverlay::of(window).show();
    if (is(what, "loaderMessage"))
        LoadingOverlay::of(window, QStringLiteral("Чува се артикал…")).show();
    if (is(what, "menu")) {
        if (auto *dd = window->findChild<DateDropdownItem *>())
            dd->openMenu();
    }
    return nullptr;
}

// Puts a row without a value first, as the choice of no basis, then twelve with the values
// PDV-RS-1 to PDV-RS-12. One of them has to stay PDV-RS-3, which openRequested() passes as the
// current value.
QList<SelectRow> selectRows()
{
    QList<SelectRow> rows;
    rows.append({std::nullopt, QStringLiteral("Без основа")});
    for (int i = 1; i <= 12; ++i)
        rows.append({QStringLiteral("PDV-RS-%1").arg(i), QStringLiteral("Члан %1 Закона о ПДВ").arg(i)});
    return rows;
}

// The text is taken by value because a coroutine keeps its parameters across each wait, while the
// timer callback that starts it is gone by then. The window is only pointed to and must live until
// the dialog closes.
QCoro::Task<> openRequested(QWidget *window, QString what)
{
    if (is(what, "filefmt")) {
        co_await showFileFormatDialog(window);
    } else if (is(what, "select")) {
        // This value belongs to the row made with i = 3, so the list has a current choice to show.
        co_await showSelectRows(window, selectRows(), {}, QString::fromLatin1("PDV-RS-3"),
                                QString::fromUtf8("Основ ослобођења"));
    } else if (is(what, "sheet")) {
        MyModalOptions options;
        options.anchor = QString::fromLatin1("kupci");
        co_await myModal(window, sheetPage(), std::move(options));
    } else if (QDialog *dialog = makeDialog(window, what)) {
        // Reached only with a real dialog. For the overlays, the menu or an unknown name the
        // coroutine ends here without waiting, and an unknown name leaves the window bare.
        co_await kit::openDialog(window, dialog);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size WxH."), QStringLiteral("size"), QStringLiteral("1280x800")});
    parser.addOption({QStringLiteral("open"), QStringLiteral("What to open over the window."), QStringLiteral("what")});
    parser.addOption({QStringLiteral("shot"), QStringLiteral("Save a picture of the window and quit."), QStringLiteral("file")});
    // Ends the program with an error message on an unknown option, so nothing is built for a
    // mistyped command.
    parser.process(app);

    EnvConfig::loadFromResources();
    theme::apply(app, configuredTheme());

    QWidget window;
    // The text 800x600 splits into 800 and 600. For a missing part value() gives an empty string,
    // which toInt() turns into 0, so a size of just 800 asks for a height of 0 rather than reading
    // out of range.
    const QStringList size = parser.value(QStringLiteral("size")).split(u'x');
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // Lets the page follow the width of the window; scroll bars appear once the window is smaller
    // than the page's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(fieldsPage(&window));
    column->addWidget(scroll);
    // Set before the timers below can open anything over the window.
    ModalLayer::setRootWindow(&window);
    window.show();

    if (parser.isSet(QStringLiteral("open"))) {
        // The delay lets the event loop show and lay out the window first. Passing the window as
        // context drops the call if the window is destroyed before it is due.
        QTimer::singleShot(100, &window, [&window, what = parser.value(QStringLiteral("open"))] {
            async::startDetached(openRequested(&window, what), QStringLiteral("gallery"));
        });
    }
    if (parser.isSet(QStringLiteral("shot"))) {
        // Both timers start together, so about 800 ms remain between opening the dialog and taking
        // the picture, for it to be laid out and painted. Without this option the program runs
        // until the window is closed.
        QTimer::singleShot(900, &window, [&window, file = parser.value(QStringLiteral("shot"))] {
            ModalLayer::grabWindow(&window).save(file);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
