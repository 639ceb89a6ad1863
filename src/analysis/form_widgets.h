#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace vellidor::analysis {

// The small widgets every query and statistics window builds its search frame from.

// An editable pick list named name, holding entries, showing no text.
QComboBox* make_combo(QWidget* parent, const QString& name, const QStringList& entries = {});
// A button named name; Enter in a box never clicks it by default.
QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption);
// The caption label of box, its buddy.
QLabel* buddy(QWidget* parent, const QString& caption, QWidget* box);

}  // namespace vellidor::analysis
