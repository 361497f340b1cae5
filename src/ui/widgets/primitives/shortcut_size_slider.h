// The toolbar above the tile grid and the table positions: it switches edit mode, resizes
// the tiles with a slider while editing, toggles article names on tile pictures, shows or
// hides the owner's side panel and offers the category-tiles dialog. The owner keeps the
// tile size and what edit mode means; the toolbar reports through the actions it is given
// and the process-wide editMode flag.
#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QSlider;
class QToolButton;

class ShortcutSizeSlider : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        double maxSize = 160;
        double minSize = 75;
        double availableWidth = 0;
        double size = 100;
        std::function<void(double)> onSizeChanged;
        std::function<void()> onRefresh;
        bool showCategoriesButton = false;
        std::function<void(bool)> onEditModeChanged;
        bool sidePanelShown = false;
        // None: no side-panel button.
        std::function<void(bool)> onSidePanelToggle;
        // Shown first, in the free width (the grid's breadcrumb); the toolbar takes it over.
        QWidget *leading = nullptr;
    };

    // What a new toolbar or tile grid starts with; off when the process starts, so edit mode
    // outlives the rebuilding of the sales screen.
    static inline bool editMode = false;

    // Children by name: "tileEditButton", "categoryTilesButton", "articleNamesButton",
    // "sidePanelButton"; while editing "tileSizeSlider", "tileSizeValue", "tileSizeConfirm".
    explicit ShortcutSizeSlider(Options options, QWidget *parent = nullptr);

    bool isEditing() const { return m_editing; }
    double sliderValue() const { return m_value; }
    // The owner's width changed: the slider follows it.
    void setAvailableWidth(double width);
    void setSidePanelShown(bool shown);
    // The slider's width for an available width: that less 90, at most 250.
    static int sliderWidthFor(double availableWidth);

    QCoro::Task<> showAutoAddDialog();
    QCoro::Task<> addCategories(bool onlyMissing);
    QCoro::Task<> deleteAllCategories();

private:
    void setEditing(bool on);
    void refreshButtons();
    void toggleNames();

    Options m_options;
    bool m_editing = false;
    double m_value = 0;
    QWidget *m_editRow;
    QWidget *m_viewRow;
    QSlider *m_slider;
    QLabel *m_valueLabel;
    QToolButton *m_names;
    QToolButton *m_sidePanel = nullptr;
    // A second tap while the counts are read or the dialog is open opens no second one.
    bool m_dialogOpen = false;
};
