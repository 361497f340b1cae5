/*
 * Turns the JSON progress pushed by the middleware into a bar and a percentage for one report.
 * Each setProgress() call replaces the whole state with the result of ReportProgress::of(), which
 * accepts only an object carrying this report's id. A total above 0 shows the bar and the
 * percentage; anything else, including another report's value, brings the spinner back.
 */
#include "ui/dialogs/report_progress_dialog.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A missing key or a value that is not a number, such as the string "12", counts as 0. Fractions
// are cut towards zero: 7.9 gives 7 and -7.9 gives -7.
qint64 integerOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return 0;
    if (it->is_number_float()) {
        // Out of the 64-bit range a conversion would be undefined: such a figure counts as none.
        const double d = it->get<double>();
        // The bound lies just below 2^63, about 9.223e18, where qint64 ends.
        return std::isfinite(d) && std::abs(d) < 9.2e18 ? qint64(std::trunc(d)) : 0;
    }
    return rec::int64Value(*it).value_or(0);
}

// A thin horizontal bar filled to a share.
class LinearBar : public QWidget
{
public:
    explicit LinearBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Expects 0 to 1, as ReportProgress::share() delivers; the value is not checked again, and a
    // larger one would draw past the right edge.
    void setShare(double share)
    {
        m_share = share;
        update();
    }
    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor track = kit::primary(this);
        track.setAlpha(45);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 3, 3);
        p.setBrush(kit::primary(this));
        // Drawn over the pale track: at a width of 280 a share of 0.25 fills the first 70.
        p.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), 3, 3);
    }

private:
    double m_share = 0;
};

} // namespace

ReportProgress ReportProgress::of(const std::optional<Json> &value, const QString &progressId)
{
    if (!value || !value->is_object())
        return {};
    const auto id = value->find("id");
    // The type is checked before the string is read, because get<std::string>() throws on any
    // other type. A numeric id therefore never matches.
    if (id == value->end() || !id->is_string()
        || QString::fromStdString(id->get<std::string>()) != progressId)
        return {};
    return {integerOf(*value, "total"), integerOf(*value, "current")};
}

// A total of 0 or less means unknown and also avoids a division by zero. 3 of 4 gives 0.75; 5 of 4
// is held at 1 and a negative current at 0.
double ReportProgress::share() const
{
    if (total <= 0)
        return 0;
    return std::clamp(double(current) / double(total), 0.0, 1.0);
}

// Empty while the total is unknown. 1 of 3 gives 33.33 and shows "33 %"; 5 of 4 shows "125 %"
// although the bar stops at full.
QString ReportProgress::percentText() const
{
    if (total <= 0)
        return {};
    const auto percent = qint64(std::floor(double(current) * 100.0 / double(total)));
    return QString::number(percent) + QStringLiteral(" %");
}

ReportProgressDialog::ReportProgressDialog(QString progressId, std::function<void()> onAbort,
                                           QWidget *parent)
    : KitDialog(parent)
    , m_progressId(std::move(progressId))
    , m_spinner(new CircularProgress(44, this))
    , m_bar(new LinearBar(this))
    , m_percent(new QLabel(this))
    , m_abort(new KitButton(l10n::tr(QStringLiteral("abort")), this))
{
    m_spinner->setObjectName(QStringLiteral("reportSpinner"));
    m_bar->setObjectName(QStringLiteral("reportBar"));
    m_percent->setObjectName(QStringLiteral("reportPercent"));
    m_abort->setObjectName(QStringLiteral("reportAbort"));
    setUserClosable(false);
    setMaximumWidth(320);
    setMinimumWidth(280);
    QVBoxLayout *column = body();
    column->addSpacing(8);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_bar);
    column->addSpacing(24);
    auto *text = new QLabel(l10n::tr(QStringLiteral("reportInProgress")), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(kit::font(this, 17));
    column->addWidget(text);
    column->addSpacing(8);
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setFont(kit::font(this, 13));
    column->addWidget(m_percent);
    column->addSpacing(16);
    m_abort->setKind(KitButton::Kind::Text);
    m_abort->setIconName(QStringLiteral("close"));
    column->addWidget(m_abort, 0, Qt::AlignHCenter);
    // The click only runs the callback; the dialog does not close itself, so the owner has to
    // dismiss it.
    connect(m_abort, &QPushButton::clicked, this, [onAbort = std::move(onAbort)] {
        if (onAbort)
            onAbort();
    });
    // Sets the first visible state: the spinner shows, the bar and the percentage are hidden until
    // a total arrives.
    setProgress(std::nullopt);
}

void ReportProgressDialog::setProgress(const std::optional<Json> &value)
{
    m_progress = ReportProgress::of(value, m_progressId);
    const bool known = m_progress.total > 0;
    m_spinner->setVisible(!known);
    m_bar->setVisible(known);
    // The header knows the bar only as a QWidget, since LinearBar is local to this source. The
    // cast holds because the constructor creates m_bar as a LinearBar.
    static_cast<LinearBar *>(m_bar)->setShare(m_progress.share());
    m_percent->setVisible(known);
    m_percent->setText(m_progress.percentText());
}
