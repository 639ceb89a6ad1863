#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolBox;
class QWidget;

namespace vellidor::bar {

// Where a band sits. A window has at most one band of each kind except drop-downs and sections.
enum class BandKind {
    MenuBar,    // the titles along the top; each title drops down a DropDown band
    DropDown,   // the menu a title opens
    ToolBar,    // the row of buttons under the menu bar
    SideBar,    // the column along the left edge, made of captioned sections
    Section,    // one captioned section of the side bar (its parent is the side bar)
    StatusBar,  // the panes along the bottom edge
};

struct BandSpec {
    QString name;
    BandKind kind;
    QString caption;  // sections only
};

enum class ToolKind {
    Button,     // a tool that can be clicked (a pane in the status bar)
    Separator,  // a line between groups; never clicked
    MenuTitle,  // a title of the menu bar that drops down the band named in `opens`
};

// One row of the table a bar is built from: tools appear in their band in table order.
struct ToolSpec {
    QString band;
    QString name;     // unique in the bar ("Tool11")
    QString caption;  // may be empty (a clock, a status pane)
    ToolKind kind = ToolKind::Button;
    QString opens;    // menu titles: the drop-down band
};

// The bar of a main window, built from one table of bands and one of tools: menu bar with its
// drop-downs, tool bar, side bar of sections and status bar. Every tool is addressed by its
// name; clicking an enabled tool emits tool_clicked(name) (menu titles and status panes only do
// what the bar itself does).
//
// The tool bar and the side bar are worked by keys as well as by the mouse: Tab and Shift+Tab
// step through the tool bar's buttons, then the side bar's section captions and the open
// section's tools (Right and Left along the tool bar, Down and Up along the side bar do the same);
// Space or Enter on a caption opens its section, on a tool clicks it. A caption that holds the
// focus is framed as a tool that holds it is.
class Bar : public QObject {
    Q_OBJECT
public:
    Bar(QMainWindow* host, const QList<BandSpec>& bands, const QList<ToolSpec>& tools);

    bool has_tool(const QString& name) const;
    QStringList tool_names() const;  // in table order
    QString band_of(const QString& name) const;
    QStringList tools_in_band(const QString& band) const;

    QString caption(const QString& name) const;
    void set_caption(const QString& name, const QString& caption);
    bool is_enabled(const QString& name) const;
    void set_enabled(const QString& name, bool enabled);
    bool is_visible(const QString& name) const;
    void set_visible(const QString& name, bool visible);

    // Band sizes in twips as they stand (before the window is shown, as they will be laid out).
    int band_height_twips(const QString& band) const;
    int band_width_twips(const QString& band) const;

    // The bars themselves, for the host's layout and for tests that click like a user.
    QAction* action(const QString& name) const;  // nullptr for status panes
    QWidget* widget(const QString& name) const;  // the button or pane that shows the tool
    QMenu* menu(const QString& band) const;
    QToolBar* tool_bar() const { return tool_bar_; }
    QToolBox* side_bar() const { return side_bar_; }
    QWidget* section(const QString& band) const;
    // The caption of a section, as a button the keys reach.
    QAbstractButton* section_caption(const QString& band) const;

    // Gives the side bar the focus: the open section's first enabled tool, else its caption.
    void focus_side_bar();

signals:
    void tool_clicked(const QString& name);

private:
    struct Tool {
        ToolSpec spec;
        QPointer<QAction> action;
        QPointer<QWidget> widget;
        QPointer<QLabel> pane;
    };
    QWidget* band_widget(const QString& band) const;
    void add_tool(const ToolSpec& spec, BandKind kind, QWidget* band);
    const Tool* find(const QString& name) const;
    void make_keyable();

    QMainWindow* host_;
    QHash<QString, BandSpec> bands_;
    QHash<QString, QPointer<QWidget>> band_widgets_;
    QList<Tool> tools_;
    QHash<QString, int> index_;
    QToolBar* tool_bar_ = nullptr;
    QToolBox* side_bar_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
};

}  // namespace vellidor::bar
